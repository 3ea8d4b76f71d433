// What typed split and auto-stop values become before they are stored.
#include <gtest/gtest.h>

#include "dialogs/RectaskFields.h"

using ombrilo::dialogs::RectaskFields;

TEST(RectaskFields, ParseTakesLeadingDigits) {
    struct Case {
        const wchar_t* text;
        int64_t value;
    } cases[] = {{L"800", 800}, {L"abc", 0}, {L"", 0},  {L"12abc", 12},
                 {L"-5", -5},   {L" 7", 7},  {L"0", 0}, {L"99999999999999999999999", INT64_MAX}};
    for (const auto& c : cases) EXPECT_EQ(RectaskFields::ParseNumber(c.text), c.value) << c.text;
}

TEST(RectaskFields, SplitAndSizeLimits) {
    EXPECT_EQ(RectaskFields::SplitDurationMs(800), 720 * 60000);
    EXPECT_EQ(RectaskFields::SplitDurationMs(0), 60000);
    EXPECT_EQ(RectaskFields::SplitDurationMs(-3), 60000);
    EXPECT_EQ(RectaskFields::SplitDurationMs(45), 45 * 60000);
    EXPECT_EQ(RectaskFields::SizeBytes(RectaskFields::ParseNumber(L"abc")), 1048576);
    EXPECT_EQ(RectaskFields::SizeBytes(0), 1048576);
    EXPECT_EQ(RectaskFields::SizeBytes(5000), int64_t(3584) * 1048576);
    EXPECT_EQ(RectaskFields::SizeBytes(INT64_MAX), int64_t(3584) * 1048576);
}

TEST(RectaskFields, StopTimeParts) {
    const int64_t t013000 = 5400000;
    const int64_t t013045 = RectaskFields::StopTimeWithSecond(t013000, 45);
    EXPECT_EQ(t013045, 5445000);
    // 15 hours is cut to 12, and 12:30:45 is above the 12-hour limit.
    EXPECT_EQ(RectaskFields::StopTimeWithHour(t013045, 15), 43200000);
    EXPECT_EQ(RectaskFields::StopTimeWithSecond(0, 0), 1000);
    EXPECT_EQ(RectaskFields::StopTimeWithMinute(t013045, 75), 3600000 + 59 * 60000 + 45000);
    EXPECT_EQ(RectaskFields::StopTimeWithMinute(t013045, -2), 3600000 + 45000);
    EXPECT_EQ(RectaskFields::StopTimeWithHour(t013045, -1), 30 * 60000 + 45000);
}
