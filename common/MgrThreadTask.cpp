#include "common/MgrThreadTask.h"

#include "common/WndMessagePort.h"

#include <sstream>

// ---- ITask -----------------------------------------------------------------

void ITask::Suspend() {
    if (!HasThread()) return;
    std::lock_guard<std::mutex> lk(m_suspendLock);
    m_suspended = true;
}

bool ITask::Resume() {
    {
        std::lock_guard<std::mutex> lk(m_suspendLock);
        m_suspended = false;
    }
    m_suspendCv.notify_all();
    return true;
}

bool ITask::IsSuspended() const {
    std::lock_guard<std::mutex> lk(m_suspendLock);
    return m_suspended;
}

void ITask::WaitWhileSuspended() {
    std::unique_lock<std::mutex> lk(m_suspendLock);
    m_suspendCv.wait(lk, [this] { return !m_suspended; });
}

int ITask::RunOnThisThread() {
    {
        std::lock_guard<std::mutex> lk(m_suspendLock);
        m_threadId = std::this_thread::get_id();
    }
    m_hasThread = true;
    return Run();
}

std::thread::id ITask::ThreadId() const {
    std::lock_guard<std::mutex> lk(m_suspendLock);
    return m_threadId;
}

// ---- CThreadCounter --------------------------------------------------------

void CThreadCounter::SetMax(int n) {
    std::lock_guard<std::mutex> lk(m_lock);
    m_limit = n;
}
bool CThreadCounter::IsFull() {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_running >= m_limit;
}
bool CThreadCounter::IsOver() {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_running > m_limit;
}
int CThreadCounter::GetRunning() {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_running;
}
int CThreadCounter::GetThreads() {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_threads;
}
int CThreadCounter::GetSuspended() {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_threads - m_running;
}
bool CThreadCounter::HasRunning() {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_running > 0;
}
void CThreadCounter::EnterThread() {
    std::lock_guard<std::mutex> lk(m_lock);
    ++m_threads;
    ++m_running;
}
bool CThreadCounter::TryEnterThread() {
    std::lock_guard<std::mutex> lk(m_lock);
    if (m_running >= m_limit) return false;
    ++m_threads;
    ++m_running;
    return true;
}
CStateUtil CThreadCounter::Flags() const {
    CStateUtil f;
    if (m_running < 1) f.Add(1);
    if (m_threads < 1) f.Add(2);
    return f;
}
CStateUtil CThreadCounter::LeaveThread() {
    std::lock_guard<std::mutex> lk(m_lock);
    --m_running;
    --m_threads;
    return Flags();
}
CStateUtil CThreadCounter::OnResume() {
    std::lock_guard<std::mutex> lk(m_lock);
    ++m_running;
    return Flags();
}
CStateUtil CThreadCounter::OnPause() {
    std::lock_guard<std::mutex> lk(m_lock);
    --m_running;
    return Flags();
}

// ---- CMgrThreadTask --------------------------------------------------------

CMgrThreadTask::CMgrThreadTask() = default;

CMgrThreadTask::CMgrThreadTask(int maxActive) { SetMaxActive(maxActive); }

CMgrThreadTask::~CMgrThreadTask() { StopAll(true); }

void CMgrThreadTask::SetMaxActive(int n) { m_counter.SetMax(n > 0 ? n : 1); }

void CMgrThreadTask::AddTask(const std::wstring& name, std::shared_ptr<ITask> task, bool deferStart) {
    ReapFinishedThreads();
    {
        std::lock_guard<std::mutex> lk(m_taskLock);
        if (m_tasks.IndexOf(name) >= 0) return;
        m_tasks.Add(name, std::move(task));
    }
    if (!deferStart) StartWorkerThread();
}

// The worker is counted before its thread starts, so that a burst of AddTask
// calls sees the limit at once instead of starting a thread per task.
bool CMgrThreadTask::StartWorkerThread() {
    if (!m_counter.TryEnterThread()) return false;
    std::lock_guard<std::mutex> lk(m_threadLock);
    auto w = std::make_unique<Worker>();
    Worker* raw = w.get();
    m_threads.push_back(std::move(w));
    raw->thread = std::thread(&CMgrThreadTask::WorkerLoop, this, raw);
    return true;
}

