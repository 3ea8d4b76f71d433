#include "dialogs/SFlowMaxsize.h"

using namespace SOUI;

SFlowMaxsize::SFlowMaxsize(HWND target) : SDlgBaseWnd(L"LAYOUT:dlg_flow_maxsize"), m_target(target) {}

SFlowMaxsize::~SFlowMaxsize() {
    if (m_hWnd) DestroyWindow();
}

void SFlowMaxsize::CreateOver(HWND owner) {
    // Input passes through: the preview below gets every click directly.
    SetWindowLayer(kLayerHint);
    Create(owner, WS_POPUP, WS_EX_TRANSPARENT, 0, 0, 0, 0);
    SendMessage(WM_INITDIALOG);
    m_tip = FindChildByName(L"wnd_tip");
}

void SFlowMaxsize::SetTipText(const SStringW& text) {
    if (m_tip) m_tip->SetWindowText(text);
}

SStringW SFlowMaxsize::GetTipText() const { return m_tip ? m_tip->GetWindowText() : SStringW(); }

void SFlowMaxsize::PlaceOver(const CRect& rc) {
    if (!m_hWnd || rc.Width() <= 0 || rc.Height() <= 0) return;
    CRect own = GetWindowRect();
    MoveWindow(rc.left + (rc.Width() - own.Width()) / 2, rc.top + (rc.Height() - own.Height()) / 2, own.Width(),
               own.Height(), TRUE);
}
