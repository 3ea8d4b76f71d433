#pragma once
// Which system the program runs on: the distribution's display name from
// /etc/os-release and the kernel's version. The tests that ask about Windows
// builds and components answer for Linux: false, zero or empty.
#include <cstdint>
#include <string>

struct OsVersion {
    int32_t major = 0, minor = 0, build = 0, revision = 0;
};

// The kernel's version record: release numbers from uname, product type 1
// (workstation), platform id 0.
struct OsVersionInfoEx {
    uint32_t majorVersion = 0, minorVersion = 0, buildNumber = 0, platformId = 0;
    std::wstring servicePack;  // the rest of the kernel release text, e.g. "-13-amd64"
    uint16_t productType = 1;
};

class CSysInfo {
public:
    CSysInfo() = default;
    virtual ~CSysInfo() = default;
    virtual void Init() {}

    // PRETTY_NAME of os-release (else NAME VERSION), "unknown" without one.
    static std::wstring GetOsName();
    static bool GetRtlVersion();
    static bool GetVersionInfo(OsVersionInfoEx& out);
    static int GetOsBits();
    static bool Is64BitOs();
    static int GetCurrentBuild();                        // no Windows build here: 0
    static std::wstring GetProductName();                // os-release NAME, "unknown" without one
    static void GetScreenSize(int& width, int& height);  // the primary monitor
    static int GetProcessBits();

    static bool IsWinXP64();
    static bool IsWinXP();
    static bool IsWin2008R2();
    static bool IsWin2008();
    static bool IsWin2003R2();
    static bool IsWin2003();
    static bool IsWin7();
    static bool IsWin81();
    static bool IsWin8();
    static bool IsWin10();
    static bool IsWin11();
};

// The kernel version (major.minor.patch, revision 0), read once.
const OsVersion& GetOsVersion();
// Files carry no version resource here: 0.0.0.0.
OsVersion GetFileVersion(const std::wstring& path);
bool HasD3DCompiler();      // false: graphics go through OpenGL
bool IsCaptureSupported();  // false: the newer Windows capture path does not exist

// Split out for tests.
std::wstring OsNameFromOsRelease(const std::string& osRelease);
bool ParseKernelRelease(const std::string& release, OsVersionInfoEx& out);
