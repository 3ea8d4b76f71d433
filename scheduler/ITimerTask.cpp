#include "scheduler/ITimerTask.h"

namespace ombrilo::scheduler {

namespace {
void JoinOrDetach(std::unique_ptr<std::thread>& thread) {
    if (!thread || !thread->joinable()) return;
    if (thread->get_id() == std::this_thread::get_id())
        thread->detach();
    else
        thread->join();
}
}  // namespace

ITimerTask::~ITimerTask() { JoinOrDetach(m_thread); }

bool ITimerTask::Start() {
    m_stopped.store(false);
    return Run();
}

bool ITimerTask::Cancel() {
    m_stopped.store(true);
    return Stop();
}

void ITimerTask::SetThread(std::unique_ptr<std::thread> thread) {
    std::lock_guard<std::mutex> join(m_joinLock);
    std::unique_ptr<std::thread> old;
    {
        std::lock_guard<std::mutex> g(m_lock);
        old = std::move(m_thread);
        m_thread = std::move(thread);
    }
    JoinOrDetach(old);
}

void ITimerTask::JoinThread() {
    std::lock_guard<std::mutex> join(m_joinLock);
    std::thread* thread = nullptr;
    {
        std::lock_guard<std::mutex> g(m_lock);
        thread = m_thread.get();
    }
    if (thread && thread->joinable() && thread->get_id() != std::this_thread::get_id()) thread->join();
}

CTimerDate ITimerTask::GetDate() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_date;
}

void ITimerTask::SetDate(const CTimerDate& date) {
    std::lock_guard<std::mutex> g(m_lock);
    m_date = date;
}

void ITimerTask::SetStart(const SYSTEMTIME& start) {
    std::lock_guard<std::mutex> g(m_lock);
    m_date.m_start = start;
}

}  // namespace ombrilo::scheduler
