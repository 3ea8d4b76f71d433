#pragma once
// Facts of one file: times (local), size and the parts of its path.
#include <cstdint>
#include <string>

#include "common/TimeFormat.h"

class CFileInfo {
public:
    CFileInfo() = default;
    explicit CFileInfo(const std::wstring& path);

    bool Read(const std::wstring& path);
    // 0 creation, 1 last access, 2 last write; all zero otherwise.
    SYSTEMTIME GetTime(int which) const;
    uint64_t GetSize() const { return m_size; }
    std::wstring FormatTime(int which, const std::wstring& separator, bool year, bool month, bool day, bool hour,
                            bool minute, bool second) const;
    std::wstring FormatSize() const;
    std::wstring GetExtension() const;
    std::wstring GetDirectory() const;
    std::wstring GetTitle() const;
    std::wstring GetPath() const { return m_path; }
    // No version resources in executables here: always empty.
    std::wstring GetVersionText() const { return {}; }

private:
    SYSTEMTIME m_created{};
    SYSTEMTIME m_accessed{};
    SYSTEMTIME m_written{};
    uint64_t m_size = 0;
    std::wstring m_path;
};
