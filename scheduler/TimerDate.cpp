#include "scheduler/TimerDate.h"

#include <ctime>

namespace ombrilo::scheduler {

namespace {
constexpr int64_t kDayMs = 86'400'000;

// Floor division, so instants before 1970 keep a 0..999 remainder.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
}  // namespace

std::tm SystemTimeToTm(const SYSTEMTIME& st) {
    std::tm t{};
    t.tm_year = int(st.wYear) - 1900;
    t.tm_mon = int(st.wMonth) - 1;
    t.tm_mday = st.wDay;
    t.tm_hour = st.wHour;
    t.tm_min = st.wMinute;
    t.tm_sec = st.wSecond;
    return t;
}

int64_t LocalTimeToMs(const SYSTEMTIME& st) {
    std::tm t = SystemTimeToTm(st);
    t.tm_isdst = -1;
    time_t secs = mktime(&t);
    return int64_t(secs) * 1000 + st.wMilliseconds;
}

SYSTEMTIME MsToLocalTime(int64_t ms) {
    int64_t secs = FloorDiv(ms, 1000);
    time_t tt = static_cast<time_t>(secs);
    std::tm t{};
    localtime_r(&tt, &t);
    return SystemTimeFromTm(t, static_cast<int>(ms - secs * 1000));
}

SYSTEMTIME GetNowLocalTime() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return st;
}

void CTimerDate::Reset() {
    m_repeatKind = kOnce;
    m_repeatDays.clear();
    m_start = SYSTEMTIME{};
    m_duration = 0;
}

int64_t CTimerDate::GetStartMs() const { return LocalTimeToMs(m_start); }

SYSTEMTIME CTimerDate::GetEndTime() const { return MsToLocalTime(GetEndMs()); }

SYSTEMTIME CTimerDate::AddDays(int32_t n) {
    m_start = MsToLocalTime(GetStartMs() + int64_t(n) * kDayMs);
    return m_start;
}

bool CTimerDate::IsSet() const {
    const SYSTEMTIME& s = m_start;
    return m_duration != 0 || s.wYear || s.wMonth || s.wDayOfWeek || s.wDay || s.wHour || s.wMinute || s.wSecond ||
           s.wMilliseconds;
}

SYSTEMTIME CTimerDate::ClampStartToNow() { return ClampStartToNow(GetNowLocalTime()); }

SYSTEMTIME CTimerDate::ClampStartToNow(const SYSTEMTIME& now) {
    if (m_repeatKind != kOnce && GetStartMs() < LocalTimeToMs(now)) m_start = now;
    return m_start;
}

int CTimerDate::Compare(const CTimerDate& other) const {
    const int64_t S = GetStartMs(), E = S + m_duration;
    const int64_t s = other.GetStartMs(), e = s + other.m_duration;
    if (e <= S) {
        if (S < s || e < S) return 2;
        return e < E ? 1 : 3;
    }
    if (s > E) return -2;
    if (e <= E) return 4;
    return -1;
}

int CTimerDate::CompareSystemTime(const SYSTEMTIME& point) const {
    const int64_t p = LocalTimeToMs(point);
    const int64_t S = GetStartMs();
    if (p < S) return 2;
    if (p <= S + m_duration) return 4;
    return -2;
}

int32_t DaysInMonth(int32_t year, int32_t month) {
    switch (month) {
        case 1:
        case 3:
        case 5:
        case 7:
        case 8:
        case 10:
        case 12: return 31;
        case 2: {
            bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
            return leap ? 29 : 28;
        }
        default: return 30;
    }
}

int32_t CTimerDate::GetRepeatStep(const SYSTEMTIME& now) const {
    switch (m_repeatKind) {
        case kDaily: return 1;
        case kWeekly:
        case kMonthly: {
            if (m_repeatDays.empty()) return 0;
            const bool weekly = m_repeatKind == kWeekly;
            const int32_t cur = weekly ? now.wDayOfWeek : now.wDay;
            for (int32_t d : m_repeatDays)
                if (d > cur) return d - cur;
            const int32_t span = weekly ? 7 : DaysInMonth(now.wYear, now.wMonth);
            return span - cur + *m_repeatDays.begin();
        }
        default: return 0;
    }
}

}  // namespace ombrilo::scheduler
