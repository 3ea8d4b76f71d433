#pragma once
// The recording-task options: automatic split (page 0), automatic stop with an
// action afterwards (page 1) and the scheduled tasks (page 2). Values go into
// the settings store at once; the file is written by the next save.
#include <map>

#include "uikit/SDlgBase.h"

class CFileSetting;
namespace SOUI {
class SComboBoxEx;
class STabCtrl;
class SCtrlEditEx;
class SMCListViewEx;
class SMcAdapterBaseEx;
}  // namespace SOUI

class SDlgOptionRectask : public SOUI::SDlgBase {
public:
    explicit SDlgOptionRectask(int page);

    void UpdatePage();
    int GetPage() const { return m_page; }

    SOUI::BOOL ProcessWindowMessage(SOUI::HWND hWnd, SOUI::UINT uMsg, SOUI::WPARAM wParam, SOUI::LPARAM lParam,
                                    SOUI::LRESULT& lResult, SOUI::DWORD msgMapID = 0) override;
    SOUI::BOOL OnEvent(SOUI::EventArgs* e) override;

    static constexpr const wchar_t* kHelpPath = L"/support/310.html";

protected:
    void OnInitDialog();
    void OnDestroy();
    void OnCreateTimer();
    void UpdateSplitPage();
    void UpdateStopPage();
    void UpdateTaskPage();
    void OnCheck(SOUI::SWindow* w);
    void OnComboChanged(SOUI::SWindow* w);
    void OnNumberEdited(SOUI::SWindow* w);
    void OnOpenLog();
    void SetNumber(SOUI::SCtrlEditEx* edit, long long value);
    void FillCombo(SOUI::SComboBoxEx* combo, const std::map<int, SOUI::SStringW>& texts, int selected);

    int m_page = 0;
    CFileSetting* m_setting = nullptr;
    std::map<int, SOUI::SStringW> m_repeatTexts;
    std::map<int, SOUI::SStringW> m_actionTexts;
    SOUI::SWindow* m_pageButtons[3] = {};
    SOUI::STabCtrl* m_tab = nullptr;
    SOUI::SWindow* m_chkSubsection = nullptr;
    SOUI::SComboBoxEx* m_cbxSubsectionTimes = nullptr;
    SOUI::SWindow* m_wndSubsectionDuration = nullptr;
    SOUI::SWindow* m_radioSubsectionDuration = nullptr;
    SOUI::SCtrlEditEx* m_editSubsectionDuration = nullptr;
    SOUI::SWindow* m_wndSubsectionSize = nullptr;
    SOUI::SWindow* m_radioSubsectionSize = nullptr;
    SOUI::SCtrlEditEx* m_editSubsectionSize = nullptr;
    SOUI::SWindow* m_chkAutoStop = nullptr;
    SOUI::SComboBoxEx* m_cbxAutoStopTimes = nullptr;
    SOUI::SComboBoxEx* m_cbxAutoStopEnded = nullptr;
    SOUI::SWindow* m_wndAutoStopDuration = nullptr;
    SOUI::SWindow* m_radioAutoStopDuration = nullptr;
    SOUI::SCtrlEditEx* m_editHour = nullptr;
    SOUI::SCtrlEditEx* m_editMinute = nullptr;
    SOUI::SCtrlEditEx* m_editSecond = nullptr;
    SOUI::SWindow* m_wndAutoStopSize = nullptr;
    SOUI::SWindow* m_radioAutoStopSize = nullptr;
    SOUI::SCtrlEditEx* m_editAutoStopSize = nullptr;
    SOUI::SWindow* m_linkLog = nullptr;
    SOUI::SMCListViewEx* m_lvTask = nullptr;
    SOUI::SMcAdapterBaseEx* m_taskAdapter = nullptr;
};