void CMgrThreadTask::WorkerLoop(Worker* self) {
    for (;;) {
        if (m_counter.IsOver()) break;
        if (auto t = FindTaskByState(ITask::kResumeRequested)) {
            DoResume(t);
            continue;
        }
        if (auto t = FindTaskByState(ITask::kQueued)) {
            RunTask(t);
            continue;
        }
        break;
    }
    CStateUtil left = m_counter.LeaveThread();
    if (left.Has(1)) PostNotify(kMsgNoneRunning);
    if (left.Has(2)) PostNotify(kMsgNoThreads);
    // A task added while this worker was leaving saw a full counter and
    // started no worker: take care of it here.
    if (FindTaskByState(ITask::kQueued) || FindTaskByState(ITask::kResumeRequested)) StartWorkerThread();
    ReapFinishedThreads();
    self->done = true;
}

void CMgrThreadTask::RunTask(const std::shared_ptr<ITask>& task) {
    bool start = false;
    task->Lock();
    if (task->HasState(ITask::kQueued)) {
        task->ClearState(ITask::kQueued);
        task->AddState(ITask::kStarted);
        start = true;
    }
    task->Unlock();
    if (!start) return;  // another worker took it first; it is still running
    task->RunOnThisThread();
    if (!task->HasState(ITask::kPaused)) RemoveTask(task);
}

bool CMgrThreadTask::RequestStop(const std::shared_ptr<ITask>& task) {
    std::lock_guard<ITask> lk(*task);
    if (task->HasState(ITask::kStarted)) {
        task->AddState(ITask::kStopRequested);
        return true;
    }
    task->ClearState(ITask::kQueued);
    task->AddState(ITask::kStopRequested);
    RemoveTask(task);
    return false;
}

void CMgrThreadTask::StopTask(const std::shared_ptr<ITask>& task, bool withCode, int code) {
    bool resume = false, stop = false;
    task->Lock();
    if (task->HasState(ITask::kStopRequested)) {
        if (task->HasState(ITask::kPaused)) {
            task->ClearState(ITask::kPaused);
            task->AddState(ITask::kResumed);
            resume = true;
        }
        task->ClearState(ITask::kStopRequested);
        task->AddState(ITask::kStopped);
        stop = true;
    }
    task->Unlock();
    if (resume) {
        m_counter.OnResume();
        task->Resume();
    }
    if (stop) {
        if (withCode)
            task->StopWithCode(code);
        else
            task->Stop();
    }
}

std::shared_ptr<ITask> CMgrThreadTask::FindByName(const std::wstring& name) {
    std::lock_guard<std::mutex> lk(m_taskLock);
    auto* t = m_tasks.Find(name);
    return t ? *t : nullptr;
}

bool CMgrThreadTask::Stop(const std::wstring& name) {
    std::shared_ptr<ITask> t = FindByName(name);
    if (!t) return false;
    RequestStop(t);
    StopTask(t, false, 0);
    return true;
}

bool CMgrThreadTask::StopWithCode(const std::wstring& name, int code) {
    std::shared_ptr<ITask> t = FindByName(name);
    if (!t) return false;
    RequestStop(t);
    StopTask(t, true, code);
    return true;
}

bool CMgrThreadTask::RequestPause(const std::shared_ptr<ITask>& task) {
    std::lock_guard<ITask> lk(*task);
    if (!task->HasState(ITask::kStarted)) {
        task->ClearState(ITask::kQueued);
        return false;
    }
    if (task->HasState(ITask::kResumeRequested)) {
        task->ClearState(ITask::kResumeRequested);
        return false;
    }
    if (!task->HasState(ITask::kStopRequested) && !task->HasState(ITask::kStopped) && !task->HasState(ITask::kPaused)) {
        task->AddState(ITask::kPauseRequested);
        return true;
    }
    return false;
}

