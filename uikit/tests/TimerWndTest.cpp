// The elapsed-time control: its text, its attributes and its counting of
// whole seconds against a fake clock, driven by its real timer.
#include "uikit/STimerWnd.h"
#include "uikit/tests/UikitTestUtil.h"

#include <gtest/gtest.h>

using namespace SOUI;

TEST(TimerWnd, FormatsHoursMinutesSeconds) {
    struct Case {
        int seconds;
        bool spaced;
        const wchar_t* text;
    } cases[] = {
        {0, true, L"00 : 00 : 00"},       {0, false, L"00:00:00"},     {3725, true, L"01 : 02 : 05"},
        {360000, true, L"100 : 00 : 00"}, {-5, true, L"00 : 00 : 00"}, {86399, false, L"23:59:59"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(STimerWnd::FormatTime(c.seconds, c.spaced), SStringW(c.text)) << c.seconds << " " << c.spaced;
}

TEST(TimerWnd, LayoutAttributesAndShownSeconds) {
    auto host = uitest::MakeHost(R"(<SOUI width="300" height="80"><root>
      <timerWnd name="a" pos="0,0,150,30"/>
      <timerWnd name="b" pos="0,40,150,70" SPACE="false" speed="0x190" autoStart="0"/>
    </root></SOUI>)");
    ASSERT_TRUE(host);
    auto* a = host->FindChildByName2<STimerWnd>(L"a");
    auto* b = host->FindChildByName2<STimerWnd>(L"b");
    ASSERT_TRUE(a && b);
    // autoStart (default 1) starts the clock at the first show; 0 does not.
    EXPECT_TRUE(a->IsRunning());
    EXPECT_FALSE(b->IsRunning());
    EXPECT_EQ(a->GetWindowText(), SStringW(L"00 : 00 : 00"));
    EXPECT_EQ(b->GetWindowText(), SStringW(L"00:00:00"));
    EXPECT_EQ(b->GetTimerPeriod(), 100);  // 0x190 / 4
    b->SetSeconds(3725);
    EXPECT_EQ(b->GetWindowText(), SStringW(L"01:02:05"));
    b->SetSpace(true);
    EXPECT_EQ(b->GetWindowText(), SStringW(L"01 : 02 : 05"));
    // The seconds stay after a stop.
    a->SetSeconds(7);
    a->Stop();
    EXPECT_EQ(a->GetWindowText(), SStringW(L"00 : 00 : 07"));
}

TEST(TimerWnd, CountsWholeSecondsOnTheFirstTickAfterThemAndSkipsPauses) {
    auto host = uitest::MakeHost(R"(<SOUI width="200" height="40"><root>
      <timerWnd name="t" pos="0,0,150,30" autoStart="0" speed="200"/>
    </root></SOUI>)");
    ASSERT_TRUE(host);
    auto* t = host->FindChildByName2<STimerWnd>(L"t");
    ASSERT_TRUE(t);
    int64_t now = 5000;
    t->SetClock([&] { return now; });
    uitest::Recorder<EventTwTiming> timing(t);
    uitest::Recorder<EventAniStart> starts(t);
    uitest::Recorder<EventAniStop> stops(t);

    t->Start();
    ASSERT_TRUE(t->IsRunning());
    now = 6000;  // exactly one second: not yet counted
    kittest::Pump(250);
    EXPECT_TRUE(timing.got.empty());
    now = 6250;
    ASSERT_TRUE(kittest::WaitFor([&] { return !timing.got.empty(); }, 2000));
    EXPECT_EQ(timing.got.size(), 1u);
    EXPECT_EQ(timing.got[0].nSeconds, 1);
    EXPECT_EQ(t->GetWindowText(), SStringW(L"00 : 00 : 01"));

    // A ten-second pause is not counted.
    now = 6500;
    t->Pause();
    t->Pause();  // no change
    now = 16500;
    kittest::Pump(150);
    t->Resume();
    t->Resume();  // no change
    // A late tick counts every missed second at once: 3.4 s of running time.
    now = 18400;
    ASSERT_TRUE(kittest::WaitFor([&] { return timing.got.size() >= 2; }, 2000));
    kittest::Pump(150);
    ASSERT_EQ(timing.got.size(), 2u);
    EXPECT_EQ(timing.got[1].nSeconds, 3);

    // Start while running restarts the count without a second start event.
    t->Start();
    EXPECT_EQ(starts.got.size(), 1u);
    EXPECT_EQ(t->GetSeconds(), 0);
    t->Stop();
    t->Stop();
    EXPECT_EQ(stops.got.size(), 1u);
    EXPECT_FALSE(t->IsRunning());
    now = 60000;
    kittest::Pump(150);
    EXPECT_EQ(timing.got.size(), 2u);
}
