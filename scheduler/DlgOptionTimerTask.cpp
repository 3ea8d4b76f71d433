#include "scheduler/DlgOptionTimerTask.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "common/MonitorInfo.h"
#include "modes/IModeBuilder.h"
#include "modes/MemoAdev.h"
#include "modes/MemoFactory.h"
#include "modes/MemoMonitor.h"
#include "modes/MemoTask.h"
#include "modes/ModeBuilderFactory.h"
#include "platform/soui/soui.h"
#include "scheduler/AdpaterTimerTask.h"
#include "scheduler/MgrRecTimer.h"
#include "uikit/SComboBoxEx.h"
#include "uikit/SDateTimePickerOVS.h"
#include "uikit/SDlgTipChina.h"

namespace ombrilo::scheduler {

using namespace SOUI;

namespace {
SDlgOptionTimerTask::RegionPicker& Picker() {
    static SDlgOptionTimerTask::RegionPicker picker;
    return picker;
}
SDlgOptionTimerTask::TipFn& TipHandler() {
    static SDlgOptionTimerTask::TipFn tip;
    return tip;
}

}  // namespace

// Texts set at run time pass the translator in the dialog's context, as the
// layout's own do.
std::wstring SDlgOptionTimerTask::Tr(const wchar_t* text) const {
    SApplication* app = SApplication::getSingletonPtr();
    return app ? std::wstring(app->tr(text, GetTrCtx()).c_str()) : std::wstring(text);
}

namespace {
bool SameWallClock(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

std::wstring Two(int v) {
    wchar_t buf[16];
    std::swprintf(buf, 16, L"%02d", v);
    return buf;
}

constexpr int kAudioMic = 2;
constexpr int kAudioSystem = 1;
}  // namespace

void SDlgOptionTimerTask::SetRegionPicker(RegionPicker picker) { Picker() = std::move(picker); }
void SDlgOptionTimerTask::SetTipHandler(TipFn tip) { TipHandler() = std::move(tip); }

SDlgOptionTimerTask::SDlgOptionTimerTask(CAdpaterTimerTask* adapter)
    : SDlgBase(L"LAYOUT:dlg_option_timerTask_ovs"), m_adapter(adapter) {
    // A 1000 x 600 region centred on the first monitor.
    std::vector<MonitorInfoRec> monitors = EnumMonitorInfo();
    CRect mon = monitors.empty() ? CRect(0, 0, 1280, 720)
                                 : CRect(monitors[0].rcMonitor.left, monitors[0].rcMonitor.top,
                                         monitors[0].rcMonitor.right, monitors[0].rcMonitor.bottom);
    int left = mon.left + (mon.Width() - 1000) / 2;
    int top = mon.top + (mon.Height() - 600) / 2;
    m_regionRect = CRect(left, top, left + 1000, top + 600);
    m_regionMargins =
        CRect(left - mon.left, top - mon.top, mon.right - m_regionRect.right, mon.bottom - m_regionRect.bottom);
}

std::wstring SDlgOptionTimerTask::MakeTaskName(const SYSTEMTIME& now) {
    wchar_t buf[64];
    std::swprintf(buf, 64, L"Task-%02d%02d%02d-%02d%02d%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                  now.wSecond);
    return buf;
}

int SDlgOptionTimerTask::StepDurationSeconds(int hours, int minutes, int seconds, int delta) {
    int total = hours * 3600 + minutes * 60 + seconds + delta;
    return std::clamp(total, 0, 86400);
}

bool SDlgOptionTimerTask::DurationFieldValid(int value, bool hours) { return value >= 0 && value <= (hours ? 24 : 60); }

int64_t SDlgOptionTimerTask::WallClockSeconds(const SYSTEMTIME& st) {
    std::tm t = SystemTimeToTm(st);
    return int64_t(timegm(&t));
}

std::vector<std::wstring> SDlgOptionTimerTask::ConflictLines(CMgrRecTimer& mgr, const CTimerDate& date,
                                                             const std::list<CTimerDate>& sameName,
                                                             const std::list<CTimerDate>& overlaps) {
    std::wstring names, starts, times;
    for (const CTimerDate& d : sameName) names += L"【" + mgr.GetTask(d).m_name + L"】";
    for (const CTimerDate& d : overlaps) {
        CDataTimerRec rec = mgr.GetTask(d);
        times += L"[" + rec.m_name + L"]";
        if (SameWallClock(rec.m_date.m_start, date.m_start)) starts += L"[" + rec.m_name + L"]";
    }
    std::vector<std::wstring> lines;
    if (!names.empty()) lines.push_back(L"Task name conflicts with " + names + L".");
    if (!starts.empty()) lines.push_back(L"Start time conflicts with" + starts + L".");
    if (!times.empty()) lines.push_back(L"Recording time conflicts with" + times + L".");
    return lines;
}

int SDlgOptionTimerTask::ReadField(SWindow* edit) const {
    if (!edit) return 0;
    std::wstring text = edit->GetWindowText().c_str();
    int value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') break;
        value = value * 10 + (c - L'0');
        if (value > 1000000) break;
    }
    return value;
}

int64_t SDlgOptionTimerTask::GetDuration() const {
    return int64_t(ReadField(m_editHour)) * 3'600'000 + int64_t(ReadField(m_editMinute)) * 60'000 +
           int64_t(ReadField(m_editSecond)) * 1000;
}

void SDlgOptionTimerTask::WriteDuration(int total) {
    int parts[3] = {total / 3600, (total % 3600) / 60, total % 60};
    SWindow* edits[3] = {m_editHour, m_editMinute, m_editSecond};
    for (int i = 0; i < 3; ++i) {
        if (!edits[i]) continue;
        edits[i]->GetEventSet()->setMutedState(true);
        edits[i]->SetWindowText(Two(parts[i]));
        edits[i]->GetEventSet()->setMutedState(false);
    }
}

void SDlgOptionTimerTask::OnInitDialog() {
    m_editName = FindChildByName(L"edit_name_ovs");
    m_radioTiming = FindChildByName(L"radio_timing_ovs");
    m_radioEveryday = FindChildByName(L"radio_everyday_ovs");
    m_dtpStart = FindChildByName2<SDateTimePickerOVS>(L"dtp_start_ovs");
    m_editHour = FindChildByName(L"edit_duration_hour_ovs");
    m_editMinute = FindChildByName(L"edit_duration_minute_ovs");
    m_editSecond = FindChildByName(L"edit_duration_second_ovs");
    m_cbbMode = FindChildByName2<SComboBox>(L"cbb_mode_ovs");
    m_tabOpt = FindChildByName2<STabCtrl>(L"tab_opt_ovs");
    m_cbbMonitor = FindChildByName2<SComboBox>(L"cbb_monitor_ovs");
    m_txtCropArea = FindChildByName(L"txt_crop_area_ovs");
    m_cbbVoice = FindChildByName2<SComboBox>(L"cbb_voice_ovs");

    SYSTEMTIME now = GetNowLocalTime();
    if (m_dtpStart) m_dtpStart->SetTime(MsToLocalTime(LocalTimeToMs(now) + 3'600'000));
    if (m_cbbMode) {
        m_cbbMode->ResetContent();
        m_cbbMode->InsertItem(-1, Tr(L"全屏"), -1, 0);
        m_cbbMode->InsertItem(-1, Tr(L"自定义区域"), -1, 2);
        m_cbbMode->InsertItem(-1, Tr(L"录音"), -1, 6);
        m_cbbMode->SetCurSel(0);
    }
    if (m_cbbMonitor) {
        m_cbbMonitor->ResetContent();
        std::vector<MonitorInfoRec> monitors = EnumMonitorInfo();
        for (size_t i = 0; i < monitors.size(); ++i) {
            const SysRect& r = monitors[i].rcMonitor;
            wchar_t name[96];
            std::swprintf(name, 96, L"%ls %d (%dx%d)", Tr(L"显示器").c_str(), int(i + 1), int(r.right - r.left),
                          int(r.bottom - r.top));
            m_cbbMonitor->InsertItem(-1, name, -1, intptr_t(i));
        }
        m_cbbMonitor->SetCurSel(0);
    }
    if (m_cbbVoice) {
        m_cbbVoice->ResetContent();
        m_cbbVoice->InsertItem(-1, Tr(L"麦克风和系统声音"), -1, kAudioMic | kAudioSystem);
        m_cbbVoice->InsertItem(-1, Tr(L"仅麦克风"), -1, kAudioMic);
        m_cbbVoice->InsertItem(-1, Tr(L"仅系统声音"), -1, kAudioSystem);
        m_cbbVoice->InsertItem(-1, Tr(L"不录声音"), -1, 0);
        m_cbbVoice->SetCurSel(0);
    }
    if (m_editName) m_editName->SetWindowText(MakeTaskName(now));
    UpdateModePage();
    m_initialised = true;
}

void SDlgOptionTimerTask::UpdateModePage() {
    if (!m_cbbMode) return;
    if (m_cbbMode->GetCurSel() < 0) m_cbbMode->SetCurSel(0);
    int type = int(m_cbbMode->GetItemData(m_cbbMode->GetCurSel()));
    if (m_tabOpt) {
        if (type == kModeFullscreen) {
            m_tabOpt->SetCurSel(0);
            m_tabOpt->SetAttribute(L"size", L"-2,56");
        } else if (type == kModeCrop) {
            m_tabOpt->SetCurSel(1);
            m_tabOpt->SetAttribute(L"size", L"-2,52");
            wchar_t text[64];
            std::swprintf(text, 64, L"W:%d  H:%d", m_regionRect.Width(), m_regionRect.Height());
            if (m_txtCropArea) m_txtCropArea->SetWindowText(text);
        } else {
            m_tabOpt->SetCurSel(2);
            m_tabOpt->SetAttribute(L"size", L"-2,0");
        }
    }
    UpdateLayout();
}

void SDlgOptionTimerTask::OnDurationStep(int delta) {
    WriteDuration(StepDurationSeconds(ReadField(m_editHour), ReadField(m_editMinute), ReadField(m_editSecond), delta));
}

void SDlgOptionTimerTask::OnDurationEdited(SWindow* edit) {
    if (!m_initialised || !edit) return;
    if (DurationFieldValid(ReadField(edit), edit == m_editHour)) return;
    edit->GetEventSet()->setMutedState(true);
    edit->SetWindowText(L"01");
    edit->GetEventSet()->setMutedState(false);
}

void SDlgOptionTimerTask::OnRegion() {
    RegionChoice choice;
    if (Picker() && Picker()(m_hWnd, m_regionRect, choice) == 101) {
        m_regionMonitor = choice.monitor;
        m_regionMargins =
            CRect(choice.onMonitor.left, choice.onMonitor.top, choice.monitorRect.Width() - choice.onMonitor.right,
                  choice.monitorRect.Height() - choice.onMonitor.bottom);
        m_regionRect = choice.onScreen;
    }
    UpdateModePage();
}

void SDlgOptionTimerTask::Tip(const std::vector<std::wstring>& lines) {
    m_lastTip = lines;
    if (TipHandler()) {
        TipHandler()(m_hWnd, L"提示", lines);
        return;
    }
    SDlgTipChina tip(L"提示", L"确定", L"");
    for (const auto& line : lines) tip.AddLine(line);
    tip.DoModal(m_hWnd);
}

void SDlgOptionTimerTask::OnCreate() {
    CMgrRecTimer* mgr = m_adapter ? m_adapter->GetManager() : nullptr;
    SYSTEMTIME now = GetNowLocalTime();
    SYSTEMTIME start{};
    if (m_dtpStart) m_dtpStart->GetTime(start);
    start.wMilliseconds = 0;
    int64_t durationMs = GetDuration();
    int64_t startSec = WallClockSeconds(start);
    int64_t endSec = startSec + durationMs / 1000;
    SYSTEMTIME dayEnd = start;
    dayEnd.wHour = 23;
    dayEnd.wMinute = 59;
    dayEnd.wSecond = 59;
    bool daily = m_radioEveryday && m_radioEveryday->IsChecked();

    std::wstring name = m_editName ? std::wstring(m_editName->GetWindowText().c_str()) : std::wstring();
    if (name.empty()) {
        Tip({L"任务名字不能为空。"});
        if (m_editName) m_editName->SetFocus();
        return;
    }
    if (endSec == startSec) {
        Tip({L"录制时长不能为0！"});
        return;
    }
    if (!daily && startSec < WallClockSeconds(now)) {
        Tip({L"添加任务失败！", L"定时任务的开始时间必须大于当前系统时间。"});
        return;
    }
    if (!daily && endSec > WallClockSeconds(dayEnd)) {
        Tip({L"添加任务失败！", L"定时任务的任务时长不得超过当天日期。"});
        return;
    }
    if (!mgr) return;

    CTimerDate date;
    date.m_repeatKind = daily ? CTimerDate::kDaily : CTimerDate::kOnce;
    date.m_start = start;
    date.m_duration = durationMs;

    CDataTimerRec rec;
    rec.m_date = date;
    rec.m_name = name;
    int sel = m_cbbMode ? m_cbbMode->GetCurSel() : -1;
    rec.m_modeType = sel >= 0 ? int(m_cbbMode->GetItemData(sel)) : 0;
    rec.m_modeName = sel >= 0 ? std::wstring(m_cbbMode->GetLBText(sel).c_str()) : std::wstring();
    auto* memo = static_cast<CMemoTask*>(CMemoFactory::Instance()->Create(kMemoTask, nullptr, nullptr));
    int audio = m_cbbVoice && m_cbbVoice->GetCurSel() >= 0 ? int(m_cbbVoice->GetItemData(m_cbbVoice->GetCurSel())) : 0;
    if (audio & kAudioMic) {
        auto* mic = static_cast<CMemoAdev*>(CMemoFactory::Instance()->Create(kMemoAdev, nullptr, nullptr));
        mic->m_isIn = true;
        memo->AddRecord(mic);
    }
    if (audio & kAudioSystem) {
        auto* sys = static_cast<CMemoAdev*>(CMemoFactory::Instance()->Create(kMemoAdev, nullptr, nullptr));
        sys->m_isIn = false;
        memo->AddRecord(sys);
    }
    if (rec.m_modeType == kModeFullscreen || rec.m_modeType == kModeCrop) {
        auto* mon = static_cast<CMemoMonitor*>(CMemoFactory::Instance()->Create(kMemoMonitor, nullptr, nullptr));
        if (rec.m_modeType == kModeFullscreen) {
            int m = m_cbbMonitor && m_cbbMonitor->GetCurSel() >= 0
                        ? int(m_cbbMonitor->GetItemData(m_cbbMonitor->GetCurSel()))
                        : 0;
            mon->m_index = m;
        } else {
            mon->m_index = m_regionMonitor;
            mon->m_geometry.crop.left = m_regionMargins.left;
            mon->m_geometry.crop.top = m_regionMargins.top;
            mon->m_geometry.crop.right = m_regionMargins.right;
            mon->m_geometry.crop.bottom = m_regionMargins.bottom;
        }
        memo->AddRecord(mon);
    }
    rec.m_builder = CModeBuilderFactory::Instance()->Create(rec.m_modeType);
    if (rec.m_builder) {
        rec.m_builder->SetMemo(memo);
    } else {
        IMemoRec* drop = memo;
        CMemoFactory::Instance()->Release(&drop);
    }

    std::list<CTimerDate> sameName, overlaps;
    if (mgr->CheckConflicts(date, rec, sameName, overlaps)) {
        rec.ReleaseBuilder();
        Tip(ConflictLines(*mgr, date, sameName, overlaps));
        return;
    }
    if (!mgr->AddTask(date, rec, mgr->GetTimerRecall())) {
        // Refused although no stored task collides: the start has passed
        // meanwhile, or a recording still runs into the window.
        rec.ReleaseBuilder();
        bool passed = date.CompareSystemTime(GetNowLocalTime()) != 2;
        Tip({L"添加任务失败！",
             passed ? L"定时任务的开始时间必须大于当前系统时间。" : L"当前有任务正在执行，导致该任务启动失败。"});
        return;
    }
    if (m_adapter) {
        m_adapter->notifyDataSetChanged();
        m_adapter->notifyDataSetInvalidated();
    }
    if (m_editName) m_editName->SetWindowText(MakeTaskName(GetNowLocalTime()));
    EndDialog(kAdded);
}

void SDlgOptionTimerTask::OnCancel() { EndDialog(kCancelled); }

int SDlgOptionTimerTask::CloseDialog() {
    EndDialog(kCancelled);
    return kCancelled;
}

BOOL SDlgOptionTimerTask::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                               DWORD msgMapID) {
    if (uMsg == WM_INITDIALOG) {
        SDlgBase::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID);
        OnInitDialog();
        lResult = 0;
        return TRUE;
    }
    if (uMsg == WM_CLOSE) {
        // Only the buttons and the modal stack close this dialog.
        lResult = 0;
        return TRUE;
    }
    return SDlgBase::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID);
}