void CMgrThreadTask::DoPause(const std::shared_ptr<ITask>& task) {
    bool pause = false;
    task->Lock();
    if (task->HasState(ITask::kPauseRequested)) {
        task->ClearState(ITask::kPauseRequested);
        task->AddState(ITask::kPaused);
        pause = true;
    }
    task->Unlock();
    if (pause) {
        m_counter.OnPause();
        task->Suspend();
    }
    if (!m_counter.IsFull() && CountNotSuspended() > 0) StartWorkerThread();
}

bool CMgrThreadTask::Pause(const std::wstring& name) {
    std::shared_ptr<ITask> t = FindByName(name);
    if (!t) return false;
    if (RequestPause(t)) DoPause(t);
    return true;
}

bool CMgrThreadTask::RequestResume(const std::shared_ptr<ITask>& task) {
    std::lock_guard<ITask> lk(*task);
    if (!task->HasState(ITask::kStopRequested)) {
        if (!task->HasState(ITask::kStarted))
            task->AddState(ITask::kQueued);
        else if (task->HasState(ITask::kPauseRequested))
            task->ClearState(ITask::kPauseRequested);
        else if (task->HasState(ITask::kPaused))
            task->AddState(ITask::kResumeRequested);
    }
    return !m_counter.IsFull();
}

void CMgrThreadTask::DoResume(const std::shared_ptr<ITask>& task) {
    bool resume = false;
    task->Lock();
    if (task->HasState(ITask::kResumeRequested)) {
        task->ClearState(ITask::kPaused | ITask::kResumeRequested);
        task->AddState(ITask::kResumed);
        resume = true;
    }
    task->Unlock();
    if (resume) {
        m_counter.OnResume();
        task->Resume();
    }
}

bool CMgrThreadTask::Resume(const std::wstring& name) {
    std::shared_ptr<ITask> t = FindByName(name);
    if (!t) return false;
    if (RequestResume(t)) DoResume(t);
    return true;
}

bool CMgrThreadTask::StopAllImpl(bool joinAndClear, bool withCode, int code) {
    for (int i = 0; i < Count();) {
        auto t = GetTaskAt(i);
        if (!t) break;
        bool started = RequestStop(t);
        StopTask(t, withCode, code);
        // A task that had not started has left the table: walk again from 0.
        i = started ? i + 1 : 0;
    }
    if (joinAndClear) {
        JoinAllThreads();
        std::lock_guard<std::mutex> lk(m_taskLock);
        m_tasks.Clear();
    }
    return true;
}

bool CMgrThreadTask::StopAll(bool joinAndClear) { return StopAllImpl(joinAndClear, false, 0); }

bool CMgrThreadTask::StopAllWithCode(bool joinAndClear, int code) { return StopAllImpl(joinAndClear, true, code); }

bool CMgrThreadTask::PauseAll() {
    for (int i = 0;; ++i) {
        auto t = GetTaskAt(i);
        if (!t) break;
        if (RequestPause(t)) DoPause(t);
    }
    StartWorkerThread();
    return true;
}

bool CMgrThreadTask::ResumeAll() {
    for (int i = 0;; ++i) {
        auto t = GetTaskAt(i);
        if (!t) break;
        if (RequestResume(t)) {
            DoResume(t);
            StartWorkerThread();
        }
    }
    return true;
}

void CMgrThreadTask::JoinAllThreads() {
    // A task that stops its own manager must not join its own thread: that
    // worker stays in the list for a later join from another thread.
    const auto self = std::this_thread::get_id();
    for (;;) {
        std::unique_ptr<Worker> w;
        {
            std::lock_guard<std::mutex> lk(m_threadLock);
            for (auto it = m_threads.begin(); it != m_threads.end(); ++it) {
                if ((*it)->thread.get_id() != self) {
                    w = std::move(*it);
                    m_threads.erase(it);
                    break;
                }
            }
        }
        if (!w) break;
        if (w->thread.joinable()) w->thread.join();
    }
}

