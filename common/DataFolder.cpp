#include "common/DataFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include "common/AppParams.h"
#include "common/PathUtil.h"
#include "common/StrConv.h"
#include "common/TimeFormat.h"

namespace {

std::wstring Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? StrU82W(v) : std::wstring();
}

std::wstring Home() { return Env("HOME"); }

std::wstring StripSlash(std::wstring p) {
    while (p.size() > 1 && p.back() == L'/') p.pop_back();
    return p;
}

// A folder of ~/.config/user-dirs.dirs (XDG_VIDEOS_DIR="$HOME/Videos").
std::wstring UserDir(const char* key, const wchar_t* fallback) {
    std::wstring env = Env(key);
    if (!env.empty() && env[0] == L'/') return StripSlash(env);
    std::wstring home = Home();
    std::wstring config = Env("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != L'/') config = home + L"/.config";
    std::ifstream f(StrW2U8(config + L"/user-dirs.dirs"));
    std::string line, prefix = std::string(key) + "=";
    while (std::getline(f, line)) {
        if (line.rfind(prefix, 0) != 0) continue;
        std::string v = line.substr(prefix.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        std::wstring w = StrU82W(v);
        if (w.rfind(L"$HOME", 0) == 0) w = home + w.substr(5);
        if (!w.empty() && w[0] == L'/') return StripSlash(w);
    }
    return home.empty() ? std::wstring() : home + L"/" + fallback;
}

}  // namespace

std::wstring GetCommonAppDataFolder() {
    std::wstring xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg[0] == L'/') return StripSlash(xdg);
    std::wstring home = Home();
    return home.empty() ? std::wstring() : home + L"/.local/share";
}

std::wstring GetDataFolder() { return GetCommonAppDataFolder() + L"/Ombrilo/"; }
std::wstring GetSettingIniPath() { return GetDataFolder() + L"setting.ini"; }
std::wstring GetFontSettingPath() { return GetDataFolder() + L"config-font.ini"; }
std::wstring GetKeyboardSettingPath() { return GetDataFolder() + L"config-keyboard.ini"; }
std::wstring GetWatermarkListPath() { return GetDataFolder() + L"data-wtmrks.xml"; }
std::wstring GetDataTempFolder() { return GetDataFolder() + L"temp/"; }
std::wstring GetWatermarkFolder() { return GetDataFolder() + L"watermark/"; }
std::wstring GetCookieFolder() { return GetDataFolder() + L"cookie/"; }
std::wstring GetCookieFilePath() { return GetCookieFolder() + L"cookie.dat"; }
std::wstring GetLogFolder() { return GetDataFolder() + L"log/"; }
std::wstring GetDataConfigIniPath() { return GetDataFolder() + L"config.ini"; }

std::wstring GetStateFolder() {
    std::wstring xdg = Env("XDG_STATE_HOME");
    if (!xdg.empty() && xdg[0] == L'/') return StripSlash(xdg) + L"/Ombrilo/";
    std::wstring home = Home();
    return home.empty() ? std::wstring() : home + L"/.local/state/Ombrilo/";
}

std::wstring GetMyVideosFolder() { return UserDir("XDG_VIDEOS_DIR", L"Videos"); }

std::wstring GetProgramFolder() {
    std::wstring exe;
    if (!GetExePath(exe)) return {};
    auto pos = exe.rfind(L'/');
    return pos == std::wstring::npos ? std::wstring() : exe.substr(0, pos);
}

void GetProgramFolderBuf(wchar_t* buffer) {
    if (!buffer) return;
    std::wstring dir = GetProgramFolder();
    std::wcsncpy(buffer, dir.c_str(), 259);
    buffer[259] = L'\0';
}

std::wstring GetProgramConfigIniPath() { return GetProgramFolder() + L"/config.ini"; }

void GetDesktopFolder(wchar_t* buffer) {
    if (!buffer) return;
    std::wstring dir = UserDir("XDG_DESKTOP_DIR", L"Desktop");
    if (dir.empty() || dir.size() > 259) return;
    std::wcsncpy(buffer, dir.c_str(), 259);
    buffer[259] = L'\0';
}

