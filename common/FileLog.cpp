#include "common/FileLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include "common/StoredFile.h"
#include "common/StrConv.h"

CFileLog::~CFileLog() { Close(); }

void CFileLog::Open(const std::wstring& path, bool keepOpen) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_path = path;
    m_keepOpen = keepOpen;
    OpenLocked();
    if (!m_keepOpen) CloseLocked();
}

void CFileLog::OpenLocked() {
    if (m_file || m_path.empty()) return;
    // Never through a link, never anything but the log's own file.
    int fd = ombrilo::OpenLogFileForAppend(StrW2U8(m_path));
    if (fd < 0) return;
    struct stat st {};
    bool empty = fstat(fd, &st) != 0 || st.st_size == 0;
    m_file = fdopen(fd, "ab");
    if (!m_file) {
        close(fd);
        return;
    }
    // Append to an existing log; a new one gets the UTF-16LE mark first.
    if (empty) std::fwrite("\xFF\xFE", 1, 2, m_file);
}

void CFileLog::CloseLocked() {
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void CFileLog::WriteLine(const std::wstring& text) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_lastText = text;
    if (m_path.empty()) return;
    OpenLocked();
    if (m_file) {
        // Text-mode UTF-16 output turns "\n" into CR LF.
        std::wstring entry = L"\n" + text + L"\n";
        std::wstring crlf;
        for (wchar_t c : entry) {
            if (c == L'\n') crlf += L'\r';
            crlf += c;
        }
        std::string bytes = WideToUtf16Le(crlf);
        std::fwrite(bytes.data(), 1, bytes.size(), m_file);
        std::fflush(m_file);
    }
    if (!m_keepOpen) CloseLocked();
}

void CFileLog::Close() {
    std::lock_guard<std::mutex> lock(m_lock);
    CloseLocked();
}

std::wstring CFileLog::GetPath() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_path;
}

std::wstring CFileLog::GetLastText() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lastText;
}
