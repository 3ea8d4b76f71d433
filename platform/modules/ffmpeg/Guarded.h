#pragma once
// A value that threads share: it can only be reached through Lock(), which
// holds its mutex for as long as the returned handle lives.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace ombrilo::capture_ffmpeg {

template <class T>
class Guarded {
public:
    class Locked {
    public:
        T* operator->() { return m_value; }
        T& operator*() { return *m_value; }
        // Waits on the guard's condition (releasing the lock meanwhile).
        template <class Rep, class Period>
        void WaitFor(std::chrono::duration<Rep, Period> d) {
            m_owner->m_cv.wait_for(m_lock, d);
        }
        template <class Rep, class Period, class Pred>
        bool WaitFor(std::chrono::duration<Rep, Period> d, Pred pred) {
            return m_owner->m_cv.wait_for(m_lock, d, [&] { return pred(*m_value); });
        }

    private:
        friend class Guarded;
        explicit Locked(Guarded* owner) : m_lock(owner->m_mutex), m_owner(owner), m_value(&owner->m_value) {}
        std::unique_lock<std::mutex> m_lock;
        Guarded* m_owner;
        T* m_value;
    };

    Locked Lock() { return Locked(this); }
    void NotifyOne() { m_cv.notify_one(); }
    void NotifyAll() { m_cv.notify_all(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    T m_value;
};

}  // namespace ombrilo::capture_ffmpeg
