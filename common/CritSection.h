#pragma once
// The program's critical section (recursive, remembers its owner) with its
// scoped lock.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class CCritSection {
public:
    CCritSection() = default;
    CCritSection(const CCritSection&) = delete;
    CCritSection& operator=(const CCritSection&) = delete;

    void Enter();
    bool TryEnter();
    // Leaves only when the calling thread holds the section.
    void LeaveIfOwner();
    bool IsOwnedByThisThread() const;

private:
    std::recursive_mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    int m_depth = 0;  // touched only by the owner
};

class CCsScopedLock {
public:
    explicit CCsScopedLock(CCritSection* section) : m_section(section), m_locked(1) {
        if (m_section) m_section->Enter();
    }
    ~CCsScopedLock() {
        if (m_section && m_locked == 1) m_section->LeaveIfOwner();
    }
    CCsScopedLock(const CCsScopedLock&) = delete;
    CCsScopedLock& operator=(const CCsScopedLock&) = delete;

private:
    CCritSection* m_section;
    int32_t m_locked;
};
