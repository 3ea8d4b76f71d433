// Time windows of scheduled tasks, under a fixed zone with summer time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>

#include "scheduler/tests/TimerTestUtil.h"
#include "scheduler/TimerDate.h"

using namespace ombrilo::scheduler;
using namespace ombrilo::scheduler::test;

namespace {
class TimerDateTest : public ::testing::Test {
protected:
    void SetUp() override { UseBerlinTime(); }
};

void ExpectSameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    EXPECT_EQ(a.wYear, b.wYear);
    EXPECT_EQ(a.wMonth, b.wMonth);
    EXPECT_EQ(a.wDay, b.wDay);
    EXPECT_EQ(a.wHour, b.wHour);
    EXPECT_EQ(a.wMinute, b.wMinute);
    EXPECT_EQ(a.wSecond, b.wSecond);
    EXPECT_EQ(a.wMilliseconds, b.wMilliseconds);
}
}  // namespace

TEST_F(TimerDateTest, StartInstantUsesLocalTimeWithSummerTime) {
    // 1 January 12:00 CET is 11:00 UTC; 1 July 12:00 CEST is 10:00 UTC.
    EXPECT_EQ(LocalTimeToMs(At(2026, 1, 1, 12, 0, 0, 250)), 1767265200000LL + 250);
    EXPECT_EQ(LocalTimeToMs(At(2026, 7, 1, 12)), 1782900000000LL);
    SYSTEMTIME back = MsToLocalTime(1782900000000LL + 999);
    ExpectSameTime(back, At(2026, 7, 1, 12, 0, 0, 999));
    EXPECT_EQ(back.wDayOfWeek, 3);  // a Wednesday
    SYSTEMTIME withWrongWeekday = At(2026, 7, 1, 12);
    withWrongWeekday.wDayOfWeek = 6;
    EXPECT_EQ(LocalTimeToMs(withWrongWeekday), 1782900000000LL);
}

TEST_F(TimerDateTest, CompareGivesTheRelationOfTheOtherWindow) {
    // This window: 10:00 for 10 minutes.
    const CTimerDate self = Window(At(2026, 5, 4, 10), 10 * kMin);
    struct Case {
        const char* what;
        CTimerDate other;
        int relation;
    } cases[] = {
        {"ends an hour before", Window(At(2026, 5, 4, 8), 60 * kMin), 2},
        {"ends exactly at the start", Window(At(2026, 5, 4, 9), 60 * kMin), 1},
        {"ends inside", Window(At(2026, 5, 4, 9, 55), 10 * kMin), 4},
        {"lies inside", Window(At(2026, 5, 4, 10, 2), 3 * kMin), 4},
        {"ends exactly at the end", Window(At(2026, 5, 4, 10, 5), 5 * kMin), 4},
        {"starts inside, ends after", Window(At(2026, 5, 4, 10, 5), 10 * kMin), -1},
        {"starts exactly at the end", Window(At(2026, 5, 4, 10, 10), 10 * kMin), -1},
        {"covers it", Window(At(2026, 5, 4, 9), 120 * kMin), -1},
        {"starts 1 ms after the end", Window(At(2026, 5, 4, 10, 10, 0, 1), 10 * kMin), -2},
        {"next day", Window(At(2026, 5, 5, 10), 10 * kMin), -2},
    };
    for (const auto& c : cases) EXPECT_EQ(self.Compare(c.other), c.relation) << c.what;

    // A zero-length window and another that ends exactly on it.
    EXPECT_EQ(Window(At(2026, 5, 4, 10), 0).Compare(Window(At(2026, 5, 4, 9), 60 * kMin)), 3);
}

