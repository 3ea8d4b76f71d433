#include "dialogs/SDlgOptionRectask.h"

#include "common/AppParams.h"
#include "common/Log.h"
#include "common/StrConv.h"
#include "core/BllMain.h"
#include "dialogs/DialogServices.h"
#include "dialogs/MutedEvents.h"
#include "dialogs/RectaskFields.h"
#include "platform/desktop/FileManager.h"
#include "platform/soui/SApp.h"
#include "platform/soui/STabCtrl.h"
#include "uikit/SComboBoxEx.h"
#include "uikit/ModalWndStack.h"
#include "uikit/SCtrlEditEx.h"
#include "uikit/SDlgTipChina.h"
#include "uikit/SMCListViewEx.h"

#include <filesystem>
#include <system_error>
#include <vector>

using namespace SOUI;
using Muted = ombrilo::dialogs::MutedEvents;
using ombrilo::dialogs::DialogServices;
using ombrilo::dialogs::RectaskFields;

namespace {

const wchar_t* const kPageButtons[3] = {L"btn_page_subsection", L"btn_page_autoStop", L"btn_page_timer"};

void Check(SWindow* w, bool on) {
    if (!w) return;
    Muted m(w);
    w->SetCheck(on);
}

void Enable(SWindow* w, bool on) {
    if (w) w->EnableWindow(on, TRUE);
}

}  // namespace

SDlgOptionRectask::SDlgOptionRectask(int page) : SDlgBase(L"LAYOUT:dlg_option_record_ovs"), m_page(page) {
    auto tr = [](const wchar_t* s) {
        auto* app = SApplication::getSingletonPtr();
        return app ? app->tr(s, L"dlg_option_record_ovs") : SStringW(s);
    };
    m_repeatTexts = {{1, tr(L"仅生效一次")}, {2, tr(L"每次生效")}};
    m_actionTexts = {{0, tr(L"无操作")}, {1, tr(L"睡眠")}, {2, tr(L"关机")}};
}

BOOL SDlgOptionRectask::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                             DWORD msgMapID) {
    if (uMsg == WM_INITDIALOG) OnInitDialog();
    if (uMsg == WM_DESTROY) OnDestroy();
    return SDlgBase::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID);
}

void SDlgOptionRectask::OnInitDialog() {
    m_setting = CBllMain::Instance()->GetSetting();
    for (int i = 0; i < 3; ++i) m_pageButtons[i] = FindChildByName(kPageButtons[i]);
    m_tab = FindChildByName2<STabCtrl>(L"tab_main");
    m_chkSubsection = FindChildByName(L"chk_subsection");
    m_cbxSubsectionTimes = FindChildByName2<SComboBoxEx>(L"cbx_subsection_times");
    m_wndSubsectionDuration = FindChildByName(L"wnd_subsection_duration");
    m_radioSubsectionDuration = FindChildByName(L"radio_subsection_duration");
    m_editSubsectionDuration = FindChildByName2<SCtrlEditEx>(L"edit_subsection_duration");
    m_wndSubsectionSize = FindChildByName(L"wnd_subsection_size");
    m_radioSubsectionSize = FindChildByName(L"radio_subsection_size");
    m_editSubsectionSize = FindChildByName2<SCtrlEditEx>(L"edit_subsection_size");
    m_chkAutoStop = FindChildByName(L"chk_auto_stop");
    m_cbxAutoStopTimes = FindChildByName2<SComboBoxEx>(L"cbx_auto_stop_times");
    m_cbxAutoStopEnded = FindChildByName2<SComboBoxEx>(L"cbx_auto_stop_ended");
    m_wndAutoStopDuration = FindChildByName(L"wnd_auto_stop_duration");
    m_radioAutoStopDuration = FindChildByName(L"radio_auto_stop_duration");
    m_editHour = FindChildByName2<SCtrlEditEx>(L"edit_auto_stop_hour");
    m_editMinute = FindChildByName2<SCtrlEditEx>(L"edit_auto_stop_minute");
    m_editSecond = FindChildByName2<SCtrlEditEx>(L"edit_auto_stop_second");
    m_wndAutoStopSize = FindChildByName(L"wnd_auto_stop_size");
    m_radioAutoStopSize = FindChildByName(L"radio_auto_stop_size");
    m_editAutoStopSize = FindChildByName2<SCtrlEditEx>(L"edit_auto_stop_size");
    m_linkLog = FindChildByName(L"link_log");
    m_lvTask = FindChildByName2<SMCListViewEx>(L"lv_task");
    const auto& services = DialogServices::Get();
    m_taskAdapter = services.timerTaskAdapter ? services.timerTaskAdapter() : nullptr;
    if (m_lvTask && m_taskAdapter) m_lvTask->SetAdapter(m_taskAdapter);
    UpdatePage();
}

