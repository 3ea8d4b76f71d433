#pragma once
// Time stamps, durations and sizes as the program shows them and puts them
// into file names.
#include <cstdint>
#include <ctime>
#include <string>

// Broken-down local time with milliseconds (field order of the stored formats).
struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0;
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};

// The fields of a broken-down time; wMilliseconds from ms.
SYSTEMTIME SystemTimeFromTm(const std::tm& t, int ms = 0);
void GetLocalTime(SYSTEMTIME* st);

std::wstring MakeFileTimeStamp();
inline void MakeFileTimeStamp(std::wstring& out) { out = MakeFileTimeStamp(); }
std::wstring GetLocalTimeStamp();
std::wstring FormatTimeStampMs(const SYSTEMTIME& st);
std::wstring FormatDuration(int32_t seconds, bool spaced);
std::wstring FormatFileSize(uint64_t bytes);
// bytes in the largest unit of B, KB, MB, GB, TB that keeps the value below
// 1024 (TB has no limit); unit gets that unit's name.
double ScaleToSizeUnit(uint64_t bytes, const wchar_t** unit);
uint64_t GetFileSize64(const std::wstring& path);
// The format gets year, month, day, hour, minute, second and milliseconds as ints.
std::wstring FormatLocalTime(const std::wstring& format);
std::wstring FormatElapsedMs(uint32_t ms);
std::string FormatElapsedMsA(uint32_t ms);
std::wstring FormatTimeDiff(uint64_t a, uint64_t b);
std::string FormatTimeDiffA(uint64_t a, uint64_t b);
std::wstring FormatTmStamp(const std::tm& t);
std::wstring FormatTime64(int64_t t);
std::wstring GetDateTime();
bool GetLocalTimeValue(int64_t& value, bool showError);
int64_t MakeTime64(int year, int month, int day, int hour, int minute, int second);
bool LocalTimeOf(int64_t t, std::tm& out);
int64_t Time64Now();

// Split out for tests: the stamps of a given moment.
std::wstring MakeFileTimeStampOf(const SYSTEMTIME& st);
