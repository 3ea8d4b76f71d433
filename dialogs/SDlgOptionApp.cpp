#include "dialogs/SDlgOptionApp.h"

#include <QProcess>
#include <QStandardPaths>

#include "common/kit/KitAdapters.h"
#include "core/BllMain.h"
#include "dialogs/DialogServices.h"
#include "dialogs/MutedEvents.h"
#include "dialogs/SPartOptionAppHotkey.h"
#include "dialogs/SPartOptionAppOther.h"
#include "dialogs/SPartOptionAppOutput.h"
#include "dialogs/SPartOptionAppVideo.h"
#include "modes/DisplayEnum.h"
#include "platform/soui/SApp.h"
#include "platform/soui/SSlider.h"
#include "platform/soui/STabCtrl.h"
#include "uikit/SComboBoxEx.h"
#include "uikit/SCtrlHotkeyEx.h"
#include "uikit/SCtrlPart.h"
#include "uikit/SSliderBarEx.h"
#include "uikit/STabCtrlEx.h"
#include "uikit/SDlgToast.h"

using namespace SOUI;
using ombrilo::dialogs::DialogServices;

const SDlgOptionApp::HotkeyRow SDlgOptionApp::kHotkeyRows[8] = {
    {L"hk_start_ovs", L"txt_conflict_start_ovs", 1},
    {L"hk_pause_ovs", L"txt_conflict_pause_ovs", 2},
    {L"hk_showFlow_ovs", L"txt_conflict_showFlow_ovs", 5},
    {L"hk_showDraw_ovs", L"txt_conflict_showDraw_ovs", 4},
    {L"hk_showMain_ovs", L"txt_conflict_showMain_ovs", 7},
    {L"hk_screanshot_ovs", L"txt_conflict_screanshot_ovs", 8},
    {L"hk_showKeyboard_ovs", L"txt_conflict_showKeyboard_ovs", 9},
    {L"hk_showCamera_ovs", L"txt_conflict_showCamera_ovs", 6}};

static const wchar_t* const kTabButtons[SDlgOptionApp::kPageCount] = {
    L"btn_output_ovs", L"btn_audio_ovs", L"btn_video_ovs", L"btn_hotkey_ovs", L"btn_more_ovs"};
static const wchar_t* const kParts[SDlgOptionApp::kPageCount] = {L"part_optApp_output_ovs", L"part_optApp_audio_ovs",
                                                                 L"part_optApp_video_ovs", L"part_optApp_hotkey_ovs",
                                                                 L"part_optApp_other_ovs"};

// "系统默认" stands for the system's default device, whose id is "Default".
static void MapSystemDefault(std::map<std::wstring, std::wstring>& devices) {
    devices[L"系统默认"] = L"Default";
    devices.erase(L"Default");
}

SDlgOptionApp::SDlgOptionApp() : SDlgBase(L"LAYOUT:XML_SETTING_OVS") {
    GetAudioDeviceMap(m_systemDevices, true);
    GetAudioDeviceMap(m_microphoneDevices, false);
    MapSystemDefault(m_systemDevices);
    MapSystemDefault(m_microphoneDevices);
}

SDlgOptionApp::~SDlgOptionApp() = default;

BOOL SDlgOptionApp::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                         DWORD msgMapID) {
    if (uMsg == WM_INITDIALOG) {
        OnInitDialog();
        return SDlgBase::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID);
    }
    return SDlgBase::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID);
}