void SDlgOptionRectask::OnDestroy() {
    // The adapter outlives the dialog; its list must not.
    if (m_lvTask) m_lvTask->SetAdapter(nullptr);
    m_taskAdapter = nullptr;
}

void SDlgOptionRectask::OnCreateTimer() {
    const auto& services = DialogServices::Get();
    if (!services.createTimerTask) return;
    services.createTimerTask(CModalWndStack::Instance()->GetTopOwner());
    int count = m_taskAdapter ? m_taskAdapter->getCount() : 0;
    if (m_lvTask && count > 0) {
        m_lvTask->SetSel(count - 1, FALSE);
        m_lvTask->EnsureVisible(count - 1, TRUE, TRUE);
    }
    UpdatePage();
}

void SDlgOptionRectask::SetNumber(SCtrlEditEx* edit, long long value) {
    if (!edit) return;
    Muted m(edit);
    SStringW text = SStringW::Fmt(L"%lld", value);
    edit->SetWindowText(text);
    edit->SetSel(int(text.length()), int(text.length()));
}

void SDlgOptionRectask::FillCombo(SComboBoxEx* combo, const std::map<int, SStringW>& texts, int selected) {
    if (!combo) return;
    Muted m(combo);
    if (combo->GetCount() == 0)
        for (const auto& [key, text] : texts) combo->InsertItem(-1, text, -1, key);
    const int at = combo->FindItemByData(selected);
    if (at >= 0) combo->SetCurSel(at);
}

void SDlgOptionRectask::UpdateSplitPage() {
    FillCombo(m_cbxSubsectionTimes, m_repeatTexts, m_setting->subsection_open_type);
    SetNumber(m_editSubsectionDuration, m_setting->subsection_duration / RectaskFields::kMinuteMs);
    SetNumber(m_editSubsectionSize, m_setting->subsection_size / RectaskFields::kMegabyte);
    bool on = m_setting->subsection_open != 0;
    Check(m_chkSubsection, on);
    Enable(m_wndSubsectionDuration, on);
    Enable(m_wndSubsectionSize, on);
    Check(m_radioSubsectionDuration, m_setting->subsection_type == 1);
    Check(m_radioSubsectionSize, m_setting->subsection_type == 2);
}

void SDlgOptionRectask::UpdateStopPage() {
    FillCombo(m_cbxAutoStopTimes, m_repeatTexts, m_setting->auto_stop_enable_type);
    FillCombo(m_cbxAutoStopEnded, m_actionTexts, m_setting->auto_stop_ended_action);
    SetNumber(m_editAutoStopSize, m_setting->auto_stop_size / RectaskFields::kMegabyte);
    int64_t t = m_setting->auto_stop_time;
    SetNumber(m_editHour, t / RectaskFields::kHourMs);
    SetNumber(m_editMinute, t % RectaskFields::kHourMs / RectaskFields::kMinuteMs);
    SetNumber(m_editSecond, t % RectaskFields::kMinuteMs / 1000);
    bool on = m_setting->auto_stop_enable != 0;
    Check(m_chkAutoStop, on);
    Enable(m_wndAutoStopDuration, on);
    Enable(m_wndAutoStopSize, on);
    Enable(m_cbxAutoStopEnded, on);
    Check(m_radioAutoStopDuration, m_setting->auto_stop_type == 1);
    Check(m_radioAutoStopSize, m_setting->auto_stop_type == 2);
}

void SDlgOptionRectask::UpdateTaskPage() {
    const auto& services = DialogServices::Get();
    bool failed = services.timerLogLastText && !services.timerLogLastText().empty();
    if (m_linkLog) m_linkLog->SetAttribute(L"class", failed ? L"cls_link_error_highlight" : L"cls_link_error");
    if (m_taskAdapter) m_taskAdapter->notifyDataSetChanged();
}

void SDlgOptionRectask::UpdatePage() {
    if (!m_setting) return;
    bool recording = DialogServices::IsRecording();
    for (SWindow* b : m_pageButtons)
        if (b) b->SetCheck(FALSE);
    if (m_page >= 0 && m_page < 3 && m_pageButtons[m_page]) m_pageButtons[m_page]->SetCheck(TRUE);
    if (m_tab) m_tab->SetCurSel(m_page);
    if (m_page == 0) UpdateSplitPage();
    if (m_page == 1) UpdateStopPage();
    if (m_page == 2) UpdateTaskPage();
    Enable(m_tab, !recording);
}

void SDlgOptionRectask::OnCheck(SWindow* w) {
    bool on = w->IsChecked();
    if (w == m_chkSubsection) {
        m_setting->subsection_open = on ? 1 : 0;
        CBllMain::Instance()->CheckSplitAndStop(m_setting->subsection_open);
    } else if (w == m_radioSubsectionDuration) {
        m_setting->subsection_type = 1;
    } else if (w == m_radioSubsectionSize) {
        m_setting->subsection_type = 2;
    } else if (w == m_chkAutoStop) {
        m_setting->auto_stop_enable = on ? 1 : 0;
        CBllMain::Instance()->CheckSplitAndStop(m_setting->auto_stop_enable);
    } else if (w == m_radioAutoStopDuration) {
        m_setting->auto_stop_type = 1;
    } else if (w == m_radioAutoStopSize) {
        m_setting->auto_stop_type = 2;
    }
    UpdatePage();
}

