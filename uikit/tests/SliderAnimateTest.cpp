// The slider's value tip and the clock-timed animated image.
#include "uikit/SAnimateImgWndEx.h"
#include "uikit/SDlgTipSlider.h"
#include "uikit/SSliderBarEx.h"
#include "uikit/tests/UikitTestUtil.h"

#include <gtest/gtest.h>

using namespace SOUI;

TEST(SliderBarEx, TipFollowsTheThumbAndHidesOnLeave) {
    auto host = uitest::MakeHost(R"(<SOUI width="300" height="80"><root>
      <sliderbarEx2 name="vol" pos="20,40,220,60" min="0" max="100" value="30"/>
    </root></SOUI>)",
                                 200, 200);
    ASSERT_TRUE(host);
    auto* s = host->FindChildByName2<SSliderBarEx>(L"vol");
    ASSERT_TRUE(s && s->GetTip());
    SDlgTipSlider* tip = s->GetTip();
    EXPECT_FALSE(tip->IsWindowVisible());

    kittest::SendMouse(s, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(tip->IsWindowVisible());
    EXPECT_EQ(tip->GetTipText(), SStringW(L"30"));
    CRect thumb = s->GetPartRect(SSliderBar::SC_THUMB);
    QPoint thumbTop = s->mapToGlobal(QPoint((thumb.left + thumb.right) / 2, thumb.top));
    // The server reports the new place a moment later.
    kittest::WaitFor([&] { return tip->GetWindowRect().bottom == thumbTop.y(); }, 2000);
    CRect tr = tip->GetWindowRect();
    EXPECT_LE(std::abs((tr.left + tr.right) / 2 - thumbTop.x()), 1);
    EXPECT_EQ(tr.bottom, thumbTop.y());

    // Dragging moves the value and the tip with it; a release inside keeps it.
    CRect t = s->GetPartRect(SSliderBar::SC_THUMB);
    QPoint grip((t.left + t.right) / 2, (t.top + t.bottom) / 2);
    kittest::SendMouse(s, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    kittest::SendMouse(s, QEvent::MouseMove, grip + QPoint(60, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_GT(s->GetValue(), 30);
    EXPECT_EQ(tip->GetTipText(), SStringW(std::to_wstring(s->GetValue())));
    kittest::SendMouse(s, QEvent::MouseButtonRelease, grip + QPoint(60, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(tip->IsWindowVisible());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(s, &leave);
    EXPECT_FALSE(tip->IsWindowVisible());

    // A release outside the slider hides it as well.
    kittest::SendMouse(s, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(tip->IsWindowVisible());
    kittest::SendMouse(s, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    kittest::SendMouse(s, QEvent::MouseButtonRelease, QPoint(10, 200), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(tip->IsWindowVisible());
}

namespace {
struct AniFixture : ::testing::Test {
    std::unique_ptr<SHostWnd> host;
    SAnimateImgWndEx* four = nullptr;
    SAnimateImgWndEx* ten = nullptr;
    int64_t now = 1000;
    void SetUp() override {
        uitest::AddSkin(std::make_shared<uitest::FlatSkin>(L"t.ani.four", 100, 50, QColor(0, 120, 0), 4));
        uitest::AddSkin(std::make_shared<uitest::FlatSkin>(L"t.ani.ten", 20, 20, QColor(0, 0, 120), 10));
        host = uitest::MakeHost(R"(<SOUI width="400" height="320"><root>
          <animateimgex name="four" pos="0,0,300,300" skin="t.ani.four" speed="100" autoStart="0"/>
          <animateimgex name="ten" pos="310,0" skin="t.ani.ten" speed="40" repeat="1" autoStart="0"/>
        </root></SOUI>)");
        ASSERT_TRUE(host);
        four = host->FindChildByName2<SAnimateImgWndEx>(L"four");
        ten = host->FindChildByName2<SAnimateImgWndEx>(L"ten");
        ASSERT_TRUE(four && ten);
        four->SetClock([this] { return now; });
        ten->SetClock([this] { return now; });
    }
};
}  // namespace

TEST_F(AniFixture, FrameFollowsTheClockAndRepeatStops) {
    EXPECT_FALSE(four->IsPlaying());  // autoStart 0: shown but not started
    EXPECT_EQ(four->FrameRect(), QRect(0, 75, 300, 150));
    EXPECT_EQ(ten->GetDesiredSize(), CSize(20, 20));
    EXPECT_EQ(four->GetTimerPeriod(), 50);

    uitest::Recorder<EventAniStart> starts(four);
    four->Start();
    EXPECT_TRUE(four->IsPlaying());
    struct Step {
        int64_t at;
        int frame;
    } steps[] = {{0, 0}, {150, 1}, {200, 2}, {299, 2}, {300, 3}, {400, 0}, {1250, 0}, {1350, 1}};
    for (const auto& st : steps) {
        now = 1000 + st.at;
        int64_t seen = now;
        ASSERT_TRUE(kittest::WaitFor([&] { return four->GetCurFrame() == st.frame; }, 1000)) << st.at;
        EXPECT_EQ(now, seen);
    }
    EXPECT_TRUE(four->IsPlaying());  // repeat -1: endless
    four->Start();                   // restarts at frame 0 without a second event
    EXPECT_EQ(starts.got.size(), 1u);

    uitest::Recorder<EventAniStop> stops(ten);
    now = 5000;
    ten->Start();
    now = 5399;
    kittest::Pump(100);
    EXPECT_TRUE(ten->IsPlaying());
    EXPECT_EQ(ten->GetCurFrame(), 9);
    now = 5400;
    ASSERT_TRUE(kittest::WaitFor([&] { return !ten->IsPlaying(); }, 1000));
    EXPECT_EQ(ten->GetCurFrame(), 0);
    EXPECT_EQ(stops.got.size(), 1u);
    host.reset();  // its stop events still reach the recorders
}

TEST_F(AniFixture, HidingStopsOnce) {
    uitest::Recorder<EventAniStop> stops(four);
    four->Start();
    four->SetVisible(FALSE);
    four->SetVisible(TRUE);
    EXPECT_EQ(stops.got.size(), 1u);
    four->SetVisible(FALSE);
    EXPECT_EQ(stops.got.size(), 1u);
    // Shown with autoStart set it starts by itself.
    four->SetAttribute(L"autoStart", L"1");
    four->SetVisible(TRUE);
    EXPECT_TRUE(four->IsPlaying());
    host.reset();
}