void CMgrThreadTask::ReapFinishedThreads() {
    std::vector<std::unique_ptr<Worker>> ended;
    {
        std::lock_guard<std::mutex> lk(m_threadLock);
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            if ((*it)->done.load()) {
                ended.push_back(std::move(*it));
                it = m_threads.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& w : ended)
        if (w->thread.joinable()) w->thread.join();
}

size_t CMgrThreadTask::ThreadListSize() {
    std::lock_guard<std::mutex> lk(m_threadLock);
    return m_threads.size();
}

bool CMgrThreadTask::IsBusy(bool includePaused) {
    return m_counter.GetRunning() > 0 || (includePaused && m_counter.GetSuspended() > 0);
}

int CMgrThreadTask::Count() {
    std::lock_guard<std::mutex> lk(m_taskLock);
    return static_cast<int>(m_tasks.GetCount());
}

int CMgrThreadTask::CountNotSuspended() { return Count() - m_counter.GetSuspended(); }

bool CMgrThreadTask::Contains(const std::wstring& name) {
    std::lock_guard<std::mutex> lk(m_taskLock);
    return m_tasks.IndexOf(name) >= 0;
}

std::shared_ptr<ITask> CMgrThreadTask::GetTask(const std::wstring& name) {
    std::lock_guard<std::mutex> lk(m_taskLock);
    auto* t = m_tasks.Find(name);
    return t ? *t : nullptr;
}

std::shared_ptr<ITask> CMgrThreadTask::GetTaskAt(int index) {
    std::lock_guard<std::mutex> lk(m_taskLock);
    if (index < 0 || static_cast<size_t>(index) >= m_tasks.GetCount()) return {};
    return m_tasks.GetAt(static_cast<size_t>(index));
}

std::shared_ptr<ITask> CMgrThreadTask::FindTaskByState(int bits) {
    std::lock_guard<std::mutex> lk(m_taskLock);
    for (size_t i = 0; i < m_tasks.GetCount(); ++i) {
        auto& t = m_tasks.GetAt(i);
        if (t && t->HasState(bits)) return t;
    }
    return {};
}

int CMgrThreadTask::GetTaskState(const std::wstring& name) {
    std::lock_guard<std::mutex> lk(m_taskLock);
    auto* t = m_tasks.Find(name);
    return t && *t ? (*t)->GetState() : -1;
}

void CMgrThreadTask::RemoveTask(const std::shared_ptr<ITask>& task) {
    std::lock_guard<std::mutex> lk(m_taskLock);
    for (size_t i = 0; i < m_tasks.GetCount(); ++i) {
        if (m_tasks.GetAt(i) == task) {
            m_tasks.RemoveAt(i);
            return;
        }
    }
}

void CMgrThreadTask::RemoveByName(const std::wstring& name) {
    std::lock_guard<std::mutex> lk(m_taskLock);
    m_tasks.Remove(name);
}

std::vector<std::wstring> CMgrThreadTask::GetTaskNames() {
    std::lock_guard<std::mutex> lk(m_taskLock);
    return m_tasks.Keys();
}

bool CMgrThreadTask::FillWorkers() {
    while (StartWorkerThread()) {}
    return false;
}

void CMgrThreadTask::StartQueuedWorkers() {
    while (!m_counter.IsFull() && FindTaskByState(ITask::kQueued))
        if (!StartWorkerThread()) break;
}

void CMgrThreadTask::SetNotifyWindow(uintptr_t window) {
    std::lock_guard<std::mutex> lk(m_notifyLock);
    m_notifyWnd = window;
}

void CMgrThreadTask::SetNotifyContext(std::shared_ptr<void> context) {
    std::lock_guard<std::mutex> lk(m_notifyLock);
    m_notifyContext = std::move(context);
}

void CMgrThreadTask::PostNotify(unsigned message) {
    WndHandle wnd;
    std::shared_ptr<void> ctx;
    {
        std::lock_guard<std::mutex> lk(m_notifyLock);
        wnd = m_notifyWnd;
        ctx = m_notifyContext;
    }
    if (!wnd) return;
    auto& port = GetWndMessagePort();
    if (port.IsWndAlive(wnd))
        port.PostWndMessage(wnd, message, reinterpret_cast<uintptr_t>(ctx.get()), reinterpret_cast<intptr_t>(this));
}
