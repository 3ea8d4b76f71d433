#pragma once
// Whole-file byte reading and block-wise writing.
#include <cstdint>
#include <string>
#include <vector>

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
