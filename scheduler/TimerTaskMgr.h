#pragma once
// The schedule with its scheduler thread: every poll interval it starts the
// tasks whose window has come, each on a thread of its own, moves repeating
// tasks to their next occurrence and asks tasks whose window is over to stop.
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "scheduler/TimerTaskArray.h"

namespace ombrilo::scheduler {

class CTimerTaskMgr : public CTimerTaskArray {
public:
    using CompletionCallback = std::function<void(const CTimerDate&, void*)>;
    static constexpr int64_t kDefaultInterval = 250;

    // Starts the scheduler thread.
    explicit CTimerTaskMgr(TimerClock clock = {}, int64_t intervalMs = kDefaultInterval);
    // Ends the loop (without waiting out the current sleep), which stops and
    // joins every running task.
    ~CTimerTaskMgr() override;

    void SetCallback(CompletionCallback callback);
    using CTimerTaskArray::SetCallback;
    bool IsRunning();
    int64_t GetInterval();
    bool Start();
    void StopLoop();
    bool GetRunning(std::list<TimerTaskPtr>& out);
    CTimerDate GetFirstRunningDate();

    // One pass of the loop; the thread calls it, tests drive it by hand.
    void Tick();
    std::vector<TimerTaskPtr> CollectDue();
    void LaunchDue(const std::vector<TimerTaskPtr>& due);
    void StopOverdue();
    bool Reschedule(const CTimerDate& date);

private:
    void Run();
    void RunTask(CTimerDate date, TimerTaskPtr task);

    std::mutex m_controlLock;
    std::condition_variable m_wake;
    bool m_loopRunning = true;
    int64_t m_interval = kDefaultInterval;
    std::unique_ptr<std::thread> m_thread;

    std::mutex m_callbackLock;
    CompletionCallback m_callback;

    // Task threads still inside RunTask; the destructor waits for them,
    // since they call back into this object after their task has left the
    // running table.
    std::mutex m_runsLock;
    std::condition_variable m_runsDone;
    int m_activeRuns = 0;
};

}  // namespace ombrilo::scheduler
