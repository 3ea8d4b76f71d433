#pragma once
// Where the program keeps its state: one data folder per user,
// $XDG_DATA_HOME/Ombrilo/ (default ~/.local/share/Ombrilo/), and the names of
// every file in it. Nothing is cached; each getter builds its text again.
#include <string>

std::wstring GetCommonAppDataFolder();  // $XDG_DATA_HOME, no trailing '/'
std::wstring GetDataFolder();           // ends with '/'
std::wstring GetSettingIniPath();
std::wstring GetFontSettingPath();
std::wstring GetKeyboardSettingPath();
std::wstring GetWatermarkListPath();
std::wstring GetDataTempFolder();
std::wstring GetWatermarkFolder();
std::wstring GetCookieFolder();
std::wstring GetCookieFilePath();
std::wstring GetLogFolder();
std::wstring GetDataConfigIniPath();

// $XDG_STATE_HOME/Ombrilo/ (default ~/.local/state/Ombrilo/), ends with '/';
// empty without XDG_STATE_HOME and HOME. The program's log lives here.
std::wstring GetStateFolder();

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

// MakeScreenshotPath(format) itself is in common/ScreenshotPath.h: it reads
// the business object's settings, so only code linked with the core uses it.