TEST_F(TimerDateTest, MapRefusesTouchingOrOverlappingWindowsAndFindsThem) {
    std::map<CTimerDate, int> table;
    EXPECT_TRUE(table.emplace(Window(At(2026, 5, 4, 10), 60 * kMin), 1).second);
    // Starting at the very millisecond the first ends: same key.
    EXPECT_FALSE(table.emplace(Window(At(2026, 5, 4, 11), 60 * kMin), 2).second);
    EXPECT_FALSE(table.emplace(Window(At(2026, 5, 4, 9), 60 * kMin), 3).second);
    EXPECT_FALSE(table.emplace(Window(At(2026, 5, 4, 10, 30), kMin), 4).second);
    EXPECT_TRUE(table.emplace(Window(At(2026, 5, 4, 11, 0, 0, 1), 60 * kMin), 5).second);
    EXPECT_TRUE(table.emplace(Window(At(2026, 5, 4, 8), 60 * kMin), 6).second);

    auto hit = table.find(Window(At(2026, 5, 4, 10, 30), kMin));
    ASSERT_NE(hit, table.end());
    EXPECT_EQ(hit->second, 1);
    EXPECT_EQ(table.find(Window(At(2026, 5, 4, 20), kMin)), table.end());

    std::vector<int> order;
    for (const auto& [key, value] : table) order.push_back(value);
    EXPECT_EQ(order, (std::vector<int>{6, 1, 5}));
}

