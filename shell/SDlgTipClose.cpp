#include "shell/SDlgTipClose.h"

#include "core/BllMain.h"

using namespace SOUI;

SDlgTipClose::SDlgTipClose(CFileSetting* settings)
    : SDlgBase(L"LAYOUT:dlg_tip_close_ovs"), m_settings(settings ? settings : CBllMain::Instance()->GetSetting()) {}

BOOL SDlgTipClose::OnInitDialog(HWND, LPARAM) {
    m_chkNoTip = FindChildByName(L"chk_no_tip");
    m_rdoHide = FindChildByName(L"rdo_hide");
    m_rdoClose = FindChildByName(L"rdo_close");
    if (m_chkNoTip) m_chkNoTip->SetCheck(m_settings->window_close_tip == 0);
    bool hide = m_settings->window_close_type == 0;
    if (m_rdoHide) m_rdoHide->SetCheck(hide);
    if (m_rdoClose) m_rdoClose->SetCheck(!hide);
    SetMsgHandled(FALSE);  // the base's part runs too
    return TRUE;
}

void SDlgTipClose::OnOK() {
    bool hide = m_rdoHide && m_rdoHide->IsChecked();
    m_settings->window_close_tip = (m_chkNoTip && m_chkNoTip->IsChecked()) ? 0 : 1;
    m_settings->window_close_type = hide ? 0 : 1;
    EndDialog(hide ? kResultHide : kResultExit);
}

void SDlgTipClose::OnCancel() { EndDialog(IDCLOSE); }
