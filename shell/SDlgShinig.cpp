#include "shell/SDlgShinig.h"

using namespace SOUI;

SDlgShinig::SDlgShinig() : SDlgBaseWnd(L"LAYOUT:dlg_shining") {}

void SDlgShinig::CreateHidden() {
    if (m_hWnd) return;
    // Clicks go through: the veil must not take the user's next click.
    SetWindowLayer(kLayerBoard);
    if (!Create(0, WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT)) return;
    SendMessage(WM_INITDIALOG);
    ShowWindow(SW_HIDE);
}

void SDlgShinig::Flash(const CRect& rc) {
    m_level = 100;
    m_step = 10;
    SetTimer(kFlashTimer, 10);
    MoveWindow(rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
    ShowWindow(SW_SHOW);
}

void SDlgShinig::OnTimer(uintptr_t id) {
    SetMsgHandled(FALSE);  // passed on afterwards
    if (id != kFlashTimer) return;
    m_level -= m_step;
    if (m_level <= 0) {
        ShowWindow(SW_HIDE);
        KillTimer(kFlashTimer);
        m_level = 100;
    }
    // (1 - (100 - level) / 100) x 255 in whole numbers: 229, 204, ... 25.
    if (m_level <= 100) SetWindowAlpha(BYTE(int(m_level) * 255 / 100));
}