TEST_F(TimerDateTest, TimePointAgainstWindowIncludesBothEnds) {
    const CTimerDate w = Window(At(2026, 5, 4, 10), 10 * kMin);
    struct Case {
        SYSTEMTIME point;
        int relation;
    } cases[] = {
        {At(2026, 5, 4, 9, 59, 59, 999), 2}, {At(2026, 5, 4, 10), 4},
        {At(2026, 5, 4, 10, 5), 4},          {At(2026, 5, 4, 10, 10), 4},
        {At(2026, 5, 4, 10, 10, 0, 1), -2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w.CompareSystemTime(c.point), c.relation) << c.point.wMinute << ":" << c.point.wMilliseconds;
}

TEST_F(TimerDateTest, IsSetAndReset) {
    CTimerDate w;
    EXPECT_FALSE(w.IsSet());
    w.m_duration = 1;
    EXPECT_TRUE(w.IsSet());
    w.Reset();
    EXPECT_FALSE(w.IsSet());
    w.m_start.wMilliseconds = 5;
    EXPECT_TRUE(w.IsSet());

    w = Window(At(2026, 5, 4, 10), kMin, CTimerDate::kWeekly);
    w.m_repeatDays = {1, 3};
    CTimerDate copy;
    copy = w;
    EXPECT_EQ(copy.m_repeatDays, (std::set<int32_t>{1, 3}));
    EXPECT_EQ(copy.GetStartMs(), w.GetStartMs());
    copy.Reset();
    EXPECT_FALSE(copy.IsSet());
    EXPECT_TRUE(copy.m_repeatDays.empty());
    EXPECT_EQ(copy.m_repeatKind, CTimerDate::kOnce);
}

TEST_F(TimerDateTest, EndTimeIsLocalAndCrossesSummerTimeChange) {
    // 01:30 CET + 1 hour of elapsed time is 03:30 CEST on the change night.
    SYSTEMTIME end = Window(At(2026, 3, 29, 1, 30), 60 * kMin).GetEndTime();
    ExpectSameTime(end, At(2026, 3, 29, 3, 30));
    EXPECT_EQ(end.wDayOfWeek, 0);  // Sunday
    ExpectSameTime(Window(At(2026, 12, 31, 23, 59, 59, 500), 700).GetEndTime(), At(2027, 1, 1, 0, 0, 0, 200));
}

TEST_F(TimerDateTest, AddDaysAddsElapsedDays) {
    struct Case {
        const char* what;
        SYSTEMTIME start;
        int32_t days;
        SYSTEMTIME expected;
    } cases[] = {
        {"ordinary day", At(2026, 3, 10, 2, 30), 1, At(2026, 3, 11, 2, 30)},
        {"into the missing spring hour", At(2026, 3, 28, 2, 30), 1, At(2026, 3, 29, 3, 30)},
        {"across spring change", At(2026, 3, 28, 12), 1, At(2026, 3, 29, 13)},
        {"across autumn change", At(2026, 10, 24, 12), 1, At(2026, 10, 25, 11)},
        {"backwards", At(2026, 5, 4, 10, 0, 0, 7), -3, At(2026, 5, 1, 10, 0, 0, 7)},
        {"month end", At(2026, 6, 15, 10), 16, At(2026, 7, 1, 10)},
    };
    for (const auto& c : cases) {
        CTimerDate w = Window(c.start, kMin);
        SYSTEMTIME got = w.AddDays(c.days);
        SCOPED_TRACE(c.what);
        ExpectSameTime(got, c.expected);
        ExpectSameTime(w.m_start, c.expected);
    }
}

TEST_F(TimerDateTest, RepeatStepCountsFromNow) {
    struct Case {
        const char* what;
        int32_t kind;
        std::set<int32_t> days;
        SYSTEMTIME now;
        int32_t step;
    } cases[] = {
        {"once", CTimerDate::kOnce, {}, At(2026, 12, 16), 0},
        {"daily", CTimerDate::kDaily, {}, At(2026, 12, 16), 1},
        {"weekly {1,3} on Wednesday", CTimerDate::kWeekly, {1, 3}, At(2026, 12, 16), 5},
        {"weekly {1,3} on Tuesday", CTimerDate::kWeekly, {1, 3}, At(2026, 12, 15), 1},
        {"weekly {0} on Saturday", CTimerDate::kWeekly, {0}, At(2026, 12, 19), 1},
        {"weekly {1,3} empty -> none", CTimerDate::kWeekly, {}, At(2026, 12, 16), 0},
        {"monthly {5} on 30 April", CTimerDate::kMonthly, {5}, At(2026, 4, 30), 5},
        {"monthly {5} on 28 Feb leap", CTimerDate::kMonthly, {5}, At(2024, 2, 28), 6},
        {"monthly {5} on 28 Feb", CTimerDate::kMonthly, {5}, At(2026, 2, 28), 5},
        {"monthly {5} on 28 Feb 1900", CTimerDate::kMonthly, {5}, At(1900, 2, 28), 5},
        {"monthly {5} on 28 Feb 2000", CTimerDate::kMonthly, {5}, At(2000, 2, 28), 6},
        {"monthly {31} on 15 June", CTimerDate::kMonthly, {31}, At(2026, 6, 15), 16},
        {"monthly {10,20} on 12 Dec", CTimerDate::kMonthly, {10, 20}, At(2026, 12, 12), 8},
        {"monthly empty -> none", CTimerDate::kMonthly, {}, At(2026, 12, 12), 0},
    };
    for (const auto& c : cases) {
        CTimerDate w = Window(At(2026, 1, 1, 9), kMin, c.kind);
        w.m_repeatDays = c.days;
        SYSTEMTIME now = MsToLocalTime(LocalTimeToMs(c.now));  // fills the day of week
        EXPECT_EQ(w.GetRepeatStep(now), c.step) << c.what;
    }
}

TEST_F(TimerDateTest, ClampMovesOnlyRepeatingWindowsFromThePast) {
    const SYSTEMTIME now = At(2026, 5, 4, 12, 30, 15, 321);
    struct Case {
        const char* what;
        int32_t kind;
        SYSTEMTIME start;
        SYSTEMTIME expected;
    } cases[] = {
        {"once in the past", CTimerDate::kOnce, At(2026, 5, 3, 9), At(2026, 5, 3, 9)},
        {"daily in the past", CTimerDate::kDaily, At(2026, 5, 3, 9), now},
        {"weekly in the past", CTimerDate::kWeekly, At(2026, 5, 3, 9), now},
        {"daily in the future", CTimerDate::kDaily, At(2026, 5, 5, 9), At(2026, 5, 5, 9)},
    };
    for (const auto& c : cases) {
        CTimerDate w = Window(c.start, kMin, c.kind);
        SCOPED_TRACE(c.what);
        ExpectSameTime(w.ClampStartToNow(now), c.expected);
        ExpectSameTime(w.m_start, c.expected);
    }

    // The form without a clock reads the real one.
    CTimerDate daily = Window(At(2000, 1, 1), kMin, CTimerDate::kDaily);
    const int64_t before = LocalTimeToMs(GetNowLocalTime());
    daily.ClampStartToNow();
    EXPECT_GE(daily.GetStartMs(), before);
}
