#pragma once
// The watermark dialog's live preview ("wtmrkPreview"): the watermark
// canvas drawn by libobs on a native child, letterboxed. A click selects
// the top-most watermark under the mouse (raising 10000001), a drag moves
// it, a double click raises 10000002.
#include <string>
#include <vector>

#include "platform/soui/SWindow.h"

class IRecTask;
struct obs_display;

namespace SOUI {

enum : int { EVT_PREVIEW_SELCHANGED = 10000001, EVT_PREVIEW_DBLCLICK = 10000002 };

class EventPreviewSelChanged : public TplEventArgs<EVT_PREVIEW_SELCHANGED> {
public:
    using TplEventArgs::TplEventArgs;
    std::vector<std::string> names;  // selected sources
};
using EventPreviewDblClick = TplEventArgs<EVT_PREVIEW_DBLCLICK>;

class SWtmrkPreview : public SWindow {
    SOUI_CLASS_NAME(SWtmrkPreview, SWindow, L"wtmrkPreview")
public:
    SWtmrkPreview();
    ~SWtmrkPreview() override;

    // The scene and its canvas size; null stops drawing.
    void SetScene(IRecTask* scene, int canvasWidth, int canvasHeight);
    void SetBackgroundColor(uint32_t color) { m_background = color; }
    // A source that is never selected or moved (the canvas background).
    void SetFixedSource(const std::string& name) { m_fixed = name; }
    // Canvas point of a point of this element; false outside the canvas.
    bool ToCanvas(QPoint p, int& x, int& y) const;
    IRecTask* GetScene() const { return m_scene; }
    void OnDestroy() override;

    // Selects the top-most movable source at a canvas point (none clears).
    void SelectAt(int x, int y);

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    QPaintEngine* paintEngine() const override { return nullptr; }
    void paintEvent(QPaintEvent*) override {}

private:
    static void Draw(void* self, uint32_t cx, uint32_t cy);
    void EnsureDisplay();
    void DropDisplay();

    IRecTask* m_scene = nullptr;
    int m_canvasWidth = 0, m_canvasHeight = 0;
    uint32_t m_background = 0xFF333333;
    std::string m_fixed;
    std::string m_dragging;
    QPoint m_dragFrom;
    obs_display* m_display = nullptr;
};

}  // namespace SOUI
