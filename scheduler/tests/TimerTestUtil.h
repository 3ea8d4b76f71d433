#pragma once
// Local dates and windows for the scheduler's tests (run under Europe/Berlin).
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "scheduler/TimerDate.h"

namespace ombrilo::scheduler::test {

constexpr int64_t kMin = 60'000;
constexpr int64_t kHour = 60 * kMin;

inline void UseBerlinTime() {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
}

inline SYSTEMTIME At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    SYSTEMTIME st;
    st.wYear = uint16_t(y);
    st.wMonth = uint16_t(mo);
    st.wDay = uint16_t(d);
    st.wHour = uint16_t(h);
    st.wMinute = uint16_t(mi);
    st.wSecond = uint16_t(s);
    st.wMilliseconds = uint16_t(ms);
    return st;
}

inline CTimerDate Window(const SYSTEMTIME& start, int64_t durationMs, int32_t kind = CTimerDate::kOnce) {
    CTimerDate w;
    w.m_repeatKind = kind;
    w.m_start = start;
    w.m_duration = durationMs;
    return w;
}

// Same date and time to the second.
inline bool SameStart(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

// UTF-16LE bytes of ASCII text, as the failure log stores it.
inline std::string U16(const std::string& s) {
    std::string out;
    for (char c : s) {
        out += c;
        out += '\0';
    }
    return out;
}

}  // namespace ombrilo::scheduler::test
