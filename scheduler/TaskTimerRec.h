#pragma once
// The run of one scheduled recording. Its thread has the UI thread start the
// recording and then waits for the end signal of the timer receiver; a stop
// request has the UI thread stop the recording. The thread only waits.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "common/CappedSemaphore.h"
#include "common/MgrMainThreadTask.h"
#include "scheduler/DataTimerRec.h"
#include "scheduler/ITimerRecordRoad.h"
#include "scheduler/ITimerTask.h"

namespace ombrilo::scheduler {

// Shared by the manager and its tasks: set at shut-down, it ends every wait
// of a task at once, and later hand-overs do nothing.
struct CTimerRunAbort {
    std::atomic<bool> aborted{false};
};

class CTaskTimerRec : public ITimerTask {
public:
    static constexpr const wchar_t* kModeName = L"Task Scheduler";
    // How long after its window's end a run still waits for the recording's
    // end before it gives up (a stop that never completes).
    static constexpr int64_t kEndGraceMs = 60'000;

    CTaskTimerRec(const CDataTimerRec& rec, CCappedSemaphore* endSignal = nullptr, ITimerRecordRoad* road = nullptr,
                  std::shared_ptr<CTimerRunAbort> abort = nullptr);
    ~CTaskTimerRec() override;

    // Task thread: start step on the UI thread, then the wait for the end
    // signal. False.
    bool Run() override;
    // Stop step on the UI thread. False.
    bool Stop() override;

    void StartOnUiThread();
    void StopOnUiThread();

    void SetEndSignal(CCappedSemaphore* endSignal) { m_endSignal = endSignal; }
    const CDataTimerRec& GetRecord() const { return m_record; }

private:
    // Runs fn on the UI thread and waits for it, unless shut-down aborts the
    // wait; on the UI thread itself it runs at once.
    bool RunOnUi(std::function<void()> fn);
    bool Aborted() const { return m_abort && m_abort->aborted.load(); }

    CDataTimerRec m_record;
    CCappedSemaphore* m_endSignal = nullptr;
    ITimerRecordRoad* m_road = nullptr;
    std::shared_ptr<CTimerRunAbort> m_abort;
    CMgrMainThreadTask m_handOver;
};

}  // namespace ombrilo::scheduler
