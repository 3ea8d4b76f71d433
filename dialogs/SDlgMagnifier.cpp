#include "dialogs/SDlgMagnifier.h"

#include <QWidget>

#include "common/WindowHelpers.h"
#include "platform/soui/SApp.h"
#include "uikit/SCtrlMagnifier.h"

using namespace SOUI;

SDlgMagnifier::SDlgMagnifier() : SDlgBaseWnd(L"") {}

SDlgMagnifier::~SDlgMagnifier() { Close(); }

BOOL SDlgMagnifier::Create(HWND parent) {
    // Right above its overlay, whichever layer that overlay is in (above a
    // dialog when opened from one).
    SetWindowLayer(kLayerHint);
    if (!SHostWnd::Create(parent, WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW, 0, 0, 0, 0)) return FALSE;
    // Never placed by the window manager and never in the pointer's way.
    if (QWidget* w = GetHostWidget())
        w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    auto* app = SApplication::getSingletonPtr();
    if (SWindow* made = app ? app->CreateWindowByName(L"magnfier") : nullptr) {
        m_control = static_cast<SCtrlMagnifier*>(made);
        GetRoot()->InsertChild(m_control);
        m_control->SetAttribute(L"pos", L"0,0,-0,-0");
        UpdateLayout();
    }
    ShowWindow(SW_SHOW);
    return TRUE;
}

CRect SDlgMagnifier::PlaceBeside(const CPoint& p, int size, int gap, const CRect& bounds) {
    CRect rc(p.x + gap, p.y + gap, p.x + gap + size, p.y + gap + size);
    if (rc.left < bounds.left) rc.MoveToXY(bounds.left, rc.top);
    if (rc.right > bounds.right) rc.MoveToXY(p.x - size - gap, rc.top);
    if (rc.top < bounds.top) rc.MoveToXY(rc.left, bounds.top);
    if (rc.bottom > bounds.bottom) rc.MoveToXY(rc.left, p.y - size - gap);
    return rc;
}

void SDlgMagnifier::FollowCursor(bool deferred) {
    if (deferred) {
        if (m_hWnd) PostMessage(UM_FOLLOW_CURSOR);
        return;
    }
    if (!m_control || !m_hWnd || !IsWindow(m_hWnd)) return;
    int size = ScalePercent(120, GetScale());
    int gap = size / m_control->GetZoom() / 2;
    POINT pt{};
    GetCursorPos(&pt);
    CRect rc = PlaceBeside(CPoint(pt.x, pt.y), size, gap, m_control->GetScreenBounds());
    const CRect before = GetWindowRect();
    MoveWindow(rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
    ShowWindow(SW_SHOW);
    UpdateLayout();
    // The grab runs at once on another connection: without this it could find
    // the window still where it was, or its picture left there, and show the
    // magnifier inside itself.
    if (auto* app = SApplication::getSingletonPtr()) app->RepaintUncovered(before, GetHostWidget());
    m_control->StartCapture();
}

void SDlgMagnifier::Close() {
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
    m_control = nullptr;
}

BOOL SDlgMagnifier::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                         DWORD msgMapID) {
    if (uMsg == UM_FOLLOW_CURSOR) {
        FollowCursor(false);
        lResult = 0;
        return TRUE;
    }
    if (uMsg == UM_CAPTURED) {
        if (GetRoot()) GetRoot()->Invalidate();
        lResult = 0;
        return TRUE;
    }
    return SDlgBaseWnd::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID);
}
