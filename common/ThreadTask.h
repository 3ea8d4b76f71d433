#pragma once
// threadtask<bool>: one thread running one packaged task, with optional stop
// flags of the owner that Stop raises before it joins.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <sstream>
#include <stdexcept>
#include <thread>

template <class R>
class threadtask;

template <>
class threadtask<bool> {
public:
    threadtask() = default;
    explicit threadtask(std::packaged_task<bool()>&& task) : task_(std::move(task)) {
        if (task_.valid()) future_ = task_.get_future();
    }
    ~threadtask() { Stop(); }
    threadtask(const threadtask&) = delete;
    threadtask& operator=(const threadtask&) = delete;

    void SetStopFlag(bool* flag) { stopFlag_ = flag; }
    void SetAtomicStopFlag(std::atomic<bool>* flag) { atomicStop_ = flag; }

    void SetTask(std::packaged_task<bool()>&& task) {
        Reset();
        task_ = std::move(task);
        if (task_.valid()) future_ = task_.get_future();
    }

    // True while the started task has not produced its result yet.
    bool IsRunning(std::chrono::milliseconds wait = std::chrono::milliseconds(0)) const {
        if (threadId_ == 0 || !future_.valid()) return false;
        return future_.wait_for(wait) != std::future_status::ready;
    }

    bool start() {
        if (IsRunning()) return true;
        if (!task_.valid()) return false;
        try {
            if (stopFlag_) *stopFlag_ = false;
            if (atomicStop_) atomicStop_->store(false);
            // The task moves into the thread: a finished task cannot be started a
            // second time (its promise is spent), start then reports false.
            thread_ = std::thread(std::move(task_));
            std::ostringstream os;
            os << thread_.get_id();
            threadId_ = std::stoull(os.str());
            if (thread_.joinable()) return true;
            throw std::runtime_error("threadtask<bool>::start");
        } catch (const std::exception&) {
            return false;
        }
    }

    void Stop() {
        if (stopFlag_) *stopFlag_ = true;
        if (atomicStop_) atomicStop_->store(true);
        Reset();
    }

    void Reset() {
        Join();
        future_ = std::future<bool>();
        stopFlag_ = nullptr;
        atomicStop_ = nullptr;
        threadId_ = 0;
    }

    // Joining from the task's own thread would deadlock (std::terminate with
    // std::thread); the thread is detached instead and ends on its own.
    void Join() {
        if (!thread_.joinable()) return;
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }

    uint64_t ThreadId() const { return threadId_; }

private:
    std::packaged_task<bool()> task_;
    std::future<bool> future_;
    std::thread thread_;
    bool* stopFlag_ = nullptr;
    std::atomic<bool>* atomicStop_ = nullptr;
    uint64_t threadId_ = 0;
};
