// The magnifier window follows the pointer and stays on the screen.
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dialogs/SDlgMagnifier.h"
#include "dialogs/tests/ScreenShot.h"
#include "uikit/SCtrlMagnifier.h"
#include "uikit/tests/BasesTestUtil.h"

using namespace SOUI;
using ombrilo::uikit::test::WaitFor;

namespace {

void WarpPointer(int x, int y) {
    std::string cmd = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y);
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

TEST(Magnifier, PlacementFlipsAtTheBounds) {
    const CRect screen(0, 0, 1280, 720);
    struct Case {
        CPoint p;
        CRect expected;
    } cases[] = {
        {{100, 100}, {130, 130, 250, 250}},     // right of and below the pointer
        {{1279, 719}, {1129, 569, 1249, 689}},  // bottom-right corner: left of and above
        {{1200, 100}, {1050, 130, 1170, 250}},  // right edge only
        {{100, 700}, {130, 550, 250, 670}},     // bottom edge only
        {{0, 0}, {30, 30, 150, 150}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SDlgMagnifier::PlaceBeside(c.p, 120, 30, screen), c.expected) << c.p.x << "," << c.p.y;
    // A second monitor left of the first: the bounds start below zero.
    EXPECT_EQ(SDlgMagnifier::PlaceBeside({-1000, 10}, 120, 30, CRect(-1280, 0, 1280, 720)), CRect(-970, 40, -850, 160));
}

TEST(Magnifier, FollowsThePointerAndShowsTheGrab) {
    SHostWnd owner;
    char xml[] = R"(<SOUI width="200" height="100"><root colorBkgnd="#F0F0F0"/></SOUI>)";
    ASSERT_NE(ombrilo::uikit::test::CreateFromXml(owner, xml, WS_VISIBLE), 0u);
    SDlgMagnifier mag;
    ASSERT_TRUE(mag.Create(owner.m_hWnd));
    ASSERT_NE(mag.GetControl(), nullptr);

    WarpPointer(1279, 719);
    mag.FollowCursor(true);  // deferred: nothing moves before the message is handled
    ASSERT_TRUE(WaitFor([&] { return mag.GetWindowRect() == CRect(1129, 569, 1249, 689); }))
        << mag.GetWindowRect().left << "," << mag.GetWindowRect().top;
    EXPECT_TRUE(mag.GetHostWidget()->isVisible());
    EXPECT_EQ(mag.GetControl()->GetWindowRect().Width(), 120);
    ASSERT_TRUE(WaitFor([&] { return mag.GetControl()->GetFrame().HasPicture(); }));
    // Only the upper-left part holds the picture near the corner.
    EXPECT_EQ(mag.GetControl()->GetFrame().GetDestRect(), CRect(0, 0, 62, 62));
    ombrilo::dialogs::test::Shot("magnifier");

    WarpPointer(200, 200);
    mag.FollowCursor(false);
    EXPECT_EQ(mag.GetWindowRect(), CRect(230, 230, 350, 350));
    // Closing during a grab leaves nothing to post to.
    mag.FollowCursor(false);
    mag.Close();
    EXPECT_EQ(mag.GetControl(), nullptr);
    ombrilo::uikit::test::Pump(300);
    mag.FollowCursor(false);  // after Close: ignored
    owner.DestroyWindow();
}

}  // namespace