void SDlgOptionApp::OnInitDialog() {
    m_setting = CBllMain::Instance()->GetSetting();
    m_cbxSystem = FindChildByName2<SComboBoxEx>(L"cbx_system_voice_dev_ovs");
    m_cbxMicrophone = FindChildByName2<SComboBoxEx>(L"cbx_microphone_dev_ovs");
    for (int i = 0; i < kPageCount; ++i) {
        m_parts[i] = FindChildByName2<SCtrlPart>(kParts[i]);
        m_tabButtons[i] = FindChildByName(kTabButtons[i]);
    }
    m_tab = FindChildByName2<STabCtrlEx>(L"tab_main_ovs");
    m_chkClickSound = FindChildByName(L"chk_click_sound_ovs");
    m_sdrClickSound = FindChildByName2<SSliderBarEx>(L"sdr_volume_click_sound_ovs");
    m_wndClickSound = FindChildByName(L"wnd_click_sound_volume_ovs");
    for (int i = 0; i < 8; ++i) {
        m_hotkeys[i] = FindChildByName2<SCtrlHotkeyEx>(kHotkeyRows[i].field);
        m_conflicts[i] = FindChildByName(kHotkeyRows[i].conflict);
    }
    m_question = FindChildByName(L"wnd_question_monitor_compatable_ovs");
    // The kit's own hover tip carries the explanation.
    if (m_question)
        m_question->SetAttribute(L"tip",
                                 L"Tick this option can solve the problem of not being able to find the display.");
    for (int i = 0; i < 8; ++i)
        if (m_hotkeys[i]) m_hotkeys[i]->SetID(kHotkeyRows[i].id);
    for (int i = 0; i < kPageCount; ++i)
        if (m_tabButtons[i]) m_tabButtons[i]->SetID(i);
    for (int i : {0, 3, 4, 2})
        if (m_parts[i]) AddMsgListener(m_parts[i]);

    m_partOutput = std::make_shared<SPartOptionAppOutput>(this, m_parts[0]);
    m_partHotkey = std::make_shared<SPartOptionAppHotkey>(this, m_parts[3]);
    m_partOther = std::make_shared<SPartOptionAppOther>(this, m_parts[4]);
    m_partVideo = std::make_shared<SPartOptionAppVideo>(this, m_parts[2]);
    if (m_parts[0]) m_parts[0]->AttachHandler(m_partOutput.get());
    if (m_parts[3]) m_parts[3]->AttachHandler(m_partHotkey.get());
    if (m_parts[4]) m_parts[4]->AttachHandler(m_partOther.get());
    if (m_parts[2]) m_parts[2]->AttachHandler(m_partVideo.get());

    if (m_tabButtons[0]) m_tabButtons[0]->SetCheck(TRUE);
    UpdateControls();
    m_initialised = 1;
}

void SDlgOptionApp::ShowHotkeyRow(SCtrlHotkeyEx* field, SWindow* conflict, int id) {
    CHotkeyInfo* info = m_setting->GetHotkey(id);
    if (!info) return;
    if (field) field->SetHotKey(info->vk, info->modifiers);
    if (conflict) {
        conflict->SetVisible(info->status == -1, TRUE);
        conflict->Invalidate();
    }
}

void SDlgOptionApp::SelectAudioDeviceItem(SComboBoxEx* combo, const std::map<std::wstring, std::wstring>& devices,
                                          const std::wstring& savedName) {
    if (!combo) return;
    ombrilo::dialogs::MutedEvents muted(combo);
    if (combo->GetCount() == 0)
        for (const auto& [name, id] : devices) combo->InsertItem(-1, combo->tr(SStringW(name)));
    if (devices.count(savedName) == 0 || !SelectComboItemByText(combo, savedName))
        SelectComboItemByText(combo, combo->tr(L"系统默认"));
}

void SDlgOptionApp::UpdateControls() {
    if (!m_setting) return;
    for (int i = 0; i < 8; ++i) ShowHotkeyRow(m_hotkeys[i], m_conflicts[i], kHotkeyRows[i].id);
    SelectAudioDeviceItem(m_cbxMicrophone, m_microphoneDevices, m_setting->source.microphone.device);
    SelectAudioDeviceItem(m_cbxSystem, m_systemDevices, m_setting->source.system.device);
    bool clickSound = m_setting->source.click_sound_enable != 0;
    if (m_chkClickSound) {
        ombrilo::dialogs::MutedEvents muted(m_chkClickSound);
        m_chkClickSound->SetCheck(clickSound);
    }
    if (m_sdrClickSound) {
        ombrilo::dialogs::MutedEvents muted(m_sdrClickSound);
        m_sdrClickSound->SetValue(int(m_setting->source.click_sound_volume * 100));
    }
    if (m_wndClickSound) m_wndClickSound->SetVisible(clickSound, TRUE);
    bool recording = DialogServices::IsRecording();
    for (int i : {0, 1, 2, 4})
        if (m_parts[i]) m_parts[i]->EnableWindow(!recording, TRUE);
}

