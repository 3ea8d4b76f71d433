#pragma once
// Named tasks on worker threads. A CMgrThreadTask keeps its tasks by name in
// the order they were added and runs them on at most "limit" worker threads
// (one unless raised); workers take queued tasks in order until none is left.
#include "common/StateUtil.h"
#include "common/YqVector.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ITask {
public:
    // State bits; several may be set at once.
    enum : int {
        kQueued = 1,
        kStarted = 2,
        kStopRequested = 4,
        kStopped = 8,
        kPauseRequested = 16,
        kPaused = 32,
        kResumeRequested = 64,
        kResumed = 128,
    };

    ITask() = default;
    virtual ~ITask() = default;
    ITask(const ITask&) = delete;
    ITask& operator=(const ITask&) = delete;

    virtual int Run() = 0;
    // Asks a running task to end soon; the result is not used.
    virtual bool Stop() = 0;
    virtual bool StopWithCode(int code) { return true; }

    bool HasState(int bits) const { return (m_state.load() & bits) == bits; }
    void AddState(int bits) { m_state.fetch_or(bits); }
    void ClearState(int bits) { m_state.fetch_and(~bits); }
    int GetState() const { return m_state.load(); }
    void SetState(int state) { m_state.store(state); }
    void Lock() { m_lock.lock(); }
    void Unlock() { m_lock.unlock(); }
    void lock() { Lock(); }  // lets scoped guards take the task lock
    void unlock() { Unlock(); }

    // Threads cannot be suspended safely from outside here: Suspend marks the
    // task, and a task that allows pausing calls WaitWhileSuspended at points
    // where it holds no lock. Suspend does nothing before the task has started.
    void Suspend();
    bool Resume();
    bool IsSuspended() const;
    void WaitWhileSuspended();

    // Records the running thread, then calls Run.
    int RunOnThisThread();
    bool HasThread() const { return m_hasThread.load(); }
    std::thread::id ThreadId() const;

    bool m_flag = false;  // free for the task's own use

private:
    std::mutex m_lock;
    std::atomic<int> m_state{kQueued};
    std::atomic<bool> m_hasThread{false};
    std::thread::id m_threadId;
    mutable std::mutex m_suspendLock;
    std::condition_variable m_suspendCv;
    bool m_suspended = false;
};

// Counts a manager's worker threads. Result flags of LeaveThread, OnPause and
// OnResume: 1 = no worker running any more, 2 = no worker thread left.
class CThreadCounter {
public:
    void SetMax(int n);
    bool IsFull();
    bool IsOver();
    int GetRunning();
    int GetThreads();
    int GetSuspended();
    bool HasRunning();
    void EnterThread();
    // EnterThread only when the limit leaves room; true when it entered.
    bool TryEnterThread();
    CStateUtil LeaveThread();
    CStateUtil OnResume();
    CStateUtil OnPause();

private:
    CStateUtil Flags() const;
    std::mutex m_lock;
    std::atomic<int> m_threads{0};
    std::atomic<int> m_running{0};
    std::atomic<int> m_limit{1};
};

class CMgrThreadTask {
public:
    static constexpr unsigned kMsgNoneRunning = 1956;
    static constexpr unsigned kMsgNoThreads = 1957;

    CMgrThreadTask();
    explicit CMgrThreadTask(int maxActive);
    ~CMgrThreadTask();
    CMgrThreadTask(const CMgrThreadTask&) = delete;
    CMgrThreadTask& operator=(const CMgrThreadTask&) = delete;

    void SetMaxActive(int n);
    // A task whose name is already in the table is dropped.
    void AddTask(const std::wstring& name, std::shared_ptr<ITask> task, bool deferStart = false);
    bool Stop(const std::wstring& name);
    bool StopWithCode(const std::wstring& name, int code);
    bool Pause(const std::wstring& name);
    bool Resume(const std::wstring& name);
    bool StopAll(bool joinAndClear);
    bool StopAllWithCode(bool joinAndClear, int code);
    bool PauseAll();
    bool ResumeAll();
    void JoinAllThreads();
    bool IsBusy(bool includePaused);
    int Count();
    int CountNotSuspended();
    bool Contains(const std::wstring& name);
    // Null for a name that is not in the table.
    std::shared_ptr<ITask> GetTask(const std::wstring& name);
    std::shared_ptr<ITask> GetTaskAt(int index);
    std::shared_ptr<ITask> FindTaskByState(int bits);
    int GetTaskState(const std::wstring& name);
    void RemoveTask(const std::shared_ptr<ITask>& task);
    void RemoveByName(const std::wstring& name);
    std::vector<std::wstring> GetTaskNames();
    bool FillWorkers();
    void StartQueuedWorkers();
    void SetNotifyWindow(uintptr_t window);
    void SetNotifyContext(std::shared_ptr<void> context);

    CThreadCounter& Counter() { return m_counter; }
    // Worker threads not yet joined (alive or ended).
    size_t ThreadListSize();

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    // The task filed under name; empty when there is none.
    std::shared_ptr<ITask> FindByName(const std::wstring& name);
    bool StartWorkerThread();
    void WorkerLoop(Worker* self);
    void RunTask(const std::shared_ptr<ITask>& task);
    bool RequestStop(const std::shared_ptr<ITask>& task);
    void StopTask(const std::shared_ptr<ITask>& task, bool withCode, int code);
    bool RequestPause(const std::shared_ptr<ITask>& task);
    void DoPause(const std::shared_ptr<ITask>& task);
    bool RequestResume(const std::shared_ptr<ITask>& task);
    void DoResume(const std::shared_ptr<ITask>& task);
    void ReapFinishedThreads();
    void PostNotify(unsigned message);
    bool StopAllImpl(bool joinAndClear, bool withCode, int code);

    std::mutex m_threadLock;
    std::vector<std::unique_ptr<Worker>> m_threads;
    CThreadCounter m_counter;
    YqVector<std::wstring, std::shared_ptr<ITask>> m_tasks;
    std::mutex m_taskLock;
    std::mutex m_notifyLock;
    uintptr_t m_notifyWnd = 0;
    std::shared_ptr<void> m_notifyContext;
};
