#pragma once
// One task of the schedule. The schedule owns it through shared pointers and
// runs it on a thread of its own when its window begins; the work itself
// (a recording) is the task's business.
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "scheduler/TimerDate.h"

namespace ombrilo::scheduler {

class ITimerTask {
public:
    ITimerTask() = default;
    // A task's thread is never destroyed while joinable: it is joined, or
    // detached when the task dies on its own thread (the last owner was it).
    virtual ~ITimerTask();
    ITimerTask(const ITimerTask&) = delete;
    ITimerTask& operator=(const ITimerTask&) = delete;

    // Does the work; returns only when it is over.
    virtual bool Run() = 0;
    // Asks the running work to end.
    virtual bool Stop() = 0;

    bool Start();
    bool Cancel();
    bool IsStopped() const { return m_stopped.load(); }
    // Joins a previous thread of this task (a repeating task gets a new one
    // per run) before taking the new one.
    void SetThread(std::unique_ptr<std::thread> thread);
    void JoinThread();

    CTimerDate GetDate() const;
    void SetDate(const CTimerDate& date);
    void SetStart(const SYSTEMTIME& start);

private:
    mutable std::mutex m_lock;
    std::mutex m_joinLock;  // one joiner at a time
    std::unique_ptr<std::thread> m_thread;
    CTimerDate m_date;
    std::atomic<bool> m_stopped{false};
};

using TimerTaskPtr = std::shared_ptr<ITimerTask>;

}  // namespace ombrilo::scheduler