void SDlgOptionApp::OnTabButton(SWindow* button) {
    for (SWindow* b : m_tabButtons)
        if (b) b->SetCheck(FALSE);
    if (m_tab) m_tab->SetCurSel(button->GetID(), true);
    button->SetCheck(TRUE);
}

void SDlgOptionApp::OnTabSelChanged(int page) {
    for (SWindow* b : m_tabButtons)
        if (b) b->SetCheck(b->GetID() == page);
}

void SDlgOptionApp::OnAudioDeviceChanged(SWindow* combo) {
    std::wstring text = combo->GetWindowText();
    if (combo == m_cbxMicrophone)
        m_setting->source.microphone.device = text;
    else if (combo == m_cbxSystem)
        m_setting->source.system.device = text;
}

void SDlgOptionApp::OnOpenSoundPanel(bool microphone) {
    int tab = microphone ? kSoundPanelInputTab : kSoundPanelOutputTab;
    if (QStandardPaths::findExecutable(kSoundPanel).isEmpty() ||
        !QProcess::startDetached(kSoundPanel, {QString("--tab=%1").arg(tab)})) {
        // No volume control on this desktop: say so instead of doing nothing.
        SDlgToast::Instance()->Show(SApplication::getSingletonPtr()->tr(L"未找到系统声音设置程序", GetTrCtx()), L"");
    }
}

void SDlgOptionApp::OnHotkeyStateChanged(EventArgs* e) {
    auto* field = static_cast<SCtrlHotkeyEx*>(e->sender);
    CHotkeyInfo* info = m_setting->GetHotkey(field->GetID());
    if (!info) return;
    int vk = 0, mods = 0;
    field->GetHotKey(vk, mods);
    info->vk = uint16_t(vk);
    info->modifiers = uint16_t(mods);
    info->describe = field->GetWindowText();
    auto* evt = static_cast<SEvtHkStateChanged*>(e);
    if (evt->nState == 1) {
        // Nothing of the program may react to the keys the user now presses.
        CBllMain::Instance()->RegisterHotkeys(false, 0);
        return;
    }
    CBllMain::Instance()->UpdateHotkey(true, info->id);
    UpdateControls();
}

void SDlgOptionApp::OnClose() {
    if (!m_saved && m_setting) m_setting->Save();
    m_saved = true;
    EndDialog(8);
}

int SDlgOptionApp::CloseDialog() {
    OnClose();
    return 100;
}

BOOL SDlgOptionApp::OnEvent(EventArgs* e) {
    const SStringW& name = e->nameFrom;
    int id = e->GetID();
    if (id == EVT_CMD) {
        if (name == L"btn_close") return OnClose(), TRUE;
        for (SWindow* b : m_tabButtons)
            if (b && e->sender == b) return OnTabButton(b), TRUE;
        if (name == L"chk_click_sound_ovs") {
            m_setting->source.click_sound_enable = m_chkClickSound->IsChecked() ? 1 : 0;
            UpdateControls();
            return TRUE;
        }
        if (name == L"btn_open_audio_board_mcphn_ovs") return OnOpenSoundPanel(true), TRUE;
        if (name == L"btn_open_audio_board_system_ovs") return OnOpenSoundPanel(false), TRUE;
    }
    if (id == EVT_SLIDER_POS && name == L"sdr_volume_click_sound_ovs") {
        m_setting->source.click_sound_volume = float(static_cast<EventSliderPos*>(e)->nPos / 100.0);
        return TRUE;
    }
    if (id == EVT_CB_SELCHANGE && (name == L"cbx_system_voice_dev_ovs" || name == L"cbx_microphone_dev_ovs")) {
        OnAudioDeviceChanged(e->sender);
        return TRUE;
    }
    if (id == EVT_HK_STATE_CHANGED) {
        for (SCtrlHotkeyEx* f : m_hotkeys)
            if (f && e->sender == f) return OnHotkeyStateChanged(e), TRUE;
    }
    if (id == EVT_TAB_SELCHANGED && name == L"tab_main_ovs") {
        OnTabSelChanged(static_cast<EventTabSelChanged*>(e)->uNewSel);
        return TRUE;
    }
    return SDlgBase::OnEvent(e);
}
