#pragma once
// The settings dialog: output, audio, recording, hot-key and "more" pages.
// Every control writes the settings store at once; "setting.ini" is written
// once, whichever way the dialog closes.
#include <map>
#include <memory>
#include <string>

#include "uikit/SDlgBase.h"

class CFileSetting;

namespace SOUI {
class SCtrlPart;
class SComboBoxEx;
class SCtrlHotkeyEx;
class STabCtrlEx;
class SSliderBarEx;
class ISCtrlPartHandler;
}  // namespace SOUI

class SDlgOptionApp : public SOUI::SDlgBase {
public:
    SDlgOptionApp();
    ~SDlgOptionApp() override;

    int CloseDialog() override;
    void UpdateControls();

    SOUI::BOOL ProcessWindowMessage(SOUI::HWND hWnd, SOUI::UINT uMsg, SOUI::WPARAM wParam, SOUI::LPARAM lParam,
                                    SOUI::LRESULT& lResult, SOUI::DWORD msgMapID = 0) override;
    SOUI::BOOL OnEvent(SOUI::EventArgs* e) override;

    // The hot-key rows: field name, conflict-mark name, record id.
    struct HotkeyRow {
        const wchar_t* field;
        const wchar_t* conflict;
        int id;
    };
    static const HotkeyRow kHotkeyRows[8];
    static constexpr int kPageCount = 5;
    // The programs a sound button starts: pavucontrol on its input (microphone)
    // or output (system sound) tab.
    static constexpr const char* kSoundPanel = "pavucontrol";
    static constexpr int kSoundPanelInputTab = 4;
    static constexpr int kSoundPanelOutputTab = 3;

protected:
    void OnInitDialog();
    void OnClose();
    void OnTabButton(SOUI::SWindow* button);
    void OnTabSelChanged(int page);
    void OnAudioDeviceChanged(SOUI::SWindow* combo);
    void OnOpenSoundPanel(bool microphone);
    void OnHotkeyStateChanged(SOUI::EventArgs* e);
    void ShowHotkeyRow(SOUI::SCtrlHotkeyEx* field, SOUI::SWindow* conflict, int id);
    void SelectAudioDeviceItem(SOUI::SComboBoxEx* combo, const std::map<std::wstring, std::wstring>& devices,
                               const std::wstring& savedName);

    CFileSetting* m_setting = nullptr;
    std::map<std::wstring, std::wstring> m_systemDevices;
    std::map<std::wstring, std::wstring> m_microphoneDevices;
    std::shared_ptr<SOUI::ISCtrlPartHandler> m_partOutput, m_partVideo, m_partHotkey, m_partOther;
    SOUI::SComboBoxEx* m_cbxSystem = nullptr;
    SOUI::SComboBoxEx* m_cbxMicrophone = nullptr;
    SOUI::SCtrlPart* m_parts[kPageCount] = {};
    SOUI::STabCtrlEx* m_tab = nullptr;
    SOUI::SWindow* m_tabButtons[kPageCount] = {};
    SOUI::SWindow* m_chkClickSound = nullptr;
    SOUI::SSliderBarEx* m_sdrClickSound = nullptr;
    SOUI::SWindow* m_wndClickSound = nullptr;
    SOUI::SCtrlHotkeyEx* m_hotkeys[8] = {};
    SOUI::SWindow* m_conflicts[8] = {};
    SOUI::SWindow* m_question = nullptr;
    int m_initialised = 0;
    bool m_saved = false;
};
