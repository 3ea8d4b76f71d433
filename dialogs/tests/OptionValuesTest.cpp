// Value rules of the settings pages.
#include <gtest/gtest.h>

#include "dialogs/OptionValues.h"

using ombrilo::dialogs::OptionValues;

TEST(OptionValues, AtOrAboveKeepsTheNearestHigherChoice) {
    struct Case {
        std::vector<int> list;
        int old;
        int expected;
    } cases[] = {
        {{8000, 16000, 32000}, 44100, 32000},  // none at or above: the last
        {{44100, 48000}, 32000, 44100},           {{44100, 48000}, 44100, 44100},
        {{64000, 96000, 192000}, 128000, 192000}, {{}, 44100, 44100},  // an empty list keeps the old value
    };
    for (const auto& c : cases) EXPECT_EQ(OptionValues::AtOrAbove(c.list, c.old), c.expected) << c.old;
}

TEST(OptionValues, SampleRateLabels) {
    EXPECT_EQ(OptionValues::SampleRateLabels().size(), 17u);
    EXPECT_EQ(OptionValues::SampleRateLabel(44100), L"44100 (CD quality)");
    EXPECT_EQ(OptionValues::SampleRateLabel(11025), L"11025 (Call quality)");
    EXPECT_EQ(OptionValues::SampleRateLabel(48000), L"48000");
    EXPECT_EQ(OptionValues::SampleRateLabel(44000), L"");
}

TEST(OptionValues, OutputFolderHasNoDoubledSeparator) {
    EXPECT_EQ(OptionValues::OutputFolderFor(L"/"), L"/Vornhal Screen Recorder");
    EXPECT_EQ(OptionValues::OutputFolderFor(L"/home/u/Videos"), L"/home/u/Videos/Vornhal Screen Recorder");
    EXPECT_EQ(OptionValues::OutputFolderFor(L"/home/u/Videos/"), L"/home/u/Videos/Vornhal Screen Recorder");
}

TEST(OptionValues, ClickColours) {
    EXPECT_EQ(OptionValues::RgbaText(0x9F00FFFF), L"rgba(255,255,0,159)");
    EXPECT_EQ(OptionValues::RgbaText(0x9FFFFF00), L"rgba(0,255,255,159)");
    // Pure blue from the picker keeps the stored alpha.
    uint32_t blue = OptionValues::KeepAlpha(0x00FF0000, 0x9F00FFFF);
    EXPECT_EQ(blue, 0x9FFF0000u);
    EXPECT_EQ(OptionValues::RgbaText(blue), L"rgba(0,0,255,159)");
}
