#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/StrConv.h"
#include "common/TimeFormat.h"

TEST(TimeFormat, DurationTable) {
    const std::tuple<int32_t, bool, const wchar_t*> cases[] = {
        {3725, false, L"01:02:05"},    {3725, true, L"01 : 02 : 05"}, {0, false, L"00:00:00"},
        {360000, false, L"100:00:00"}, {-1, false, L"Unknown"},       {59, true, L"00 : 00 : 59"},
    };
    for (const auto& [s, spaced, out] : cases) EXPECT_EQ(FormatDuration(s, spaced), out) << s;
}

TEST(TimeFormat, FileSizeTable) {
    const std::pair<uint64_t, const wchar_t*> cases[] = {
        {0, L"0.00B"},           {1023, L"1023.00B"},     {1024, L"1.00KB"},          {1536, L"1.50KB"},
        {1048575, L"1024.00KB"}, {5ull << 30, L"5.00GB"}, {1ull << 50, L"1024.00TB"}, {1ull << 60, L"1048576.00TB"},
    };
    for (const auto& [b, out] : cases) EXPECT_EQ(FormatFileSize(b), out) << b;
}

TEST(TimeFormat, StampsOfAMoment) {
    SYSTEMTIME st;
    st.wYear = 2025;
    st.wMonth = 2;
    st.wDay = 24;
    st.wHour = 13;
    st.wMinute = 5;
    st.wSecond = 9;
    st.wMilliseconds = 45;
    EXPECT_EQ(MakeFileTimeStampOf(st), L"20250224_13-05-09");
    EXPECT_EQ(FormatTimeStampMs(st), L"20250224_1305090045");
    EXPECT_EQ(FormatElapsedMs(3723004), L"01-02-03.004");
    EXPECT_EQ(FormatTimeDiff(1000, 3724004), FormatTimeDiff(3724004, 1000));
    EXPECT_EQ(FormatTimeDiff(1000, 3724004), L"01-02-03.004");
    EXPECT_EQ(FormatElapsedMsA(61001), "00-01-01.001");
}

TEST(TimeFormat, LocalTimesAgreeWithTheClock) {
    int64_t t = MakeTime64(2025, 2, 24, 13, 5, 9);
    std::tm tm{};
    ASSERT_TRUE(LocalTimeOf(t, tm));
    EXPECT_EQ(FormatTmStamp(tm), L"2025-02-24#13-05-09");
    EXPECT_EQ(FormatTime64(t), L"2025-02-24#13-05-09");
    int64_t now = 0;
    ASSERT_TRUE(GetLocalTimeValue(now, false));
    EXPECT_LE(std::abs(now - static_cast<int64_t>(std::time(nullptr))), 2);
    EXPECT_EQ(MakeFileTimeStamp().size(), 17u);
    EXPECT_EQ(GetLocalTimeStamp().size(), 19u);
    EXPECT_EQ(GetDateTime().size(), 17u);
    EXPECT_EQ(FormatLocalTime(L"%.4d").size(), 4u);
}

TEST(TimeFormat, FileSize64OfMissingAndLargeSparseFile) {
    auto dir = std::filesystem::temp_directory_path() / ("ombrilo-size-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto big = dir / "big.bin";
    { std::ofstream(big, std::ios::binary) << 'x'; }
    std::filesystem::resize_file(big, 5ull << 30);  // sparse: takes no disk space
    EXPECT_EQ(GetFileSize64(StrU82W(big.string())), 5ull << 30);
    EXPECT_EQ(GetFileSize64(StrU82W((dir / "missing").string())), 0u);
    std::filesystem::remove_all(dir);
}
