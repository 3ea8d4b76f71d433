#pragma once
// The user's special folders, from the XDG base and user directories. Every
// getter returns a folder path ending in '/', or an empty text when it cannot
// be resolved; nothing is created.
#include <string>

// The folder numbers the callers use.
enum : int {
    CSIDL_DESKTOP = 0,
    CSIDL_PROGRAMS = 2,
    CSIDL_PERSONAL = 5,
    CSIDL_FAVORITES = 6,
    CSIDL_STARTUP = 7,
    CSIDL_RECENT = 8,
    CSIDL_MYMUSIC = 13,
    CSIDL_MYVIDEO = 14,
    CSIDL_DESKTOPDIRECTORY = 16,
    CSIDL_FONTS = 20,
    CSIDL_COMMON_PROGRAMS = 23,
    CSIDL_COMMON_DESKTOPDIRECTORY = 25,
    CSIDL_APPDATA = 26,
    CSIDL_COMMON_APPDATA = 35,
    CSIDL_WINDOWS = 36,
    CSIDL_PROGRAM_FILES = 38,
    CSIDL_MYPICTURES = 39,
    CSIDL_PROFILE = 40,
};

class CSysSpecialFolder {
public:
    virtual ~CSysSpecialFolder() = default;

    static std::wstring GetSpecialFolder(int csidl);
    // The program's data lives per user here: $XDG_DATA_HOME.
    static std::wstring GetCommonAppData() { return GetSpecialFolder(CSIDL_COMMON_APPDATA); }
    static std::wstring GetDesktop() { return GetSpecialFolder(CSIDL_DESKTOP); }
    static std::wstring GetPrograms() { return GetSpecialFolder(CSIDL_PROGRAMS); }
    static std::wstring GetDocuments() { return GetSpecialFolder(CSIDL_PERSONAL); }
    static std::wstring GetFavorites() { return GetSpecialFolder(CSIDL_FAVORITES); }
    static std::wstring GetStartup() { return GetSpecialFolder(CSIDL_STARTUP); }
    static std::wstring GetRecent() { return GetSpecialFolder(CSIDL_RECENT); }
    static std::wstring GetMusic() { return GetSpecialFolder(CSIDL_MYMUSIC); }
    static std::wstring GetVideos() { return GetSpecialFolder(CSIDL_MYVIDEO); }
    static std::wstring GetDesktopDirectory() { return GetSpecialFolder(CSIDL_DESKTOPDIRECTORY); }
    static std::wstring GetFonts() { return GetSpecialFolder(CSIDL_FONTS); }
    static std::wstring GetCommonPrograms() { return GetSpecialFolder(CSIDL_COMMON_PROGRAMS); }
    static std::wstring GetCommonDesktop() { return GetSpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY); }
    static std::wstring GetCommonDesktopDirectory() { return GetSpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY); }
    static std::wstring GetAppData() { return GetSpecialFolder(CSIDL_APPDATA); }
    static std::wstring GetWindowsFolder() { return GetSpecialFolder(CSIDL_WINDOWS); }
    static std::wstring GetProgramFiles() { return GetSpecialFolder(CSIDL_PROGRAM_FILES); }
    static std::wstring GetPictures() { return GetSpecialFolder(CSIDL_MYPICTURES); }
    static std::wstring GetProfile() { return GetSpecialFolder(CSIDL_PROFILE); }
    // Without a trailing separator.
    static std::wstring GetDownloadsFolder();

    // An XDG user directory (key such as "XDG_VIDEOS_DIR"): the environment,
    // then $XDG_CONFIG_HOME/user-dirs.dirs, then $HOME/fallback. No trailing '/'.
    static std::string XdgUserDir(const char* key, const char* fallback);
};
