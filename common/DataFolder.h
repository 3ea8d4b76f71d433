#pragma once
// Where the program keeps its state, per user and split by kind as the XDG
// base directories ask (each with the program's folder "Ombrilo/" inside):
//   configuration  $XDG_CONFIG_HOME  setting.ini, config-*.ini, the registry store
//   data           $XDG_DATA_HOME    lists and records: modes, recordings, tasks, watermarks
//   cache          $XDG_CACHE_HOME   temporary files
//   state          $XDG_STATE_HOME   logs
// An unset or relative variable falls back to its default under $HOME.
// Nothing is cached; each getter builds its text again.
#include <string>

enum class XdgKind { Config, Data, Cache, State };

// The base folder of a kind ("~/.config" ...), no trailing '/'; empty when
// neither the variable nor $HOME is usable.
std::string XdgBaseFolder(XdgKind kind);
// $XDG_RUNTIME_DIR (sockets, locks) when it is an absolute path, no trailing
// '/'; empty otherwise (it has no default).
std::string XdgRuntimeFolder();
// A folder for sockets that only this user can reach: $XDG_RUNTIME_DIR, or
// without it "ombrilo-<uid>" in $TMPDIR (else /tmp), created with mode 0700.
// That folder is used only when it is a real folder (not a link) owned by
// this user with mode 0700: in a shared folder another user may have made it
// first. Empty when it cannot be had; `why` then says what was wrong.
std::string PrivateRuntimeFolder(std::string* why = nullptr);
// The program's folder of each kind; each ends with '/'; empty when its
// base folder is unknown (no variable and no $HOME). The log is in state.
std::wstring GetConfigFolder();
std::wstring GetDataFolder();
std::wstring GetCacheFolder();
std::wstring GetStateFolder();

std::wstring GetCommonAppDataFolder();  // $XDG_DATA_HOME, no trailing '/'
std::wstring GetSettingIniPath();       // configuration
std::wstring GetFontSettingPath();      // configuration
std::wstring GetKeyboardSettingPath();  // configuration
std::wstring GetDataConfigIniPath();    // configuration
std::wstring GetWatermarkListPath();    // data
std::wstring GetWatermarkFolder();      // data
std::wstring GetCookieFolder();         // data
std::wstring GetCookieFilePath();       // data
std::wstring GetDataTempFolder();       // cache
std::wstring GetLogFolder();            // state

std::wstring GetMyVideosFolder();           // XDG videos folder, no trailing '/'
std::wstring GetProgramFolder();            // folder of the running program, no trailing '/'
void GetProgramFolderBuf(wchar_t* buffer);  // 260 characters
std::wstring GetProgramConfigIniPath();
void GetDesktopFolder(wchar_t* buffer);  // 260 characters; untouched when unknown

// out_dir + "/screenshot_" + local time stamp with milliseconds + "." + the
// format name lower-cased. A path already handed out in this process, or
// present on disk, gets "_1", "_2", ... before the extension, so two
// screenshots in one millisecond never share a file.
std::wstring MakeScreenshotPathIn(const std::wstring& outDir, const std::wstring& formatName);

std::wstring MakeLogFilePath();
void WriteLogFile(const std::string& text);
void EnsureDataFolders();
// The instance lock: taken by this process (kept until it ends), held by
// another running instance, or not to be had at all (the lock file cannot be
// opened or locked: a folder in its place, no rights, ...).
enum class InstanceLock { Acquired, HeldByOther, Failed };
// The first caller in a process takes the lock; later calls in the same
// process find it taken by themselves. On Failed, `why` names the path and
// the reason.
InstanceLock LockSingleInstance(std::string* why = nullptr);
// The lock on one file: on Acquired `fd` holds it open and locked.
InstanceLock LockInstanceFile(const std::string& path, int& fd, std::string* why = nullptr);
// True when this process may not run as the instance: another one holds the
// lock, or the lock cannot be taken (failing closed, so that two instances
// never run side by side).
bool CheckSingleInstance();
std::wstring GetInstanceLockPath();
bool DeleteWelcomeAudio();
bool SetCurrentDirToDataFolder();
bool SetCurrentDirToProgramFolder();

// MakeScreenshotPath(format), which takes the folder from the settings store,
// belongs to the application core (core/ScreenshotPath.h).
