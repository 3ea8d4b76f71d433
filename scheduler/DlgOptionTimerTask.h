#pragma once
// The dialog in which the user creates a scheduled recording: name, once or
// every day, start, duration, mode (full screen on a monitor, a region, or
// audio only) and audio. Create validates, checks the stored tasks for
// conflicts and adds the task, or says why not and stays open.
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "scheduler/DataTimerRec.h"
#include "uikit/SDlgBase.h"

namespace SOUI {
class SComboBox;
class SDateTimePickerOVS;
class STabCtrl;
}  // namespace SOUI

namespace ombrilo::scheduler {

class CAdpaterTimerTask;
class CMgrRecTimer;

class SDlgOptionTimerTask : public SOUI::SDlgBase {
public:
    // Results of DoModal.
    enum : int { kAdded = 1, kCancelled = 8 };

    // The region picker (the region options live a layer above): given the
    // current region on screen, answers 101 with the monitor index, the
    // monitor's rectangle and the region on that monitor and on screen.
    struct RegionChoice {
        int monitor = 0;
        SOUI::CRect monitorRect, onMonitor, onScreen;
    };
    using RegionPicker = std::function<int(SOUI::HWND owner, const SOUI::CRect& current, RegionChoice& out)>;
    static void SetRegionPicker(RegionPicker picker);
    // Shows a tip (title, lines) over the dialog; the program's tip dialog
    // unless a test puts its own in.
    using TipFn =
        std::function<void(SOUI::HWND owner, const std::wstring& title, const std::vector<std::wstring>& lines)>;
    static void SetTipHandler(TipFn tip);

    explicit SDlgOptionTimerTask(CAdpaterTimerTask* adapter);

    SOUI::BOOL ProcessWindowMessage(SOUI::HWND hWnd, SOUI::UINT uMsg, SOUI::WPARAM wParam, SOUI::LPARAM lParam,
                                    SOUI::LRESULT& lResult, SOUI::DWORD msgMapID = 0) override;
    SOUI::BOOL OnEvent(SOUI::EventArgs* e) override;
    int CloseDialog() override;

    int64_t GetDuration() const;
    // The default task name for a local time: "Task-yyyymmdd-hhmmss".
    static std::wstring MakeTaskName(const SYSTEMTIME& now);
    // Total seconds plus delta, kept within 0 .. 24 hours.
    static int StepDurationSeconds(int hours, int minutes, int seconds, int delta);
    // The limit of a duration field (24 for hours, else 60), both ends allowed.
    static bool DurationFieldValid(int value, bool hours);
    // Wall-clock arithmetic of local dates, without summer time, so a task's
    // length does not change across a clock change.
    static int64_t WallClockSeconds(const SYSTEMTIME& st);
    // The conflict lines in the order name, start, time (empty ones left out).
    static std::vector<std::wstring> ConflictLines(CMgrRecTimer& mgr, const CTimerDate& date,
                                                   const std::list<CTimerDate>& sameName,
                                                   const std::list<CTimerDate>& overlaps);

    // The steps of the buttons, for tests as for the handlers.
    void OnCreate();
    void OnCancel();
    void OnDurationStep(int delta);
    void OnDurationEdited(SOUI::SWindow* edit);
    void OnRegion();
    void UpdateModePage();

    const std::vector<std::wstring>& GetLastTip() const { return m_lastTip; }

protected:
    void OnInitDialog();
    std::wstring Tr(const wchar_t* text) const;
    void Tip(const std::vector<std::wstring>& lines);
    int ReadField(SOUI::SWindow* edit) const;
    void WriteDuration(int totalSeconds);

    CAdpaterTimerTask* m_adapter = nullptr;
    bool m_initialised = false;
    int m_regionMonitor = 0;
    SOUI::CRect m_regionMargins;  // left, top, right, bottom margins inside the monitor
    SOUI::CRect m_regionRect;     // on screen
    std::vector<std::wstring> m_lastTip;

    SOUI::SWindow* m_editName = nullptr;
    SOUI::SWindow* m_radioTiming = nullptr;
    SOUI::SWindow* m_radioEveryday = nullptr;
    SOUI::SDateTimePickerOVS* m_dtpStart = nullptr;
    SOUI::SWindow* m_editHour = nullptr;
    SOUI::SWindow* m_editMinute = nullptr;
    SOUI::SWindow* m_editSecond = nullptr;
    SOUI::SComboBox* m_cbbMode = nullptr;
    SOUI::STabCtrl* m_tabOpt = nullptr;
    SOUI::SComboBox* m_cbbMonitor = nullptr;
    SOUI::SWindow* m_txtCropArea = nullptr;
    SOUI::SComboBox* m_cbbVoice = nullptr;
};

}  // namespace ombrilo::scheduler
