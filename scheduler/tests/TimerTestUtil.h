#pragma once
// Local dates and windows for the scheduler's tests (run under Europe/Berlin).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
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

inline size_t Count(const std::string& hay, const std::string& needle) {
    size_t n = 0;
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
}

// The failure log holds one entry, for the once task `name` whose time had
// passed: UTF-16LE with its byte-order mark, every line ending in CRLF.
inline void ExpectOneExpiredEntry(const std::string& log, const std::string& name) {
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(Count(log, U16("Failure Reason:")), 1u);
    EXPECT_NE(log.find(U16("Task Name: \"" + name + "\"\r\n")), std::string::npos);
    EXPECT_NE(log.find(U16("Failure Reason:\"Client is not running, causing the task to expire.\"\r\n")),
              std::string::npos);
    EXPECT_EQ(Count(log, U16("\n")), Count(log, U16("\r\n")));
}

// One record of "timer-queue-job.xml": a full-screen task on the first
// monitor (modeType 0), or a record of another mode without its scene.
inline std::string DateXml(const char* name, const SYSTEMTIME& st, int64_t duration, bool daily, int modeType = 0) {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "\t<dataRec name=\"%s\" modeName=\"Full Screen\" modeType=\"%d\">\n"
                  "\t\t<date year=\"%d\" month=\"%d\" day=\"%d\" hour=\"%d\" minute=\"%d\" second=\"%d\" "
                  "duration=\"%lld\" everyday=\"%s\" />\n",
                  name, modeType, st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, (long long)duration,
                  daily ? "true" : "false");
    std::string out = buf;
    if (modeType == 0)
        out +=
            "\t\t<mode width=\"0\" height=\"0\" modeType=\"0\"><memoRec><task type=\"0\">"
            "<monitor index=\"0\" cursor=\"true\" compatable=\"false\" type=\"1\" /></task></memoRec></mode>\n";
    return out + "\t</dataRec>\n";
}

// The whole task file around its records.
inline std::string TaskFile(const std::string& records) {
    return "<?xml version=\"1.0\"?>\n<content>\n" + records + "</content>\n";
}

}  // namespace ombrilo::scheduler::test
