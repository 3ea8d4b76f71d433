#pragma once
// Lines of wide text appended to one UTF-16LE text file; remembers the last
// line. An existing file keeps its earlier entries; a new one starts with
// the byte-order mark.
#include <cstdio>
#include <mutex>
#include <string>

class CFileLog {
public:
    CFileLog() = default;
    ~CFileLog();
    CFileLog(const CFileLog&) = delete;
    CFileLog& operator=(const CFileLog&) = delete;

    void Open(const std::wstring& path, bool keepOpen);
    void WriteLine(const std::wstring& text);
    void Close();
    std::wstring GetPath();
    std::wstring GetLastText();

private:
    void OpenLocked();
    void CloseLocked();

    std::mutex m_lock;
    bool m_keepOpen = false;
    FILE* m_file = nullptr;
    std::wstring m_path;
    std::wstring m_lastText;
};
