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
#include "common/PathUtil.h"
#include "common/StrConv.h"
#include "platform/modules/ModuleKeys.h"

namespace keys = ombrilo::keys;

namespace fs = std::filesystem;

std::wstring AnsiToWide(const std::string& text) { return StrA2W(text); }
std::string WideToAnsi(const std::wstring& text) { return StrW2A(text); }
std::string Utf8ToAnsi(const std::string& text) { return WideToAnsi(Utf8ToWide(text)); }
std::string AnsiToUtf8(const std::string& text) { return WideToUtf8(AnsiToWide(text)); }

std::wstring GetFileExt(const std::wstring& path) {
    size_t dot = ombrilo::FindExtensionDot(path, L"");
    return dot == std::wstring::npos ? std::wstring() : path.substr(dot + 1);
}

std::string GetFileExtUtf8(const std::string& path) {
    size_t dot = ombrilo::FindExtensionDot(path, "");
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::wstring GetFileBaseName(const std::wstring& path) {
    size_t slash = path.rfind(L'/');
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::vector<std::wstring> SplitString(const std::wstring& text, const std::wstring& separators) {
    if (separators.empty()) return {};
    // An empty text is one empty item; a trailing separator adds none.
    if (text.empty()) return {text};
    return ombrilo::CutAtAnyChar(text, separators, false);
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
    // A directory entry's size, as a search finds it: no read access needed.
    if (!IsPlainFile(path)) return 0;
    int64_t size = ombrilo::FileSizeOf(path, false);
    return size < 0 ? 0 : static_cast<uint64_t>(size);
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

bool IsAsciiOrNotUtf8(const std::string& text) { return IsPlainOrBrokenUtf8(text); }

bool HasCompatibleMonitorCapture() { return obs_is_source_configurable(keys::kMonitorCompatableCaptureId); }

namespace {
std::mutex g_messageLock;
EngineMessageHandler g_messageHandler;
std::mutex g_dirLock;
std::string g_programDir;
std::string g_locale = "en-US";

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

std::string GetEngineLocale() {
    std::lock_guard<std::mutex> guard(g_dirLock);
    return g_locale;
}

void SetEngineLocale(const std::string& locale) {
    std::lock_guard<std::mutex> guard(g_dirLock);
    g_locale = locale.empty() ? "en-US" : locale;
}

std::string GetEngineConfigDir() {
    // Inside the per-user data folder, beside the program's other data.
    return WideToUtf8(GetDataFolder()) + "CaptureConfig";
}
