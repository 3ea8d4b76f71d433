#include "dialogs/SPartOptionAppHotkey.h"

void SPartOptionAppHotkey::OnInit() {
    m_hkStart = FindChildByName(L"hk_start_ovs");
    m_hkPause = FindChildByName(L"hk_pause_ovs");
    m_hkShowFlow = FindChildByName(L"hk_showFlow_ovs");
}
