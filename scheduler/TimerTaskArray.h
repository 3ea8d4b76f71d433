#pragma once
// The tables of the schedule: tasks waiting for their window (pending) and
// tasks whose window has begun (running). Both maps use the window ordering,
// so neither can hold two windows that overlap or touch.
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "scheduler/ITimerTask.h"

namespace ombrilo::scheduler {

// The local time now; tests put a clock of their own in.
using TimerClock = std::function<SYSTEMTIME()>;

class CTimerTaskArray {
public:
    using RescheduleObserver = std::function<void(const CTimerDate& oldDate, const CTimerDate& newDate)>;

    explicit CTimerTaskArray(TimerClock clock = {});
    virtual ~CTimerTaskArray() = default;
    CTimerTaskArray(const CTimerTaskArray&) = delete;
    CTimerTaskArray& operator=(const CTimerTaskArray&) = delete;

    // The pending task equivalent to the window, else the running one.
    virtual TimerTaskPtr Find(const CTimerDate& date);
    // Repeating windows that began in the past are moved to now (in date).
    // Refused when the window collides with a pending one or does not start
    // after every running one; a refused task is not taken.
    virtual bool Add(CTimerDate& date, TimerTaskPtr task);
    // Erases the pending entry; a running task is stopped and joined instead
    // (its own thread erases its running entry).
    virtual bool Remove(const CTimerDate& date);
    // Empties pending, stops and joins every running task.
    virtual bool Clear();
    virtual int GetCount();
    virtual void SetCallback(RescheduleObserver observer);
    // Erases the equivalent running entry, and the pending one when it is a
    // once window.
    virtual bool EraseEmpty(const CTimerDate& date);
    // Gives every pending task the start of its key.
    virtual void SyncTaskTimes();

    int GetPendingCount();
    int GetRunningCount();
    bool IsPending(const CTimerDate& date);
    bool IsRunningDate(const CTimerDate& date);
    // The pending keys in order (for the list and for tests).
    std::vector<CTimerDate> GetPendingDates();

    SYSTEMTIME Now() const { return m_clock ? m_clock() : GetNowLocalTime(); }

protected:
    static void StopAndJoin(const TimerTaskPtr& task);

    TimerClock m_clock;
    RescheduleObserver m_observer;
    std::mutex m_lock;
    std::map<CTimerDate, TimerTaskPtr> m_pending;
    std::map<CTimerDate, TimerTaskPtr> m_running;
};

}  // namespace ombrilo::scheduler
