#pragma once
// The rectangle of a custom recording region, drawn, moved and resized with
// the mouse over a darkened screen: outline, eight handles, kept inside one
// monitor, optionally at a fixed width-to-height ratio.
#include "platform/soui/SWindow.h"

#include <QImage>

#include <map>
#include <memory>

namespace SOUI {

enum : int { EVT_SELECT_RECTAGLE = 10000001 };

class SEvtSelectRectagle : public TplEventArgs<EVT_SELECT_RECTAGLE> {
public:
    using TplEventArgs::TplEventArgs;
    static const wchar_t* GetEventName() { return L"on_screenshot_select_changed"; }
    int nLeft = 0, nTop = 0, nWidth = 0, nHeight = 0;
};

class SCtrlSelectRectagle : public SWindow {
    SOUI_CLASS_NAME(SCtrlSelectRectagle, SWindow, L"screenshotEx")
public:
    // Handle codes: edge bits, and 16 for the whole rectangle.
    enum : int { kTop = 1, kLeft = 2, kRight = 4, kBottom = 8, kMove = 16 };
    // The least width and height a finished selection keeps (even, as the
    // encoders' 4:2:0 sampling needs).
    static constexpr int kMinSelSize = 10;

    SCtrlSelectRectagle();
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;

    void SetMonitors(std::map<int, CRect> monitors) { m_monitors = std::move(monitors); }
    void SetCurMonitor(int key) { m_curMonitor = key; }
    int GetCurMonitor() const { return m_curMonitor; }
    CRect SetCenteredRect(int width, int height, bool redraw);
    // handle: 4 the caller changed the width, 8 the height, 0 neither.
    // The result is inside the current monitor, at least the minimum size
    // and of even width and height.
    CRect SetSelRect(const CRect& rc, int handle, bool redraw);
    CRect GetSelRect() const { return m_sel; }
    // Refused (false, nothing changes) when locking to an empty reference.
    bool SetRatioLock(bool lock, const CRect& reference);
    bool IsRatioLocked() const { return m_ratioLocked; }
    // A frozen picture of the screen under the control (its client space):
    // painted under the darkening, so the selection shows it plainly even
    // without a compositor.
    void SetBackground(const QImage& img);
    int GetActiveHandle() const { return m_activeHandle; }
    CSize GetHandleSize() const;

    static int HitTest(const CRect& sel, const CSize& handleSize, const CPoint& pt);
    static void MoveEdges(CRect& rc, int handle, const CPoint& pt);
    // The width-to-height fit of a requested rectangle within monitor M.
    static CRect ApplyRatio(float rw, float rh, const CRect& M, const CRect& r, int f);

protected:
    void OnPaint(QPainter& p) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    CRect ClampSelRect(const CRect& rc, int handle);
    // Minimum size and even sides, kept inside the current monitor.
    void NormalizeSel();
    CRect& MonitorRect(int key) { return m_monitors[key]; }
    void FireSelChanged();
    void ShowHandleCursor(int handle);

    CRect m_sel;
    CPoint m_dragAnchor;
    bool m_dragging = false;
    bool m_ratioLocked = false;
    float m_ratioW = 0, m_ratioH = 0;
    int m_activeHandle = 0;
    int m_curMonitor = 0;
    std::map<int, CRect> m_monitors;
    std::shared_ptr<ISkinObj> m_centerSkin, m_circleSkin;
    COLORREF m_lineColor = 0xFF6098F6;
    int m_lineWeight = 6;
    QImage m_background;
};

}  // namespace SOUI
