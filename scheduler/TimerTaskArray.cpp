#include "scheduler/TimerTaskArray.h"

namespace ombrilo::scheduler {

CTimerTaskArray::CTimerTaskArray(TimerClock clock) : m_clock(std::move(clock)) {}

TimerTaskPtr CTimerTaskArray::Find(const CTimerDate& date) {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_pending.find(date);
    if (it != m_pending.end()) return it->second;
    it = m_running.find(date);
    return it != m_running.end() ? it->second : nullptr;
}

bool CTimerTaskArray::Add(CTimerDate& date, TimerTaskPtr task) {
    if (!task) return false;
    std::lock_guard<std::mutex> g(m_lock);
    if (date.m_repeatKind != CTimerDate::kOnce) date.ClampStartToNow(Now());
    if (m_pending.count(date)) return false;
    for (const auto& [running, t] : m_running) {
        if (running.Compare(date) != -2) return false;
    }
    task->SetDate(date);
    m_pending.emplace(date, std::move(task));
    return true;
}

void CTimerTaskArray::StopAndJoin(const TimerTaskPtr& task) {
    if (!task->IsStopped()) task->Stop();
    task->JoinThread();
}

bool CTimerTaskArray::Remove(const CTimerDate& date) {
    TimerTaskPtr running;
    bool erased = false;
    {
        std::lock_guard<std::mutex> g(m_lock);
        erased = m_pending.erase(date) > 0;
        auto it = m_running.find(date);
        if (it != m_running.end()) running = it->second;
    }
    if (erased || !running) return erased;
    StopAndJoin(running);
    return true;
}

bool CTimerTaskArray::Clear() {
    std::vector<TimerTaskPtr> running;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_pending.clear();
        for (const auto& [d, t] : m_running) running.push_back(t);
    }
    for (const auto& t : running) StopAndJoin(t);
    return true;
}

int CTimerTaskArray::GetCount() {
    std::lock_guard<std::mutex> g(m_lock);
    return int(m_pending.size() + m_running.size());
}

void CTimerTaskArray::SetCallback(RescheduleObserver observer) {
    std::lock_guard<std::mutex> g(m_lock);
    m_observer = std::move(observer);
}

bool CTimerTaskArray::EraseEmpty(const CTimerDate& date) {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_pending.find(date);
    if (it != m_pending.end() && it->first.m_repeatKind == CTimerDate::kOnce) m_pending.erase(it);
    m_running.erase(date);
    return true;
}

void CTimerTaskArray::SyncTaskTimes() {
    std::lock_guard<std::mutex> g(m_lock);
    for (const auto& [date, task] : m_pending) task->SetStart(date.m_start);
}

int CTimerTaskArray::GetPendingCount() {
    std::lock_guard<std::mutex> g(m_lock);
    return int(m_pending.size());
}

int CTimerTaskArray::GetRunningCount() {
    std::lock_guard<std::mutex> g(m_lock);
    return int(m_running.size());
}

bool CTimerTaskArray::IsPending(const CTimerDate& date) {
    std::lock_guard<std::mutex> g(m_lock);
    return m_pending.count(date) > 0;
}

bool CTimerTaskArray::IsRunningDate(const CTimerDate& date) {
    std::lock_guard<std::mutex> g(m_lock);
    return m_running.count(date) > 0;
}

std::vector<CTimerDate> CTimerTaskArray::GetPendingDates() {
    std::lock_guard<std::mutex> g(m_lock);
    std::vector<CTimerDate> out;
    for (const auto& [d, t] : m_pending) out.push_back(d);
    return out;
}

}  // namespace ombrilo::scheduler
