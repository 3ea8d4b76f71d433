#include "uikit/SDlgToastBase.h"

#include "platform/soui/SApp.h"

#include <QWidget>

using namespace SOUI;

bool SDlgToastBase::CreateHidden() {
    if (m_hWnd) return true;
    SetWindowLayer(kLayerPrompt);
    if (!Create(0, WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST, 0, 0, 0, 0)) return false;
    // A notice the window manager neither places nor focuses.
    if (QWidget* w = GetHostWidget())
        w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    SendMessage(WM_INITDIALOG);
    ShowWindow(SW_HIDE);
    return true;
}

void SDlgToastBase::Popup() {
    if (!m_hWnd && !CreateHidden()) return;
    m_remaining = m_duration;
    m_step = 10.0f;
    m_fadeAlpha = 255;
    SetWindowAlpha(255);
    SetTimer(kTimer, 10);
    UpdateContent();
    ShowWindow(SW_SHOWNOACTIVATE);
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void SDlgToastBase::OnTick() {
    m_remaining -= m_step;
    if (m_remaining <= 0) {
        ShowWindow(SW_HIDE);
        KillTimer(kTimer);
        m_remaining = m_duration;
    }
    float fade = 0.2f * m_duration;
    int alpha = m_remaining <= fade ? int(m_remaining / fade * 255.0f) : 255;
    if (alpha == m_fadeAlpha) return;
    m_fadeAlpha = alpha;
    // Opacity needs a compositor; without one the notice just hides at the end.
    auto* app = SApplication::getSingletonPtr();
    if (app && app->HasCompositor()) SetWindowAlpha(BYTE(alpha));
}

BOOL SDlgToastBase::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                         DWORD msgMapID) {
    if (uMsg == WM_TIMER && wParam == kTimer) OnTick();
    return SDlgBaseWnd::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID);
}
