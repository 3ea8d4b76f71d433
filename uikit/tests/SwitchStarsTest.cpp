// The switch (toggles on a release anywhere, thumb on the bottom edge) and
// the star rating (the choice follows the mouse), in a real host window.
#include "uikit/SCtrlSwitch.h"
#include "uikit/SStarsRating.h"
#include "uikit/tests/UikitTestUtil.h"

#include <gtest/gtest.h>

using namespace SOUI;

TEST(CtrlSwitch, BuiltInSkinsAndSizeWithoutLayoutSkins) {
    auto host = uitest::MakeHost(R"(<SOUI width="200" height="60"><root>
      <switch name="sw" pos="10,10"/>
    </root></SOUI>)");
    ASSERT_TRUE(host);
    auto* sw = host->FindChildByName2<SCtrlSwitch>(L"sw");
    ASSERT_TRUE(sw);
    auto& app = SApplication::getSingleton();
    auto bk = app.GetSkin(L"_skin.sys.prog.bkgnd");
    auto th = app.GetSkin(L"_skin.sys.slider.thumb");
    ASSERT_TRUE(bk && th);
    EXPECT_EQ(sw->GetThumbSkin(), th);
    CSize b = bk->GetSkinSize(), t = th->GetSkinSize();
    EXPECT_EQ(sw->GetDesiredSize(), CSize(b.cx, std::max(b.cy, t.cy)));
    EXPECT_FALSE(sw->IsChecked());
}

TEST(CtrlSwitch, PressThenReleaseAnywhereTogglesAndReports) {
    uitest::AddSkin(std::make_shared<uitest::FlatSkin>(L"t.sw.off", 40, 20, QColor(200, 200, 200)));
    uitest::AddSkin(std::make_shared<uitest::FlatSkin>(L"t.sw.on", 40, 20, QColor(0, 160, 0)));
    uitest::AddSkin(std::make_shared<uitest::FlatSkin>(L"t.sw.thumb", 16, 12, QColor(255, 0, 0)));
    auto host = uitest::MakeHost(R"(<SOUI width="200" height="60"><root>
      <switch name="sw" pos="10,10" bkgndSkin="t.sw.off" posSkin="t.sw.on" thumbSkin="t.sw.thumb" padding="2,2,2,2"/>
      <switch name="zero" pos="60,10" max="0" bkgndSkin="t.sw.off" posSkin="t.sw.on" thumbSkin="t.sw.thumb"/>
    </root></SOUI>)");
    ASSERT_TRUE(host);
    auto* sw = host->FindChildByName2<SCtrlSwitch>(L"sw");
    ASSERT_TRUE(sw);
    EXPECT_EQ(sw->GetDesiredSize(), CSize(40, 20));
    uitest::Recorder<EventSliderPos> pos(sw);

    // Off: the thumb at the bottom left of the padded area, the "off" skin.
    EXPECT_EQ(sw->GetPartRect(2), CRect(2, 6, 18, 18));
    QImage off = sw->grab().toImage();
    EXPECT_EQ(off.pixelColor(30, 3), QColor(200, 200, 200));
    EXPECT_EQ(off.pixelColor(5, 10), QColor(255, 0, 0));

    // Press inside, release far outside: still a toggle.
    kittest::SendMouse(sw, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    kittest::SendMouse(sw, QEvent::MouseButtonRelease, QPoint(150, 45), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(pos.got.size(), 1u);
    EXPECT_EQ(pos.got[0].nPos, 1);
    EXPECT_TRUE(sw->IsChecked());
    EXPECT_EQ(sw->GetPartRect(2), CRect(22, 6, 38, 18));
    QImage on = sw->grab().toImage();
    EXPECT_EQ(on.pixelColor(5, 3), QColor(0, 160, 0));
    EXPECT_EQ(on.pixelColor(30, 10), QColor(255, 0, 0));

    kittest::Click(sw);
    ASSERT_EQ(pos.got.size(), 2u);
    EXPECT_EQ(pos.got[1].nPos, 0);

    // SetChecked raises nothing and stays within min..max.
    sw->SetChecked(true);
    EXPECT_TRUE(sw->IsChecked());
    EXPECT_EQ(pos.got.size(), 2u);
    auto* zero = host->FindChildByName2<SCtrlSwitch>(L"zero");
    ASSERT_TRUE(zero);
    zero->SetChecked(true);
    EXPECT_FALSE(zero->IsChecked());
}

TEST(StarsRating, SizeAndChoiceFollowTheMouse) {
    uitest::AddSkin(std::make_shared<uitest::FlatSkin>(L"t.star.empty", 20, 20, QColor(180, 180, 180)));
    uitest::AddSkin(std::make_shared<uitest::FlatSkin>(L"t.star.full", 20, 20, QColor(250, 180, 0)));
    auto host = uitest::MakeHost(R"(<SOUI width="300" height="60"><root>
      <starsrating name="st" pos="10,10" starfore="t.star.empty" starchoose="t.star.full" STARGAP="4"
                   starnums="5" starchoosenums="5" margin="3,2,3,2"/>
      <starsrating name="bare" pos="10,40,50,50"/>
    </root></SOUI>)");
    ASSERT_TRUE(host);
    auto* st = host->FindChildByName2<SStarsRating>(L"st");
    ASSERT_TRUE(st);
    EXPECT_EQ(st->GetDesiredSize(), CSize(116 + 6, 20 + 4));
    EXPECT_EQ(st->GetChooseNums(), 5);

    struct Move {
        int x;  // from the client rectangle's left
        int chosen;
    } moves[] = {{50, 3}, {125, 3}, {0, 1}, {23, 1}, {24, 2}, {115, 5}, {119, 5}, {-2, 1}};
    for (const auto& m : moves) {
        kittest::SendMouse(st, QEvent::MouseMove, QPoint(3 + m.x, 8), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(st->GetChooseNums(), m.chosen) << "x " << m.x;
    }

    // Three chosen stars over five empty ones.
    kittest::SendMouse(st, QEvent::MouseMove, QPoint(3 + 50, 8), Qt::NoButton, Qt::NoButton);
    QImage img = st->grab().toImage();
    for (int i = 0; i < 5; ++i) {
        QPoint c = uitest::Center(st->GetStarRect(i));
        EXPECT_EQ(img.pixelColor(c), i < 3 ? QColor(250, 180, 0) : QColor(180, 180, 180)) << "star " << i;
    }
    // Without skins the mouse changes nothing.
    auto* bare = host->FindChildByName2<SStarsRating>(L"bare");
    kittest::SendMouse(bare, QEvent::MouseMove, QPoint(30, 5), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(bare->GetChooseNums(), 1);
}
