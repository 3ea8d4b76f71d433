#include "common/DataFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include "common/AppParams.h"
#include "common/PathUtil.h"
#include "common/StoredFile.h"
#include "common/StrConv.h"
#include "common/SysSpecialFolder.h"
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
std::wstring UserDir(const char* key, const char* fallback) {
    return StripSlash(StrU82W(CSysSpecialFolder::XdgUserDir(key, fallback)));
}

}  // namespace

std::string XdgBaseFolder(XdgKind kind) {
    const char* var = "XDG_DATA_HOME";
    const char* fallback = "/.local/share";
    switch (kind) {
        case XdgKind::Config: var = "XDG_CONFIG_HOME", fallback = "/.config"; break;
        case XdgKind::Cache: var = "XDG_CACHE_HOME", fallback = "/.cache"; break;
        case XdgKind::State: var = "XDG_STATE_HOME", fallback = "/.local/state"; break;
        case XdgKind::Data: break;
    }
    std::string v = StrW2U8(StripSlash(Env(var)));
    if (!v.empty() && v[0] == '/') return v;
    std::string home = StrW2U8(Home());
    return home.empty() ? std::string() : home + fallback;
}

std::string XdgRuntimeFolder() {
    std::string v = StrW2U8(StripSlash(Env("XDG_RUNTIME_DIR")));
    return !v.empty() && v[0] == '/' ? v : std::string();
}

std::string PrivateRuntimeFolder(std::string* why) {
    std::string runtime = XdgRuntimeFolder();
    if (!runtime.empty()) return runtime;
    std::string base = StrW2U8(StripSlash(Env("TMPDIR")));
    if (base.empty() || base[0] != '/') base = "/tmp";
    const std::string dir = base + "/ombrilo-" + std::to_string(getuid());
    if (mkdir(dir.c_str(), 0700) == 0) {
        // The umask may have taken bits the owner needs.
        chmod(dir.c_str(), 0700);
    } else if (errno != EEXIST) {
        if (why) *why = dir + ": " + std::strerror(errno);
        return {};
    }
    // lstat: a link there is refused, whatever it points to.
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0) {
        if (why) *why = dir + ": " + std::strerror(errno);
        return {};
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 07777) != 0700) {
        if (why) {
            char detail[96];
            std::snprintf(detail, sizeof detail, " is not a private folder of this user (%s, owner %u, mode %04o)",
                          S_ISLNK(st.st_mode)   ? "a link"
                          : S_ISDIR(st.st_mode) ? "a folder"
                                                : "not a folder",
                          unsigned(st.st_uid), unsigned(st.st_mode & 07777));
            *why = dir + detail;
        }
        return {};
    }
    return dir;
}

namespace {
std::wstring ProgramFolderOf(XdgKind kind) {
    std::string base = XdgBaseFolder(kind);
    return base.empty() ? std::wstring() : StrU82W(base) + L"/Ombrilo/";
}
}  // namespace

std::wstring GetConfigFolder() { return ProgramFolderOf(XdgKind::Config); }
std::wstring GetDataFolder() { return ProgramFolderOf(XdgKind::Data); }
std::wstring GetCacheFolder() { return ProgramFolderOf(XdgKind::Cache); }
std::wstring GetStateFolder() { return ProgramFolderOf(XdgKind::State); }

std::wstring GetCommonAppDataFolder() { return StrU82W(XdgBaseFolder(XdgKind::Data)); }
std::wstring GetSettingIniPath() { return GetConfigFolder() + L"setting.ini"; }
std::wstring GetFontSettingPath() { return GetConfigFolder() + L"config-font.ini"; }
std::wstring GetKeyboardSettingPath() { return GetConfigFolder() + L"config-keyboard.ini"; }
std::wstring GetDataConfigIniPath() { return GetConfigFolder() + L"config.ini"; }
std::wstring GetWatermarkListPath() { return GetDataFolder() + L"data-wtmrks.xml"; }
std::wstring GetWatermarkFolder() { return GetDataFolder() + L"watermark/"; }
std::wstring GetCookieFolder() { return GetDataFolder() + L"cookie/"; }
std::wstring GetCookieFilePath() { return GetCookieFolder() + L"cookie.dat"; }
std::wstring GetDataTempFolder() { return GetCacheFolder() + L"temp/"; }
std::wstring GetLogFolder() { return GetStateFolder() + L"log/"; }

std::wstring GetMyVideosFolder() { return UserDir("XDG_VIDEOS_DIR", "Videos"); }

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
    std::wstring dir = UserDir("XDG_DESKTOP_DIR", "Desktop");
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
    // A new file of its own: nothing already there (a link) is written through.
    int fd = open(StrW2U8(MakeLogFilePath()).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  ombrilo::kStoredFileMode);
    if (fd < 0) return;
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
}

void EnsureDataFolders() {
    for (const auto& dir : {GetConfigFolder(), GetDataFolder(), GetDataTempFolder(), GetWatermarkFolder(),
                            GetCookieFolder(), GetStateFolder()})
        if (!FileExists(dir)) MakeDirTree(dir);
    // Temporary files of saves that a crash or kill cut short.
    ombrilo::RemoveLeftoverTempFiles(StrW2U8(GetConfigFolder()), true);
    for (const auto& dir : {GetDataFolder(), GetStateFolder()}) ombrilo::RemoveLeftoverTempFiles(StrW2U8(dir), false);
}

std::wstring GetInstanceLockPath() {
    // The runtime folder is private to the user's session; without one, the
    // data folder keeps the lock.
    std::wstring runtime = StrU82W(XdgRuntimeFolder());
    if (!runtime.empty() && IsDirectoryPath(runtime)) return runtime + L"/Ombrilo.lock";
    return GetDataFolder() + L"Ombrilo.lock";
}

namespace {
std::mutex g_instanceMutex;
int g_instanceFd = -1;
}  // namespace

InstanceLock LockInstanceFile(const std::string& path, int& fd, std::string* why) {
    fd = -1;
    auto fail = [&](const char* what) {
        if (why) *why = path + ": " + what;
        return InstanceLock::Failed;
    };
    // A lock that cannot be had means "don't start": two instances would
    // share every data file. Links are not followed.
    int f = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (f < 0) return fail(errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
    struct stat st {};
    if (fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(f);
        return fail("it is not a plain file");
    }
    if (flock(f, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        close(f);
        if (err == EWOULDBLOCK) return InstanceLock::HeldByOther;
        return fail(std::strerror(err));
    }
    fd = f;
    return InstanceLock::Acquired;
}

InstanceLock LockSingleInstance(std::string* why) {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (g_instanceFd >= 0) return InstanceLock::Acquired;  // this process is the instance
    const std::wstring path = GetInstanceLockPath();
    MakeDirTree(GetPathDir(path));
    // Kept open (and locked) until the process ends.
    return LockInstanceFile(StrW2U8(path), g_instanceFd, why);
}

bool CheckSingleInstance() { return LockSingleInstance() != InstanceLock::Acquired; }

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
std::wstring CAppParams::GetTimerLogPath() const { return GetStateFolder() + L"timer-log.txt"; }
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
