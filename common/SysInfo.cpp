#include "common/SysInfo.h"

#include "common/MonitorInfo.h"
#include "common/StrConv.h"

#include <sys/utsname.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace {
std::map<std::string, std::string> ParseOsRelease(const std::string& text) {
    std::map<std::string, std::string> kv;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        std::string v = line.substr(eq + 1);
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        kv[line.substr(0, eq)] = v;
    }
    return kv;
}

std::string ReadOsRelease() {
    for (const char* p : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(p);
        if (!in) continue;
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    return {};
}

std::mutex g_versionLock;
OsVersionInfoEx g_rtl;
bool g_rtlOk = false;
}  // namespace

std::wstring OsNameFromOsRelease(const std::string& osRelease) {
    auto kv = ParseOsRelease(osRelease);
    if (!kv["PRETTY_NAME"].empty()) return StrU82W(kv["PRETTY_NAME"]);
    if (!kv["NAME"].empty()) return StrU82W(kv["VERSION"].empty() ? kv["NAME"] : kv["NAME"] + " " + kv["VERSION"]);
    return L"unknown";
}

bool ParseKernelRelease(const std::string& release, OsVersionInfoEx& out) {
    unsigned major = 0, minor = 0, patch = 0;
    int used = 0;
    if (std::sscanf(release.c_str(), "%u.%u%n", &major, &minor, &used) < 2) return false;
    std::string rest = release.substr(static_cast<size_t>(used));
    if (!rest.empty() && rest[0] == '.') {
        int more = 0;
        if (std::sscanf(rest.c_str(), ".%u%n", &patch, &more) == 1) rest = rest.substr(static_cast<size_t>(more));
    }
    out = OsVersionInfoEx{};
    out.majorVersion = major;
    out.minorVersion = minor;
    out.buildNumber = patch;
    out.servicePack = StrU82W(rest);
    return true;
}

std::wstring CSysInfo::GetOsName() { return OsNameFromOsRelease(ReadOsRelease()); }

bool CSysInfo::GetRtlVersion() {
    std::lock_guard<std::mutex> lk(g_versionLock);
    if (g_rtlOk) return true;
    utsname u{};
    if (uname(&u) != 0) return false;
    g_rtlOk = ParseKernelRelease(u.release, g_rtl);
    return g_rtlOk;
}

bool CSysInfo::GetVersionInfo(OsVersionInfoEx& out) {
    if (!GetRtlVersion()) {
        out = OsVersionInfoEx{};
        out.productType = 0;
        return false;
    }
    std::lock_guard<std::mutex> lk(g_versionLock);
    out = g_rtl;
    return true;
}

int CSysInfo::GetOsBits() {
    utsname u{};
    if (uname(&u) != 0) return 32;
    std::string m = u.machine;
    return (m == "x86_64" || m == "aarch64" || m == "ppc64le" || m == "s390x" || m == "riscv64") ? 64 : 32;
}

bool CSysInfo::Is64BitOs() { return GetOsBits() == 64; }
int CSysInfo::GetCurrentBuild() { return 0; }

std::wstring CSysInfo::GetProductName() {
    auto kv = ParseOsRelease(ReadOsRelease());
    return kv["NAME"].empty() ? L"unknown" : StrU82W(kv["NAME"]);
}

void CSysInfo::GetScreenSize(int& width, int& height) {
    width = height = 0;
    for (auto& m : EnumMonitorInfo()) {
        if (m.dwFlags & MONITORINFOF_PRIMARY) {
            width = m.rcMonitor.Width();
            height = m.rcMonitor.Height();
        }
    }
}

int CSysInfo::GetProcessBits() { return static_cast<int>(sizeof(void*) * 8); }

// The Windows name tests never match here.
bool CSysInfo::IsWinXP64() { return false; }
bool CSysInfo::IsWinXP() { return false; }
bool CSysInfo::IsWin2008R2() { return false; }
bool CSysInfo::IsWin2008() { return false; }
bool CSysInfo::IsWin2003R2() { return false; }
bool CSysInfo::IsWin2003() { return false; }
bool CSysInfo::IsWin7() { return false; }
bool CSysInfo::IsWin81() { return false; }
bool CSysInfo::IsWin8() { return false; }
bool CSysInfo::IsWin10() { return false; }
bool CSysInfo::IsWin11() { return false; }

const OsVersion& GetOsVersion() {
    static const OsVersion v = [] {
        OsVersion o;
        OsVersionInfoEx info;
        if (CSysInfo::GetVersionInfo(info)) {
            o.major = static_cast<int32_t>(info.majorVersion);
            o.minor = static_cast<int32_t>(info.minorVersion);
            o.build = static_cast<int32_t>(info.buildNumber);
        }
        return o;
    }();
    return v;
}

OsVersion GetFileVersion(const std::wstring&) { return {}; }
bool HasD3DCompiler() { return false; }
bool IsCaptureSupported() { return false; }