void SDlgOptionRectask::OnComboChanged(SWindow* w) {
    auto* combo = static_cast<SComboBoxEx*>(w);
    int sel = combo->GetCurSel();
    if (sel < 0) return;
    int data = int(combo->GetItemData(sel));
    if (combo == m_cbxSubsectionTimes) m_setting->subsection_open_type = data;
    if (combo == m_cbxAutoStopTimes) m_setting->auto_stop_enable_type = data;
    if (combo == m_cbxAutoStopEnded) m_setting->auto_stop_ended_action = data;
    UpdatePage();
}

void SDlgOptionRectask::OnNumberEdited(SWindow* w) {
    int64_t value = RectaskFields::ParseNumber(w->GetWindowText());
    int64_t& stop = m_setting->auto_stop_time;
    if (w == m_editSubsectionDuration)
        m_setting->subsection_duration = RectaskFields::SplitDurationMs(value);
    else if (w == m_editSubsectionSize)
        m_setting->subsection_size = RectaskFields::SizeBytes(value);
    else if (w == m_editAutoStopSize)
        m_setting->auto_stop_size = RectaskFields::SizeBytes(value);
    else if (w == m_editHour)
        stop = RectaskFields::StopTimeWithHour(stop, value);
    else if (w == m_editMinute)
        stop = RectaskFields::StopTimeWithMinute(stop, value);
    else if (w == m_editSecond)
        stop = RectaskFields::StopTimeWithSecond(stop, value);
    UpdatePage();
}

void SDlgOptionRectask::OnOpenLog() {
    std::wstring path = CAppParams::Instance()->GetTimerLogPath();
    auto tip = [this](const std::vector<SStringW>& lines) {
        auto* app = SApplication::getSingletonPtr();
        SDlgTipChina dlg(app ? app->tr(L"提示", L"text") : SStringW(L"提示"), L"确定", L"");
        for (const SStringW& line : lines) dlg.AddLine(line);
        dlg.DoModal(CModalWndStack::Instance()->GetTopOwner());
    };
    // The log is created empty (a byte-order mark at most) before anything fails.
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::filesystem::u8path(StrW2U8(path)), ec);
    if (ec || size <= 2) {
        tip({L"还没有记录到任何定时任务失败。"});
        return;
    }
    if (!ombrilo::desktop::OpenLocalFile(StrW2U8(path))) {
        ombrilo::LogFormat(ombrilo::LogLevel::Warning, "dialogs", "cannot open %s", StrW2U8(path).c_str());
        tip({L"无法打开错误日志，它位于：", SStringW(path)});
    }
}

BOOL SDlgOptionRectask::OnEvent(EventArgs* e) {
    const SStringW& name = e->nameFrom;
    SWindow* w = e->sender;
    switch (e->GetID()) {
        case EVT_CMD:
            if (name == L"btn_close" || name == L"btn_ok") return EndDialog(8), TRUE;
            if (name == L"btn_instruction") {
                if (DialogServices::Get().openSitePage) DialogServices::Get().openSitePage(kHelpPath);
                return TRUE;
            }
            for (int i = 0; i < 3; ++i)
                if (w && w == m_pageButtons[i]) {
                    m_page = i;
                    UpdatePage();
                    return TRUE;
                }
            if (w && (w == m_chkSubsection || w == m_radioSubsectionDuration || w == m_radioSubsectionSize ||
                      w == m_chkAutoStop || w == m_radioAutoStopDuration || w == m_radioAutoStopSize))
                return OnCheck(w), TRUE;
            if (name == L"link_log") return OnOpenLog(), TRUE;
            if (name == L"btn_create_timer") return OnCreateTimer(), TRUE;
            break;
        case EVT_CB_SELCHANGE:
            if (w && (w == m_cbxSubsectionTimes || w == m_cbxAutoStopTimes || w == m_cbxAutoStopEnded))
                return OnComboChanged(w), TRUE;
            break;
        case EVT_EDIT_STATE_CHANGED:
            if (w && (w == m_editSubsectionDuration || w == m_editSubsectionSize || w == m_editAutoStopSize ||
                      w == m_editHour || w == m_editMinute || w == m_editSecond)) {
                // Only the end of an entry counts.
                if (!static_cast<SEvtEditStateChanged*>(e)->bEditing) OnNumberEdited(w);
                return TRUE;
            }
            break;
        default: break;
    }
    return SDlgBase::OnEvent(e);
}
