#include "scheduler/TimerTaskMgr.h"

#include <chrono>

namespace ombrilo::scheduler {

CTimerTaskMgr::CTimerTaskMgr(TimerClock clock, int64_t intervalMs)
    : CTimerTaskArray(std::move(clock)), m_interval(intervalMs > 0 ? intervalMs : kDefaultInterval) {
    Start();
}

CTimerTaskMgr::~CTimerTaskMgr() {
    std::unique_ptr<std::thread> thread;
    {
        std::lock_guard<std::mutex> g(m_controlLock);
        thread = std::move(m_thread);
    }
    if (thread) {
        StopLoop();
        if (thread->joinable()) thread->join();
    }
    // Tasks launched by hand (tests) without a loop are still stopped here.
    Clear();
    std::unique_lock<std::mutex> g(m_runsLock);
    m_runsDone.wait(g, [this] { return m_activeRuns == 0; });
}

void CTimerTaskMgr::SetCallback(CompletionCallback callback) {
    std::lock_guard<std::mutex> g(m_callbackLock);
    m_callback = std::move(callback);
}

bool CTimerTaskMgr::IsRunning() {
    std::lock_guard<std::mutex> g(m_controlLock);
    return m_loopRunning;
}

int64_t CTimerTaskMgr::GetInterval() {
    std::lock_guard<std::mutex> g(m_controlLock);
    return m_interval;
}

bool CTimerTaskMgr::Start() {
    std::lock_guard<std::mutex> g(m_controlLock);
    if (m_loopRunning && !m_thread) m_thread = std::make_unique<std::thread>([this] { Run(); });
    return m_thread != nullptr;
}

void CTimerTaskMgr::StopLoop() {
    {
        std::lock_guard<std::mutex> g(m_controlLock);
        m_loopRunning = false;
    }
    m_wake.notify_all();
}

void CTimerTaskMgr::Run() {
    for (;;) {
        {
            std::unique_lock<std::mutex> g(m_controlLock);
            m_wake.wait_for(g, std::chrono::milliseconds(m_interval), [this] { return !m_loopRunning; });
            if (!m_loopRunning) break;
        }
        Tick();
    }
    Clear();
}

void CTimerTaskMgr::Tick() {
    LaunchDue(CollectDue());
    StopOverdue();
}

std::vector<TimerTaskPtr> CTimerTaskMgr::CollectDue() {
    std::vector<TimerTaskPtr> due;
    if (GetCount() == 0) return due;
    SYSTEMTIME now = Now();
    std::vector<CTimerDate> dates;
    {
        std::lock_guard<std::mutex> g(m_lock);
        for (const auto& [date, task] : m_pending) {
            int rel = date.CompareSystemTime(now);
            if (rel == 2) break;  // later keys start later still
            if (m_running.count(date)) continue;
            m_running.emplace(date, task);
            due.push_back(task);
            dates.push_back(date);
        }
    }
    for (const CTimerDate& date : dates) {
        if (date.m_repeatKind != CTimerDate::kOnce)
            Reschedule(date);
        else
            Remove(date);
    }
    return due;
}

bool CTimerTaskMgr::Reschedule(const CTimerDate& date) {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_pending.find(date);
    if (it == m_pending.end()) return false;
    TimerTaskPtr task = it->second;
    CTimerDate old = it->first;
    CTimerDate next = old;
    SYSTEMTIME now = Now();
    m_pending.erase(it);
    int32_t step = next.GetRepeatStep(now);
    if (step <= 0) return false;  // no next occurrence: the task runs once more and is gone
    do {
        next.AddDays(step);
    } while (m_pending.count(next));
    if (m_observer) m_observer(old, next);
    m_pending.emplace(next, task);
    return true;
}

void CTimerTaskMgr::LaunchDue(const std::vector<TimerTaskPtr>& due) {
    for (const TimerTaskPtr& task : due) {
        CTimerDate date = task->GetDate();
        // The running key is the window the task was due under.
        {
            std::lock_guard<std::mutex> g(m_lock);
            for (const auto& [d, t] : m_running) {
                if (t == task) date = d;
            }
        }
        {
            std::lock_guard<std::mutex> g(m_runsLock);
            ++m_activeRuns;
        }
        task->SetThread(std::make_unique<std::thread>([this, date, task] { RunTask(date, task); }));
    }
}

void CTimerTaskMgr::RunTask(CTimerDate date, TimerTaskPtr task) {
    task->Start();
    EraseEmpty(date);
    SyncTaskTimes();
    {
        std::lock_guard<std::mutex> g(m_callbackLock);
        if (m_callback) m_callback(date, nullptr);
    }
    std::lock_guard<std::mutex> g(m_runsLock);
    --m_activeRuns;
    m_runsDone.notify_all();
}

void CTimerTaskMgr::StopOverdue() {
    std::list<TimerTaskPtr> running;
    std::vector<CTimerDate> dates;
    {
        std::lock_guard<std::mutex> g(m_lock);
        for (const auto& [d, t] : m_running) {
            running.push_back(t);
            dates.push_back(d);
        }
    }
    if (running.empty()) return;
    int64_t now = LocalTimeToMs(Now());
    size_t i = 0;
    for (const TimerTaskPtr& task : running) {
        const CTimerDate& date = dates[i++];
        if (task->IsStopped()) continue;
        if (now - date.GetStartMs() >= date.m_duration) task->Cancel();
    }
}

bool CTimerTaskMgr::GetRunning(std::list<TimerTaskPtr>& out) {
    out.clear();
    std::lock_guard<std::mutex> g(m_lock);
    for (const auto& [d, t] : m_running) out.push_back(t);
    return !out.empty();
}

CTimerDate CTimerTaskMgr::GetFirstRunningDate() {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_running.empty()) return CTimerDate{};
    return m_running.begin()->first;
}

}  // namespace ombrilo::scheduler
