#include "common/SysHibernateDisable.h"

#include "common/DataFolder.h"
#include "common/PathUtil.h"
#include "common/StrConv.h"
#include "platform/desktop/Power.h"
#include "platform/desktop/ScreenSaver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using ombrilo::desktop::PowerService;

// ---- keep-awake ------------------------------------------------------------

CSysHibernateDisable::~CSysHibernateDisable() { m_worker.Stop(); }

bool CSysHibernateDisable::Start() {
    if (m_worker.IsRunning()) return true;
    m_worker.SetTask(std::packaged_task<bool()>([this] { return KeepAwake(); }));
    m_worker.SetAtomicStopFlag(&m_stop);
    m_worker.start();
    return true;
}

bool CSysHibernateDisable::IsRunning() { return m_worker.IsRunning(); }

bool CSysHibernateDisable::KeepAwake() {
    int inhibitor = PowerService().InhibitSleep("Ombrilo", "Recording");
    {
        ombrilo::desktop::ScreenSaverSuspend screenSaver;
        while (!m_stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (inhibitor >= 0) close(inhibitor);
    return true;
}

// ---- power actions ---------------------------------------------------------

int ExitWindowsAction(int how, bool force) {
    auto& power = PowerService();
    switch (how) {
        case 0: return power.LogOut() ? 1 : 0;
        case 1: return power.PowerOff() ? 1 : 0;
        case 2: return power.Reboot() ? 1 : 0;
        default: return 0;
    }
}

// ---- autostart and shortcuts -------------------------------------------------

namespace {
std::string ConfigHome() { return XdgBaseFolder(XdgKind::Config); }

// Escapes a value for a desktop entry string key (no line breaks survive).
std::string EntryValue(const std::string& v) {
    std::string out;
    for (char c : v) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

std::string DesktopEntry(const std::string& name, const std::string& exec, const std::string& comment,
                         const std::string& icon) {
    std::ostringstream os;
    os << "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" << EntryValue(name) << "\nExec=" << exec << "\n";
    if (!comment.empty()) os << "Comment=" << EntryValue(comment) << "\n";
    if (!icon.empty()) os << "Icon=" << EntryValue(icon) << "\n";
    return os.str();
}
}  // namespace

bool QuoteDesktopExecArg(const std::string& arg, std::string& out) {
    // Inside double quotes '"', '`', '$' and '\' take a backslash; then the
    // whole value gets the string escaping of the entry format, and '%' is
    // doubled so that no field code is seen.
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '\n' || c == '\r') return false;
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    out.clear();
    for (char c : quoted) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '%')
            out += "%%";
        else
            out += c;
    }
    return true;
}

std::string AutoRunEntryPath(const std::wstring& valueName) {
    std::string name = StrW2U8(valueName);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\n') != std::string::npos)
        return {};
    std::string home = ConfigHome();
    if (home.empty()) return {};
    return home + "/autostart/" + name + ".desktop";
}

bool SetAutoRun(bool enable, const std::wstring& valueName, const std::wstring& command) {
    if (valueName.empty() || command.empty()) return false;
    std::string path = AutoRunEntryPath(valueName);
    if (path.empty()) return false;
    if (!enable) {
        std::error_code ec;
        fs::remove(path, ec);
        return !ec;
    }
    std::string exec;
    if (!QuoteDesktopExecArg(StrW2U8(command), exec)) return false;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    return WriteFileAtomic(path, DesktopEntry(StrW2U8(valueName), exec, {}, {}) + "X-GNOME-Autostart-enabled=true\n");
}

bool IsAutoRun(const std::wstring& valueName) {
    std::string path = AutoRunEntryPath(valueName);
    if (path.empty()) return false;
    std::ifstream in(path);
    std::string line;
    bool hasExec = false, hidden = false;
    while (std::getline(in, line)) {
        if (line.rfind("Exec=", 0) == 0 && line.size() > 5) hasExec = true;
        if (line == "Hidden=true") hidden = true;
    }
    return hasExec && !hidden;
}

bool CreateShellLink(const std::wstring& linkPath, const std::wstring& target, const std::wstring& args,
                     const std::wstring& description, const std::wstring& iconPath, int iconIndex) {
    if (linkPath.empty() || target.empty()) return false;
    std::wstring link = linkPath;
    if (ombrilo::FsPath(link).extension() != ".desktop") link += L".desktop";
    std::wstring folder = GetParentFolder(link);
    std::error_code ec;
    if (!fs::is_directory(ombrilo::FsPath(folder), ec)) CreateDirectories(folder);
    if (!fs::is_directory(ombrilo::FsPath(folder), ec)) return false;
    std::string exec;
    if (!QuoteDesktopExecArg(StrW2U8(target), exec)) return false;
    // The arguments come as one text; they are split on blanks and each
    // quoted, so nothing in them is interpreted by the session.
    std::istringstream words(StrW2U8(args));
    for (std::string w; words >> w;) {
        std::string q;
        if (!QuoteDesktopExecArg(w, q)) return false;
        exec += " " + q;
    }
    std::string name = ombrilo::FsPath(link).stem().string();
    std::string entry = DesktopEntry(name, exec, StrW2U8(description), StrW2U8(iconPath));
    entry += "Path=" + EntryValue(StrW2U8(folder)) + "\n";
    return WriteFileAtomic(StrW2U8(link), entry);
}

bool CreateDirectories(const std::wstring& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(ombrilo::FsPath(path), ec);
    return fs::is_directory(ombrilo::FsPath(path), ec);
}

std::wstring GetParentFolder(const std::wstring& path) {
    if (path.size() <= 1) return path;
    std::wstring p = path;
    if (p.back() == L'/') {  // a folder path: drop its separator only
        p.pop_back();
        return p;
    }
    size_t cut = p.find_last_of(L'/');
    if (cut == std::wstring::npos) return L"";
    if (cut == 0) return L"/";
    return p.substr(0, cut);
}
