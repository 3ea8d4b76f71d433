#pragma once
// The time window of one scheduled recording. Its ordering treats overlapping
// or touching windows as equal, so an ordered map keyed by it can never hold
// two windows that collide.
#include <cstdint>
#include <ctime>
#include <set>

#include "common/TimeFormat.h"

namespace ombrilo::scheduler {

// The date and time fields as a broken-down time (day of week, milliseconds
// and the summer-time flag left out).
std::tm SystemTimeToTm(const SYSTEMTIME& st);
// Local SYSTEMTIME to ms since 1970 (summer time decided by the C library);
// the day-of-week field is ignored.
int64_t LocalTimeToMs(const SYSTEMTIME& st);
// ms since 1970 to local time, all eight fields filled.
SYSTEMTIME MsToLocalTime(int64_t ms);
SYSTEMTIME GetNowLocalTime();

class CTimerDate {
public:
    enum RepeatKind : int32_t { kOnce = 0, kDaily = 1, kWeekly = 2, kMonthly = 3 };

    int32_t m_repeatKind = kOnce;
    // weekly: 0 Sunday .. 6 Saturday; monthly: 1..31; empty otherwise
    std::set<int32_t> m_repeatDays;
    SYSTEMTIME m_start{};
    int64_t m_duration = 0;  // ms

    void Reset();
    int64_t GetStartMs() const;
    int64_t GetEndMs() const { return GetStartMs() + m_duration; }
    SYSTEMTIME GetEndTime() const;
    // Adds n elapsed 24-hour periods (not calendar days).
    SYSTEMTIME AddDays(int32_t n);
    bool IsSet() const;
    // Repeating windows that started in the past begin now instead.
    SYSTEMTIME ClampStartToNow();
    SYSTEMTIME ClampStartToNow(const SYSTEMTIME& now);
    // Relation of other to this: 2 wholly before, -2 wholly after, 1 and 3 end
    // exactly at this start, 4 ends inside, -1 overlaps this end.
    int Compare(const CTimerDate& other) const;
    // 2 point before the window, 4 inside (ends included), -2 after.
    int CompareSystemTime(const SYSTEMTIME& point) const;
    bool operator<(const CTimerDate& other) const { return Compare(other) == -2; }

    // Days to the next occurrence of a repeating window, counted from now.
    // 0 for once windows, and for weekly/monthly windows without repeat days,
    // which have no next occurrence.
    int32_t GetRepeatStep(const SYSTEMTIME& now) const;
};

// Days in the month of a date (leap years included).
int32_t DaysInMonth(int32_t year, int32_t month);

}  // namespace ombrilo::scheduler