BOOL SDlgOptionTimerTask::OnEvent(EventArgs* e) {
    const SStringW& name = e->nameFrom;
    if (e->GetID() == EVT_CMD) {
        if (name == L"btn_close" || name == L"btn_no_ovs") {
            OnCancel();
            return TRUE;
        }
        if (name == L"btn_ok_ovs") {
            OnCreate();
            return TRUE;
        }
        if (name == L"btn_selCrop_ovs") {
            OnRegion();
            return TRUE;
        }
        if (name == L"btn_duration_up_ovs" || name == L"btn_duration_down_ovs") {
            OnDurationStep(name == L"btn_duration_up_ovs" ? 1 : -1);
            return TRUE;
        }
    }
    if (e->GetID() == EVT_CB_SELCHANGE && name == L"cbb_mode_ovs" && m_initialised) {
        UpdateModePage();
        return TRUE;
    }
    if (e->GetID() == EVT_RE_NOTIFY && static_cast<EventRENotify*>(e)->iNotify == EN_CHANGE &&
        (name == L"edit_duration_hour_ovs" || name == L"edit_duration_minute_ovs" ||
         name == L"edit_duration_second_ovs")) {
        OnDurationEdited(e->Sender());
        return TRUE;
    }
    return SDlgBase::OnEvent(e);
}

}  // namespace ombrilo::scheduler
