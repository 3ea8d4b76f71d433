#pragma once
// The program's critical section (recursive, remembers its owner) with its
// scoped lock, a debug-output object, and whole-file byte reading/writing.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

// Created around a piece of debug output; its operations only report success.
class CDebugStr {
public:
    CDebugStr() { Reset(); }
    explicit CDebugStr(int flag) : m_flag(flag) { Reset(); }
    virtual ~CDebugStr() { Flush(); }
    virtual bool Begin() { return End(); }
    virtual bool Write() { return true; }
    virtual bool Flush() { return true; }
    virtual void Reset() { m_flag = 1; }
    virtual bool End() { return Flush(); }
    int Flag() const { return m_flag; }

private:
    int m_flag = 1;
};

class CFileReadWriteBytes {
public:
    CFileReadWriteBytes() { Reset(); }
    virtual ~CFileReadWriteBytes() = default;
    virtual void Reset() {
        m_readSize = 0;
        m_written = 0;
    }

    // The whole file plus a terminating zero byte, kept by the object; null on
    // any failure. Once a file was read, later calls return that content.
    const uint8_t* ReadAll(const std::wstring& path);
    uint32_t GetSize() const { return m_readSize; }
    // Writes in blocks of at most 4096 bytes; creates or empties the file
    // unless append is set. With no data the file is only created/emptied.
    bool WriteBytes(const std::wstring& path, const void* data, uint32_t length, bool append);
    bool WriteString(const std::wstring& path, const std::string& text, bool append);
    uint32_t GetWrittenCount() const { return m_written; }
    const std::wstring& GetLastWritePath() const { return m_lastPath; }

private:
    std::wstring m_lastPath;
    std::vector<uint8_t> m_buffer;
    bool m_hasBuffer = false;
    uint32_t m_readSize = 0;
    uint32_t m_written = 0;
};