namespace {
std::mutex g_shotMutex;
std::set<std::wstring> g_shotsIssued;
}  // namespace

std::wstring MakeScreenshotPathIn(const std::wstring& outDir, const std::wstring& formatName) {
    std::wstring dir = outDir;
    while (!dir.empty() && dir.back() == L'/') dir.pop_back();
    std::wstring ext;
    for (wchar_t c : formatName) ext.push_back(static_cast<wchar_t>(std::towlower(c)));
    std::wstring base = dir + L"/screenshot_" + GetLocalTimeStamp();
    std::lock_guard<std::mutex> lock(g_shotMutex);
    std::wstring path = base + L"." + ext;
    for (int i = 1; g_shotsIssued.count(path) || FileExists(path); ++i)
        path = base + FormatString(L"_%d", i) + L"." + ext;
    g_shotsIssued.insert(path);
    return path;
}

std::wstring MakeLogFilePath() {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm t{};
    gmtime_r(&ts.tv_sec, &t);
    return GetLogFolder() + FormatString(L"%02d%02d%02d%02d%02d%02d.log", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                                         t.tm_hour, t.tm_min, t.tm_sec);
}

void WriteLogFile(const std::string& text) {
    FILE* f = std::fopen(StrW2U8(MakeLogFilePath()).c_str(), "wb");
    if (!f) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

void EnsureDataFolders() {
    for (const auto& dir : {GetDataFolder(), GetDataTempFolder(), GetWatermarkFolder(), GetCookieFolder()})
        if (!FileExists(dir)) MakeDirTree(dir);
}

std::wstring GetInstanceLockPath() {
    // The runtime folder is private to the user's session; without one, the
    // data folder keeps the lock.
    std::wstring runtime = Env("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime[0] == L'/' && IsDirectoryPath(runtime))
        return StripSlash(runtime) + L"/Ombrilo.lock";
    return GetDataFolder() + L"Ombrilo.lock";
}

namespace {
std::mutex g_instanceMutex;
int g_instanceFd = -1;
}  // namespace

bool CheckSingleInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (g_instanceFd >= 0) return false;  // this process is the instance
    std::wstring path = GetInstanceLockPath();
    MakeDirTree(GetPathDir(path));
    int fd = open(StrW2U8(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;  // no lock to be had: don't keep the user from starting
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return true;
    }
    // Kept open (and locked) until the process ends.
    g_instanceFd = fd;
    return false;
}

bool DeleteWelcomeAudio() {
    std::wstring target = GetWatermarkFolder() + L"welcome.mp3";
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(StrW2U8(GetWatermarkFolder()), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code e2;
        if (it->is_directory(e2)) continue;
        if (GetWatermarkFolder() + StrU82W(it->path().filename().string()) == target)
            std::filesystem::remove(it->path(), e2);
    }
    return true;
}

bool SetCurrentDirToDataFolder() { return chdir(StrW2U8(GetDataFolder()).c_str()) == 0; }

bool SetCurrentDirToProgramFolder() {
    std::wstring dir = GetProgramFolder();
    return !dir.empty() && chdir(StrW2U8(dir + L"/").c_str()) == 0;
}

CAppParams* CAppParams::Instance() {
    static CAppParams* instance = new CAppParams();
    return instance;
}

std::wstring CAppParams::GetFileListPath() const { return GetDataFolder() + L"data-info-files.xml"; }
std::wstring CAppParams::GetModeListPath() const { return GetDataFolder() + L"data-info-modes.xml"; }
std::wstring CAppParams::GetTimerLogPath() const { return GetDataFolder() + L"timer-log.txt"; }
std::wstring CAppParams::GetTimerQueuePath() const { return GetDataFolder() + L"timer-queue-job.xml"; }

std::wstring CAppParams::GetModulePath() const {
    std::wstring exe;
    return GetExePath(exe) ? exe : std::wstring();
}

int CAppParams::ModeNameToIndex(const std::wstring& name) {
    if (name == L"Full Screen") return 0;
    if (name == L"Custom") return 2;
    if (name == L"Webcam") return 3;
    if (name == L"Split-screen Recording") return 5;
    if (name == L"Audio") return 6;
    return -1;
}
