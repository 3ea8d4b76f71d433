#include "common/Log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include "common/DataFolder.h"
#include "common/PathUtil.h"
#include "common/StoredFile.h"
#include "common/StrConv.h"

namespace ombrilo {

namespace {

std::mutex g_lock;

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

std::string TimeStamp() {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm t{};
    localtime_r(&ts.tv_sec, &t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(ts.tv_nsec / 1000000));
    return buf;
}

}  // namespace

std::string GetLogFilePath() {
    std::wstring folder = GetStateFolder();
    return folder.empty() ? std::string() : StrW2U8(folder) + "ombrilo.log";
}

namespace {

void WriteEntry(LogLevel level, const char* area, const std::string& text, bool toStderr) {
    // One entry per line of text, so every line of the file carries its area.
    std::string head = TimeStamp() + " [" + (area && *area ? area : "ombrilo") + "] " + LevelName(level) + ": ";
    std::string entry;
    size_t start = 0;
    do {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        entry += head + line + "\n";
        start = end == std::string::npos ? std::string::npos : end + 1;
    } while (start != std::string::npos && start < text.size());

    std::lock_guard<std::mutex> lock(g_lock);
    if (toStderr) std::fputs(entry.c_str(), stderr);
    std::string path = GetLogFilePath();
    if (path.empty()) return;
    std::wstring folder = GetStateFolder();
    if (!FileExists(folder)) MakeDirTree(folder);
    // Opened per entry: lines are rare, and a folder that moves (tests point
    // XDG_STATE_HOME elsewhere) never holds a stale handle.
    int fd = OpenLogFileForAppend(path);
    if (fd < 0) return;
    size_t done = 0;
    while (done < entry.size()) {
        ssize_t n = write(fd, entry.data() + done, entry.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
}

}  // namespace

void LogLine(LogLevel level, const char* area, const std::string& text) { WriteEntry(level, area, text, true); }

void LogFileLine(LogLevel level, const char* area, const std::string& text) { WriteEntry(level, area, text, false); }

void LogFormat(LogLevel level, const char* area, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, args);
        text.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(args);
    LogLine(level, area, text);
}

}  // namespace ombrilo
