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
// True when another instance of the program holds the instance lock. The
// first caller in a process takes the lock and keeps it until it ends.
bool CheckSingleInstance();
std::wstring GetInstanceLockPath();
bool DeleteWelcomeAudio();
bool SetCurrentDirToDataFolder();
bool SetCurrentDirToProgramFolder();

// MakeScreenshotPath(format), which takes the folder from the settings store,
// belongs to the application core (core/ScreenshotPath.h).
