#include "common/TimeFormat.h"

#include <sys/time.h>

#include <cerrno>
#include <cwchar>
#include <filesystem>
#include <system_error>

#include "common/StrConv.h"

SYSTEMTIME SystemTimeFromTm(const std::tm& t, int ms) {
    SYSTEMTIME st;
    st.wYear = static_cast<uint16_t>(t.tm_year + 1900);
    st.wMonth = static_cast<uint16_t>(t.tm_mon + 1);
    st.wDayOfWeek = static_cast<uint16_t>(t.tm_wday);
    st.wDay = static_cast<uint16_t>(t.tm_mday);
    st.wHour = static_cast<uint16_t>(t.tm_hour);
    st.wMinute = static_cast<uint16_t>(t.tm_min);
    st.wSecond = static_cast<uint16_t>(t.tm_sec);
    st.wMilliseconds = static_cast<uint16_t>(ms);
    return st;
}

void GetLocalTime(SYSTEMTIME* st) {
    if (!st) return;
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm t{};
    time_t secs = ts.tv_sec;
    localtime_r(&secs, &t);
    *st = SystemTimeFromTm(t, static_cast<int>(ts.tv_nsec / 1000000));
}

std::wstring MakeFileTimeStampOf(const SYSTEMTIME& st) {
    return FormatString(L"%04d%02d%02d_%02d-%02d-%02d", int(st.wYear), int(st.wMonth), int(st.wDay), int(st.wHour),
                        int(st.wMinute), int(st.wSecond));
}

std::wstring MakeFileTimeStamp() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return MakeFileTimeStampOf(st);
}

std::wstring FormatTimeStampMs(const SYSTEMTIME& st) {
    return FormatString(L"%04d%02d%02d_%02d%02d%02d%04d", int(st.wYear), int(st.wMonth), int(st.wDay), int(st.wHour),
                        int(st.wMinute), int(st.wSecond), int(st.wMilliseconds));
}

std::wstring GetLocalTimeStamp() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return FormatTimeStampMs(st);
}

std::wstring FormatDuration(int32_t seconds, bool spaced) {
    if (seconds < 0) return L"Unknown";
    const wchar_t* fmt = spaced ? L"%.2d : %.2d : %.2d" : L"%.2d:%.2d:%.2d";
    return FormatString(fmt, int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
}

double ScaleToSizeUnit(uint64_t bytes, const wchar_t** unit) {
    static const wchar_t* const kUnits[] = {L"B", L"KB", L"MB", L"GB", L"TB"};
    double value = static_cast<double>(bytes);
    int index = 0;
    while (value >= 1024.0 && index < 4) {
        value /= 1024.0;
        ++index;
    }
    if (unit) *unit = kUnits[index];
    return value;
}

std::wstring FormatFileSize(uint64_t bytes) {
    const wchar_t* unit = nullptr;
    double value = ScaleToSizeUnit(bytes, &unit);
    return FormatString(L"%.2f%ls", value, unit);
}

uint64_t GetFileSize64(const std::wstring& path) {
    std::error_code ec;
    std::filesystem::path p(StrW2U8(path));
    if (!std::filesystem::is_regular_file(p, ec)) return 0;
    auto size = std::filesystem::file_size(p, ec);
    return ec ? 0 : static_cast<uint64_t>(size);
}

std::wstring FormatLocalTime(const std::wstring& format) {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return FormatString(format.c_str(), int(st.wYear), int(st.wMonth), int(st.wDay), int(st.wHour), int(st.wMinute),
                        int(st.wSecond), int(st.wMilliseconds));
}

std::wstring FormatElapsedMs(uint32_t ms) {
    return FormatString(L"%.2d-%.2d-%.2d.%.3d", int(ms / 3600000), int(ms % 3600000 / 60000), int(ms % 60000 / 1000),
                        int(ms % 1000));
}
std::string FormatElapsedMsA(uint32_t ms) { return WideByte2AcsiStr(FormatElapsedMs(ms)); }

std::wstring FormatTimeDiff(uint64_t a, uint64_t b) {
    return FormatElapsedMs(static_cast<uint32_t>(a > b ? a - b : b - a));
}
std::string FormatTimeDiffA(uint64_t a, uint64_t b) { return WideByte2AcsiStr(FormatTimeDiff(a, b)); }

namespace {
std::wstring Strftime(const wchar_t* fmt, const std::tm& t) {
    wchar_t buf[260];
    size_t n = std::wcsftime(buf, 260, fmt, &t);
    return std::wstring(buf, n);
}
}  // namespace

std::wstring FormatTmStamp(const std::tm& t) { return Strftime(L"%Y-%m-%d#%H-%M-%S", t); }

std::wstring FormatTime64(int64_t t) {
    std::tm tm{};
    if (!LocalTimeOf(t, tm)) return {};
    return FormatTmStamp(tm);
}

std::wstring GetDateTime() {
    std::tm tm{};
    if (!LocalTimeOf(Time64Now(), tm)) return L"Error,GetDateTime";
    return Strftime(L"%Y%m%d#%H-%M-%S", tm);
}

bool GetLocalTimeValue(int64_t& value, bool showError) {
    int64_t now = Time64Now();
    std::tm tm{};
    if (!LocalTimeOf(now, tm)) {
        if (showError)
            MessageBoxFormat(nullptr, L"ErrorCode:%u", L"GetLocalTimeValue", MB_SYSTEMMODAL,
                             static_cast<unsigned>(errno));
        return false;
    }
    value = now;
    return true;
}

int64_t MakeTime64(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month > 0 ? month - 1 : 0;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = 0;
    return static_cast<int64_t>(std::mktime(&t));
}

bool LocalTimeOf(int64_t t, std::tm& out) {
    time_t v = static_cast<time_t>(t);
    return localtime_r(&v, &out) != nullptr;
}

int64_t Time64Now() { return static_cast<int64_t>(std::time(nullptr)); }
