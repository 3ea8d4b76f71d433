#include "common/SysSpecialFolder.h"

#include "common/DataFolder.h"
#include "common/PathUtil.h"
#include "common/StrConv.h"

#include <cstdlib>
#include <fstream>

namespace {
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string Home() { return Env("HOME"); }

// Unquotes a user-dirs.dirs value and expands a leading $HOME.
std::string ParseUserDirValue(std::string v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0) v = Home() + v.substr(5);
    return v;
}
}  // namespace

std::string CSysSpecialFolder::XdgUserDir(const char* key, const char* fallback) {
    std::string v = Env(key);
    if (!v.empty() && v[0] == '/') return v;
    std::ifstream in(XdgBaseFolder(XdgKind::Config) + "/user-dirs.dirs");
    std::string line, prefix = std::string(key) + "=";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) != 0) continue;
        std::string val = ParseUserDirValue(line.substr(prefix.size()));
        if (!val.empty() && val[0] == '/') return val;
    }
    std::string h = Home();
    return h.empty() ? std::string() : h + "/" + fallback;
}

std::wstring CSysSpecialFolder::GetSpecialFolder(int csidl) {
    std::string dir;
    switch (csidl) {
        case CSIDL_COMMON_APPDATA: dir = XdgBaseFolder(XdgKind::Data); break;
        case CSIDL_APPDATA: dir = XdgBaseFolder(XdgKind::Config); break;
        case CSIDL_DESKTOP:
        case CSIDL_DESKTOPDIRECTORY:
        case CSIDL_COMMON_DESKTOPDIRECTORY: dir = XdgUserDir("XDG_DESKTOP_DIR", "Desktop"); break;
        case CSIDL_PERSONAL: dir = XdgUserDir("XDG_DOCUMENTS_DIR", "Documents"); break;
        case CSIDL_MYMUSIC: dir = XdgUserDir("XDG_MUSIC_DIR", "Music"); break;
        case CSIDL_MYVIDEO: dir = XdgUserDir("XDG_VIDEOS_DIR", "Videos"); break;
        case CSIDL_MYPICTURES: dir = XdgUserDir("XDG_PICTURES_DIR", "Pictures"); break;
        case CSIDL_PROGRAMS: dir = XdgBaseFolder(XdgKind::Data) + "/applications"; break;
        case CSIDL_COMMON_PROGRAMS: dir = "/usr/share/applications"; break;
        case CSIDL_STARTUP: dir = XdgBaseFolder(XdgKind::Config) + "/autostart"; break;
        case CSIDL_RECENT: dir = XdgBaseFolder(XdgKind::Data); break;
        case CSIDL_FONTS: dir = XdgBaseFolder(XdgKind::Data) + "/fonts"; break;
        case CSIDL_FAVORITES:
        case CSIDL_PROFILE: dir = Home(); break;
        case CSIDL_WINDOWS: dir = "/"; break;
        case CSIDL_PROGRAM_FILES: dir = "/usr/bin"; break;
        default: break;
    }
    if (dir.empty() || dir.size() < 1 || dir[0] != '/') return {};
    std::wstring w = StrU82W(dir);
    NormalizeDirPath(w);
    return w;
}

std::wstring CSysSpecialFolder::GetDownloadsFolder() {
    std::string d = XdgUserDir("XDG_DOWNLOAD_DIR", "Downloads");
    return d.empty() ? std::wstring() : StrU82W(d);
}
