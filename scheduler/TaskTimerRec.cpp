#include "scheduler/TaskTimerRec.h"

#include <chrono>

#include "common/Log.h"
#include "platform/mainthread/MainThread.h"

namespace ombrilo::scheduler {

CTaskTimerRec::CTaskTimerRec(const CDataTimerRec& rec, CCappedSemaphore* endSignal, ITimerRecordRoad* road,
                             std::shared_ptr<CTimerRunAbort> abort)
    : m_record(rec), m_endSignal(endSignal), m_road(road), m_abort(std::move(abort)) {}

CTaskTimerRec::~CTaskTimerRec() = default;

bool CTaskTimerRec::RunOnUi(std::function<void()> fn) {
    if (Aborted()) return false;
    if (ombrilo::mainthread::IsMainThread()) {
        fn();
        return true;
    }
    struct Done {
        std::mutex lock;
        std::condition_variable cv;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    auto abort = m_abort;
    m_handOver.AddTask(
        [done, abort, fn](int, int, int) {
            // After shut-down began the task may be gone: run nothing.
            if (!(abort && abort->aborted.load())) fn();
            {
                std::lock_guard<std::mutex> g(done->lock);
                done->done = true;
            }
            done->cv.notify_all();
            return 0;
        },
        0, 0, 0, false);
    std::unique_lock<std::mutex> g(done->lock);
    while (!done->done) {
        if (Aborted()) return false;
        done->cv.wait_for(g, std::chrono::milliseconds(50));
    }
    return true;
}

bool CTaskTimerRec::Run() {
    // A release left over from an earlier run must not end this one at once.
    if (m_endSignal) m_endSignal->TryAcquire();
    if (!RunOnUi([this] { StartOnUiThread(); })) return false;
    if (!m_endSignal) return false;
    // Wait for the recording's end; give up a while after the window's end
    // (a recording that never ends must not hold the thread forever).
    CTimerDate date = GetDate();
    int64_t left = date.GetEndMs() - LocalTimeToMs(GetNowLocalTime());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds((left > 0 ? left : 0) + kEndGraceMs);
    while (!m_endSignal->TryAcquireFor(std::chrono::milliseconds(100))) {
        if (Aborted()) return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            LogFormat(LogLevel::Warning, "scheduler", "scheduled recording did not end; the task is finished");
            RunOnUi([this] {
                if (m_road) m_road->FinishCurrentTask();
            });
            return false;
        }
    }
    return false;
}

bool CTaskTimerRec::Stop() {
    RunOnUi([this] { StopOnUiThread(); });
    return false;
}

void CTaskTimerRec::StartOnUiThread() {
    CTimerDate date = GetDate();
    if (!m_road) {
        if (m_endSignal) m_endSignal->Release();
        return;
    }
    m_road->SetCurrentTask(date);
    if (m_road->IsRecording()) {
        m_road->FinishCurrentTask();
        m_road->LogFailure(kTimerFailBusy, date, m_record);
        return;
    }
    // A run whose recording does not start releases its wait at once.
    if (!m_road->StartTaskRecord(m_record)) {
        m_road->FinishCurrentTask();
        m_road->LogFailure(kTimerFailNotStarted, date, m_record);
    }
}

void CTaskTimerRec::StopOnUiThread() {
    if (m_road) m_road->StopTaskRecord();
}

}  // namespace ombrilo::scheduler
