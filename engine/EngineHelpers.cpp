#include "engine/EngineHelpers.h"

#include <obs.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <unistd.h>

#include "common/DataFolder.h"
#include "common/Log.h"
#include "common/StrConv.h"

namespace fs = std::filesystem;

std::wstring AnsiToWide(const std::string& text) { return StrA2W(text); }
std::string WideToAnsi(const std::wstring& text) { return StrW2A(text); }
std::string Utf8ToAnsi(const std::string& text) { return WideToAnsi(Utf8ToWide(text)); }
std::string AnsiToUtf8(const std::string& text) { return WideToUtf8(AnsiToWide(text)); }

std::wstring GetFileExt(const std::wstring& path) {
    size_t dot = path.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : path.substr(dot + 1);
}

std::string GetFileExtUtf8(const std::string& path) {
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::wstring GetFileBaseName(const std::wstring& path) {
    size_t slash = path.rfind(L'/');
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::vector<std::wstring> SplitString(const std::wstring& text, const std::wstring& separators) {
    std::vector<std::wstring> parts;
    if (separators.empty()) return parts;
    if (text.find_first_of(separators) == std::wstring::npos) {
        parts.push_back(text);
        return parts;
    }
    std::wstring rest = text;
    while (!rest.empty()) {
        size_t pos = rest.find_first_of(separators);
        if (pos == std::wstring::npos) {
            parts.push_back(rest);
            break;
        }
        parts.push_back(rest.substr(0, pos));
        size_t next = pos + separators.size();
        rest = next < rest.size() ? rest.substr(next) : std::wstring();
    }
    return parts;
}

std::wstring FormatByteSize(int64_t bytes) {
    if (bytes < 0) return std::wstring();
    static const wchar_t* units[] = {L"B", L"KB", L"MB", L"GB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    wchar_t buf[64];
    swprintf(buf, 64, L"%.2f %ls", value, units[unit]);
    return buf;
}

uint64_t GetFileSizeByFind(const std::wstring& path) {
    std::error_code ec;
    fs::path p(WideToUtf8(path));
    if (!fs::is_regular_file(p, ec)) return 0;
    uintmax_t size = fs::file_size(p, ec);
    return ec ? 0 : static_cast<uint64_t>(size);
}

std::wstring MakeUniqueFilePath(bool convertSuffix, const std::wstring& path) {
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    const std::wstring suffix = convertSuffix ? L"_convert" : L"";
    size_t slash = path.rfind(L'/');
    std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    std::wstring base = GetFileBaseName(path);
    std::wstring ext = GetFileExt(path);
    std::wstring dotExt = ext.empty() ? std::wstring() : L"." + ext;

    std::wstring candidate = path;
    for (int i = 0; i < INT_MAX; ++i) {
        if (i > 0) {
            std::wstring serial = i == 1 ? std::wstring() : std::to_wstring(i - 2);
            candidate = folder + base + suffix + serial + dotExt;
        }
        // Exclusive creation both tests and takes the name, also against other processes.
        int fd = ::open(WideToUtf8(candidate).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST) return candidate;  // the folder cannot take it; the caller's open reports
    }
    return candidate;
}

uint32_t ReadUInt32(const void* bytes, int order) {
    if (!bytes) return 0;
    const auto* b = static_cast<const uint8_t*>(bytes);
    if (order == -1) {
        uint32_t v;
        std::memcpy(&v, b, 4);
        return v;
    }
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

bool IsAsciiOrNotUtf8(const std::string& text) {
    bool high = false;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        high = true;
        int more;
        if (c >= 0xC0 && c <= 0xDF)
            more = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            more = 2;
        else if (c >= 0xF0 && c <= 0xF7)
            more = 3;
        else if ((c >= 0xF8 && c <= 0xFB) || c >= 0xFE)
            more = 4;
        else if (c == 0xFC || c == 0xFD)
            more = 5;
        else
            return true;  // a continuation byte where a lead byte belongs
        for (int k = 1; k <= more; ++k) {
            if (i + k >= n) return true;
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return true;
        }
        i += more + 1;
    }
    return !high;
}

bool HasCompatibleMonitorCapture() { return obs_is_source_configurable("monitor_compatable_capture"); }

namespace {
std::mutex g_messageLock;
EngineMessageHandler g_messageHandler;
std::mutex g_dirLock;
std::string g_programDir;
}  // namespace

void SetEngineMessageHandler(EngineMessageHandler handler) {
    std::lock_guard<std::mutex> guard(g_messageLock);
    g_messageHandler = std::move(handler);
}

void ShowEngineMessage(const std::string& text, const std::string& caption) {
    EngineMessageHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_messageLock);
        handler = g_messageHandler;
    }
    if (handler)
        handler(text, caption);
    else
        ombrilo::LogLine(ombrilo::LogLevel::Warning, "engine", "[" + caption + "] " + text);
}

std::string GetEngineProgramDir() {
    {
        std::lock_guard<std::mutex> guard(g_dirLock);
        if (!g_programDir.empty()) return g_programDir;
    }
    return WideToUtf8(GetProgramFolder());
}

void SetEngineProgramDir(const std::string& dir) {
    std::lock_guard<std::mutex> guard(g_dirLock);
    g_programDir = dir;
}

std::string GetEngineModuleDir() { return (fs::path(GetEngineProgramDir()) / "CaptureModule").string(); }

std::string GetEngineConfigDir() {
    // Inside the per-user data folder, beside the program's other data.
    return WideToUtf8(GetDataFolder()) + "CaptureConfig";
}
