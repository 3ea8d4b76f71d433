#include "dialogs/SPartOptionAppOther.h"

#include "common/AppParams.h"
#include "core/BllMain.h"

using namespace SOUI;

void SPartOptionAppOther::OnInit() {
    m_setting = CBllMain::Instance()->GetSetting();
    m_rdoHide = FindChildByName(L"rdo_hide_main");
    m_rdoClose = FindChildByName(L"rdo_close_main");
    m_chkShowFlow = FindChildByName(L"check_showFlow");
    m_chkCountDown = FindChildByName(L"check_enableCountDown");
    m_chkAutoOpen = FindChildByName(L"check_autoOpenApp");
    if (m_chkShowFlow) m_chkShowFlow->SetCheck(m_setting->window_showFlow != 0);
    if (m_chkCountDown) m_chkCountDown->SetCheck(m_setting->window_enable_countdown != 0);
    // The entry itself, not the setting: it may have been removed outside.
    if (m_chkAutoOpen) m_chkAutoOpen->SetCheck(CAppParams::Instance()->IsAutoStart());
    if (m_rdoClose) m_rdoClose->SetCheck(m_setting->window_close_type == 1);
    if (m_rdoHide) m_rdoHide->SetCheck(m_setting->window_close_type == 0);
    for (SWindow* w : {m_chkShowFlow, m_chkCountDown, m_chkAutoOpen, m_rdoHide, m_rdoClose})
        if (w) w->GetEventSet()->subscribeEvent(EVT_CMD, &SPartOptionAppOther::OnOptionChanged, this);
}

bool SPartOptionAppOther::OnOptionChanged(EventArgs* e) {
    SWindow* w = e->sender;
    int state = w->IsChecked() ? 1 : 0;
    if (w == m_chkCountDown) {
        m_setting->window_enable_countdown = state;
    } else if (w == m_chkAutoOpen) {
        m_setting->window_autoStart = state;
        CAppParams::Instance()->SetAutoStart(state != 0);
    } else if (w == m_chkShowFlow) {
        m_setting->window_showFlow = state;
    } else if (w == m_rdoHide || w == m_rdoClose) {
        m_setting->window_close_type = m_rdoClose && m_rdoClose->IsChecked() ? 1 : 0;
    }
    return true;
}
