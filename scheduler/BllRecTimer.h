#pragma once
// The program's scheduled-recording manager: the manager with the task-list
// adapter and a hand-over to the UI thread, wired to the recording
// controller's timer receiver. It is the road a scheduled run takes: it
// switches to the task's mode and starts and stops the recording.
#include <memory>
#include <mutex>
#include <string>

#include "common/MgrMainThreadTask.h"
#include "modes/OutRecallOfNormal.h"
#include "scheduler/AdpaterTimerTask.h"
#include "scheduler/MgrRecTimer.h"

class CRecordCtrl;

namespace ombrilo::scheduler {

class CBllRecTimer : public CMgrRecTimer, public ITimerRecordRoad, public ITimerTaskSink {
public:
    explicit CBllRecTimer(TimerClock clock = {}, int64_t intervalMs = CTimerTaskMgr::kDefaultInterval,
                          const std::wstring& logPath = {});
    ~CBllRecTimer() override;

    // Takes the controller and its timer receiver and loads the task file
    // (the data folder's "timer-queue-job.xml" for an empty path). UI thread.
    int Attach(CRecordCtrl* ctrl, COutRecallOfTimer* recall, const std::wstring& taskPath = {});
    // Shut-down on the UI thread: a scheduled recording still running is
    // stopped here, every task's wait ends, and the timer receiver lets go of
    // this object; the schedule then ends without the UI thread. Repeatable.
    void Shutdown();

    CAdpaterTimerTask* GetAdapter() { return m_adapter; }
    COutRecallOfTimer* GetRecall() { return m_recall; }
    CRecordCtrl* GetRecordCtrl() { return m_ctrl; }

    // The timer receiver's sink (on the output's event threads).
    void SetTaskRunning() override;
    void FinishTask() override;
    void RefreshListAsync() override;
    using CMgrRecTimer::FinishTask;

    // The recording road (UI thread).
    bool IsRecording() override;
    void SetCurrentTask(const CTimerDate& date) override;
    void FinishCurrentTask() override;
    int LogFailure(int code, const CTimerDate& date, const CDataTimerRec& rec) override;
    bool StartTaskRecord(CDataTimerRec& rec) override;
    void StopTaskRecord() override;

private:
    CRecordCtrl* m_ctrl = nullptr;
    COutRecallOfTimer* m_recall = nullptr;
    CAdpaterTimerTask* m_adapter = nullptr;
    std::unique_ptr<CMgrMainThreadTask> m_uiTask;
    std::mutex m_currentLock;
    CTimerDate m_current;
    bool m_shutDown = false;
};

// The program's one manager: InstallScheduler has the recording controller
// create and attach it when it loads its modes; ShutdownScheduler (UI
// thread, before the controller goes) ends and frees it.
void InstallScheduler();
void ShutdownScheduler();
CBllRecTimer* GetTimerManager();

// What the recording-task options' task page needs of the one manager (the
// shell hands these to the dialogs): the list's adapter, the task dialog run
// modally over an owner, and the failure log's text of this run. Without a
// manager: no adapter, no dialog, no text.
SOUI::SMcAdapterBaseEx* GetTimerTaskAdapter();
void RunTimerTaskDialog(SOUI::HWND owner);
std::wstring GetTimerLogLastText();

}  // namespace ombrilo::scheduler
