#include "dialogs/SDlgCropView.h"

#include <QRegion>
#include <functional>
#include <QWidget>

#include "common/DesktopTypes.h"
#include "common/WindowHelpers.h"
#include "core/BllMain.h"
#include "core/ModeList.h"
#include "dialogs/SDlgPaintTool.h"
#include "engine/IRecTask.h"
#include "modes/DisplayEnum.h"
#include "platform/soui/SWindowShape.h"

using namespace SOUI;

SDlgCropView::SDlgCropView(SDlgPaintTool* paintTool) : SDlgBase(L"LAYOUT:XML_VIEW_MODECROP"), m_paintTool(paintTool) {
    m_useMask = false;
}

BOOL SDlgCropView::CreateFrame(HWND owner) {
    SetWindowLayer(kLayerBoard);
    if (!Create(owner, WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, 0, 0, 0, 0)) return FALSE;
    // Outside the window manager: it would keep the frame from overhanging the
    // monitor, and it must never take the focus from the recorded program.
    if (QWidget* w = GetHostWidget())
        w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
    SendMessage(WM_INITDIALOG);
    return TRUE;
}

void SDlgCropView::UpdateShape() {
    QWidget* w = GetHostWidget();
    if (!w || !GetRoot()) return;
    UpdateLayout();
    // Only the drawn segments are part of the window.
    QRegion shape;
    std::function<void(SWindow*)> collect = [&](SWindow* e) {
        if (e->GetChildren().empty() && e->GetStyle().colorBkgnd != CR_INVALID) {
            CRect rc = e->GetWindowRect();
            shape += QRect(rc.left, rc.top, rc.Width(), rc.Height());
        }
        for (SWindow* c : e->GetChildren()) collect(c);
    };
    collect(GetRoot());
    SetWindowShape(w, shape);
}

void SDlgCropView::PlaceOverRegion(int monitorIndex, int cropLeft, int cropTop, int cropRight, int cropBottom) {
    MonitorRectMap monitors;
    GetMonitorRects(monitors);
    const CRecRect& m = monitors[monitorIndex];
    m_monitorIndex = monitorIndex;
    MoveWindow(m.left + cropLeft - kBorder, m.top + cropTop - kBorder,
               (m.right + kBorder - cropRight) - (m.left + cropLeft - kBorder),
               (m.bottom + kBorder - cropBottom) - (m.top + cropTop - kBorder), TRUE);
    UpdateShape();
}

CRect SDlgCropView::ClampToMonitor(const CRect& proposed, const CRect& monitor, int border, CRecRect& crop) {
    SysRect bounds{monitor.left - border, monitor.top - border, monitor.right + border, monitor.bottom + border};
    SysRect rc{proposed.left, proposed.top, proposed.right, proposed.bottom};
    if (!KeepRectInside(&rc, &bounds)) rc = bounds;
    crop.left = rc.left - bounds.left;
    crop.top = rc.top - bounds.top;
    crop.right = bounds.right - rc.right;
    crop.bottom = bounds.bottom - rc.bottom;
    return CRect(rc.left, rc.top, rc.right, rc.bottom);
}

void SDlgCropView::OnMoving(RECT* proposed) {
    if (!m_hWnd || !IsWindow(m_hWnd) || !proposed) return;
    const CRecRect& m = m_monitors[m_monitorIndex];
    CRecRect crop;
    CRect rc = ClampToMonitor(CRect(*proposed), CRect(m.left, m.top, m.right, m.bottom),
                              ScalePercent(kBorder, GetScale()), crop);
    if (CModeList* modes = CBllMain::Instance()->GetModeList())
        if (IRecTask* scene = modes->GetCurScene())
            scene->SetCropOfType(0, crop.left, crop.top, crop.right, crop.bottom);
    // The drawing stays on what is recorded: the overlay takes the new region.
    if (m_paintTool) {
        const int b = ScalePercent(kBorder, GetScale());
        m_paintTool->MoveTo(CRect(rc.left + b, rc.top + b, rc.right - b, rc.bottom - b));
    }
    *proposed = rc;
}

BOOL SDlgCropView::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                        DWORD msgMapID) {
    switch (uMsg) {
        case WM_INITDIALOG:
            GetMonitorRects(m_monitors);
            m_initialised = true;
            UpdateShape();
            return SDlgBase::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID);
        case WM_MOVING:
            OnMoving(reinterpret_cast<RECT*>(lParam));
            lResult = TRUE;
            return TRUE;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) != SC_CLOSE) break;
            ShowWindow(SW_HIDE);
            lResult = 0;
            return TRUE;
        case WM_CLOSE:
            DestroyWindow();
            lResult = 0;
            return TRUE;
        default: break;
    }
    return SDlgBase::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID);
}
