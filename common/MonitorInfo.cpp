#include "common/MonitorInfo.h"

#include "common/StrConv.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/WindowActions.h"
#include "platform/x11/X11Display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <grp.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cwchar>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace x11 = ombrilo::x11;

namespace {
// The work area of the current desktop, or nothing.
bool ReadWorkArea(Display* dpy, SysRect& out) {
    auto readLongs = [&](const char* name, std::vector<long>& v) {
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        x11::ErrorTrap trap(dpy);
        int rc = XGetWindowProperty(dpy, DefaultRootWindow(dpy), x11::InternAtom(dpy, name), 0, 1024, False,
                                    XA_CARDINAL, &type, &format, &n, &after, &data);
        bool ok = rc == Success && !trap.failed() && data && format == 32;
        if (ok) v.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + n);
        if (data) XFree(data);
        return ok;
    };
    std::vector<long> area, desk;
    if (!readLongs("_NET_WORKAREA", area) || area.size() < 4) return false;
    size_t d = readLongs("_NET_CURRENT_DESKTOP", desk) && !desk.empty() ? static_cast<size_t>(desk[0]) : 0;
    if (area.size() < (d + 1) * 4) d = 0;
    out = SysRect{static_cast<int32_t>(area[d * 4]), static_cast<int32_t>(area[d * 4 + 1]),
                  static_cast<int32_t>(area[d * 4] + area[d * 4 + 2]),
                  static_cast<int32_t>(area[d * 4 + 1] + area[d * 4 + 3])};
    return true;
}

std::atomic<int> g_sequence{0};

std::string ReadFirstLine(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::string s;
    std::getline(in, s);
    return s;
}
}  // namespace

std::vector<MonitorInfoRec> EnumMonitorInfo() {
    std::vector<MonitorInfoRec> out;
    Display* dpy = ThreadXDisplay();
    if (!dpy) return out;
    SysRect work;
    bool hasWork = ReadWorkArea(dpy, work);
    for (auto& m : x11::ListMonitors(dpy)) {
        MonitorInfoRec rec;
        rec.rcMonitor = SysRect{m.x, m.y, m.x + m.width, m.y + m.height};
        rec.rcWork = rec.rcMonitor;
        if (hasWork) {
            SysRect w{std::max(work.left, rec.rcMonitor.left), std::max(work.top, rec.rcMonitor.top),
                      std::min(work.right, rec.rcMonitor.right), std::min(work.bottom, rec.rcMonitor.bottom)};
            if (w.Width() > 0 && w.Height() > 0) rec.rcWork = w;
        }
        rec.dwFlags = m.primary ? MONITORINFOF_PRIMARY : 0;
        out.push_back(rec);
    }
    return out;
}

std::vector<SysRect> EnumMonitorRects() {
    std::vector<SysRect> out;
    for (auto& m : EnumMonitorInfo()) out.push_back(m.rcMonitor);
    return out;
}

std::vector<AdapterDesc> EnumAdapterDescs() {
    namespace fs = std::filesystem;
    std::vector<AdapterDesc> out;
    std::error_code ec;
    std::vector<fs::path> cards;
    for (auto& e : fs::directory_iterator("/sys/class/drm", ec)) {
        std::string n = e.path().filename().string();
        if (n.rfind("card", 0) == 0 && n.find('-') == std::string::npos) cards.push_back(e.path());
    }
    std::sort(cards.begin(), cards.end());
    for (auto& c : cards) {
        AdapterDesc d;
        d.vendorId = static_cast<uint32_t>(std::strtoul(ReadFirstLine(c / "device/vendor").c_str(), nullptr, 16));
        d.deviceId = static_cast<uint32_t>(std::strtoul(ReadFirstLine(c / "device/device").c_str(), nullptr, 16));
        d.revision = static_cast<uint32_t>(std::strtoul(ReadFirstLine(c / "device/revision").c_str(), nullptr, 16));
        std::string driver = fs::read_symlink(c / "device/driver", ec).filename().string();
        d.description = StrU82W(driver.empty() ? c.filename().string() : driver + " (" + c.filename().string() + ")");
        d.luid = static_cast<int64_t>(out.size());
        d.descriptionOem = SStrToOemCp(d.description);
        out.push_back(d);
    }
    if (out.empty()) {
        AdapterDesc d;
        d.description = L"Software Adapter";
        d.descriptionOem = SStrToOemCp(d.description);
        out.push_back(d);
    }
    return out;
}

bool IsInternetConnected() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
        if ((a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) &&
            (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6))
            up = true;
    }
    freeifaddrs(list);
    return up;
}

bool IsUserInAdminGroup() {
    if (geteuid() == 0) return true;
    int n = getgroups(0, nullptr);
    if (n <= 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    n = getgroups(n, groups.data());
    for (int i = 0; i < n; ++i) {
        if (group* g = getgrgid(groups[static_cast<size_t>(i)])) {
            std::string name = g->gr_name;
            if (name == "sudo" || name == "wheel" || name == "admin") return true;
        }
    }
    return false;
}

uint64_t GetDiskTotalFreeBytes(const std::wstring& path) {
    struct statvfs st {};
    if (statvfs(StrW2U8(path).c_str(), &st) != 0) return 0;
    return static_cast<uint64_t>(st.f_bfree) * st.f_frsize;
}

void FitSizeInBox(double& width, double& height) {
    const double r = height / width;
    if (height >= 295) {
        height = 295;
        width = 295 / r;
        if (width > 395) {
            width = 395;
            height = 395 * r;
        }
    }
    if (width >= 395) {
        width = 395;
        height = 395 * r;
        if (height >= 295) {
            height = 295;
            width = 295 / r;
        }
    }
}

std::wstring GetLocalTimeTextOf(const SYSTEMTIME& st) {
    wchar_t buf[64];
    std::swprintf(buf, 64, L"%04d/%02d/%02d/ %02d-%02d-%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                  st.wSecond);
    return buf;
}

std::wstring GetLocalTimeText() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return GetLocalTimeTextOf(st);
}

uint64_t GetUtcTimeNumberOf(const SYSTEMTIME& u) {
    return (u.wYear % 100) * 10000000000ULL + u.wMonth * 100000000ULL + u.wDay * 1000000ULL + u.wHour * 10000ULL +
           u.wMinute * 100ULL + u.wSecond;
}

uint64_t GetUtcTimeNumber() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    gmtime_r(&now, &t);
    return GetUtcTimeNumberOf(SystemTimeFromTm(t));
}

std::string MakeFileTimeStampUtf8() { return StrW2U8(MakeFileTimeStamp()); }

std::wstring NextSequenceText() { return std::to_wstring(g_sequence.fetch_add(1)); }

size_t AsciiToLowerInPlace(wchar_t* text) {
    if (!text) return 0;
    size_t n = 0;
    for (; text[n]; ++n)
        if (text[n] >= L'A' && text[n] <= L'Z') text[n] = static_cast<wchar_t>(text[n] + 32);
    return n;
}

size_t AsciiToUpperInPlace(wchar_t* text) {
    if (!text) return 0;
    size_t n = 0;
    for (; text[n]; ++n)
        if (text[n] >= L'a' && text[n] <= L'z') text[n] = static_cast<wchar_t>(text[n] - 32);
    return n;
}

bool StripQuotes(wchar_t* text) {
    if (!text || !*text) return false;
    wchar_t* last = std::wcsrchr(text, L'"');
    if (!last) return false;
    *last = 0;
    size_t len = std::wcslen(text);
    std::wmemmove(text, text + 1, len);  // drops the first character, keeps the terminator
    return text[0] != 0;
}
