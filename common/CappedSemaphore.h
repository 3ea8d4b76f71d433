#pragma once
// A semaphore whose count never exceeds its maximum: a release at the
// maximum is ignored (std::counting_semaphore makes that undefined).
#include <chrono>
#include <condition_variable>
#include <mutex>

class CCappedSemaphore {
public:
    explicit CCappedSemaphore(int initial = 0, int maximum = 1)
        : m_count(initial < maximum ? initial : maximum), m_max(maximum) {}

    // False when the count was already at its maximum.
    bool Release() {
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (m_count >= m_max) return false;
            ++m_count;
        }
        m_changed.notify_one();
        return true;
    }
    void Acquire() {
        std::unique_lock<std::mutex> g(m_lock);
        m_changed.wait(g, [this] { return m_count > 0; });
        --m_count;
    }
    bool TryAcquire() { return TryAcquireFor(std::chrono::milliseconds(0)); }
    template <class Rep, class Period>
    bool TryAcquireFor(std::chrono::duration<Rep, Period> wait) {
        std::unique_lock<std::mutex> g(m_lock);
        if (!m_changed.wait_for(g, wait, [this] { return m_count > 0; })) return false;
        --m_count;
        return true;
    }
    int GetCount() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_count;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_count;
    const int m_max;
};
