#pragma once
// The monitor list and small system utilities kept beside it.
#include "common/DesktopTypes.h"
#include "common/TimeFormat.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t MONITORINFOF_PRIMARY = 1;

struct MonitorInfoRec {
    uint32_t cbSize = 40;
    SysRect rcMonitor;  // root coordinates
    SysRect rcWork;     // the monitor less the panels (_NET_WORKAREA)
    uint32_t dwFlags = 0;
};

// In the one monitor order the capture module uses; exactly one record has
// MONITORINFOF_PRIMARY. Empty without a display.
std::vector<MonitorInfoRec> EnumMonitorInfo();
std::vector<SysRect> EnumMonitorRects();

// The GPUs the system exposes (DRM devices); one software adapter when there
// is none.
struct AdapterDesc {
    std::wstring description;
    uint32_t vendorId = 0, deviceId = 0, subSysId = 0, revision = 0;
    uint64_t dedicatedVideoMemory = 0, dedicatedSystemMemory = 0, sharedSystemMemory = 0;
    int64_t luid = 0;
    std::string descriptionOem;
};
std::vector<AdapterDesc> EnumAdapterDescs();

// A network interface other than loopback is up and has an address.
bool IsInternetConnected();
// Root, or a member of the administrators' groups (sudo, wheel, admin).
bool IsUserInAdminGroup();
// All free bytes of the path's file system (not only those available to us).
uint64_t GetDiskTotalFreeBytes(const std::wstring& path);
void FitSizeInBox(double& width, double& height);
std::wstring GetLocalTimeText();
std::wstring GetLocalTimeTextOf(const SYSTEMTIME& st);
uint64_t GetUtcTimeNumber();
uint64_t GetUtcTimeNumberOf(const SYSTEMTIME& utc);
std::string MakeFileTimeStampUtf8();
std::wstring NextSequenceText();
size_t AsciiToLowerInPlace(wchar_t* text);
size_t AsciiToUpperInPlace(wchar_t* text);
bool StripQuotes(wchar_t* text);
