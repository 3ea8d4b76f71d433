#pragma once
// The paint tool's drawing surface ("paintBoard"): rectangles, ellipses,
// lines, arrows, free-hand strokes and typed text in one pen colour and
// width. Finished shapes go into an off-screen canvas; each committed state
// can be saved as a PNG snapshot so the drawing can be stepped back.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <string>
#include <vector>

#include "platform/soui/SHostWnd.h"
#include "platform/soui/SWindow.h"

namespace SOUI {

class SPaintBoard : public SWindow, public ITimelineHandler {
    SOUI_CLASS_NAME(SPaintBoard, SWindow, L"paintBoard")
public:
    enum PenType : int { kNone = -1, kRectangle = 0, kCircle = 1, kLine = 2, kArrow = 3, kFree = 4, kText = 5 };
    // White at alpha 1: shows nothing yet keeps the mouse on the board.
    static constexpr uint32_t kCanvasFill = 0x01FFFFFF;

    SPaintBoard();
    ~SPaintBoard() override;

    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;

    void SetPenColor(COLORREF color) { m_penColor = color; }
    // Also sets the text size to 8 x width.
    void SetPenWidth(int width);
    void SetPenType(int type);
    COLORREF GetPenColor() const { return m_penColor; }
    int GetPenWidth() const { return m_penWidth; }
    int GetPenType() const { return m_penType; }
    int GetTextSize() const { return m_textSize; }

    void Undo();
    void Clear();
    void SetCanHistory(int can) { m_canHistory = can; }
    // Creates the folder (with its parents) when it is missing.
    void SetHistoryFolder(const std::wstring& folder);
    void SaveSnapshot();
    // Deletes the files of the history folder; false, nothing changed, when
    // it cannot be listed.
    bool DeleteHistory();
    // Paints the text box into the canvas and ends it.
    void CommitText();

    const std::vector<std::wstring>& GetHistory() const { return m_history; }
    const QImage& GetCanvas() const { return m_canvas; }
    // Without a compositor the window cannot be see-through: when on, the
    // board cuts its top-level window to what is drawn (after each paint).
    void SetShapeHost(bool on);
    bool IsShapeHost() const { return m_shapeHost; }
    // The drawn pixels of a board picture (alpha of at least a half), in
    // its coordinates.
    static QRegion DrawnRegion(const QImage& picture);
    const std::wstring& GetTypedText() const { return m_text; }
    int GetCaretIndex() const { return m_caretIndex; }

    void OnNextFrame() override;
    void OnDestroy() override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void inputMethodEvent(QInputMethodEvent*) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    void CreateCanvas();
    // The shape or text being made; the caret only on the window.
    void DrawShape(QPainter& p, bool withCaret);
    QFont TextFont() const;
    int MeasureChar(wchar_t c) const;
    void RepaintNow();
    // Puts a finished shape into the canvas (with its snapshot).
    void FlushCommit();
    // Repaints, first cutting the window to the new drawing when shaped.
    void Redraw();
    void HostTimeline(bool on);

    COLORREF m_penColor = 0xFF0000FF;
    int m_penWidth = 2;
    int m_textSize = 16;
    int m_penType = kLine;
    bool m_end = true;
    bool m_preview = false;
    bool m_commit = true;
    QPoint m_start, m_current;
    std::vector<QPoint> m_freePoints;
    std::wstring m_text;
    std::wstring m_resultText;
    std::wstring m_compositionText;
    QRect m_textRect;
    bool m_caretVisible = false;
    QPoint m_caretPoint;
    int m_caretIndex = 0;
    QImage m_canvas;
    std::vector<std::wstring> m_history;
    int m_snapshotCounter = 0;
    int m_canHistory = 0;
    std::wstring m_historyFolder;
    bool m_timelineOn = false;
    bool m_shapeHost = false;
    void ShapeHost(const QImage& picture);
};

}  // namespace SOUI
