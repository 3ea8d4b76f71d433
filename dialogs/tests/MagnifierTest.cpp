// The magnifier window follows the pointer and stays on the screen.
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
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

// The grab runs at once on the control's worker, before the program handles
// another event: it must still show what is under the pointer, never the
// magnifier where it stood before the move (its frame and cross-hair,
// enlarged, once ran across the picture).
TEST(Magnifier, TheGrabNeverShowsTheMagnifierItself) {
    SHostWnd owner;
    char xml[] = R"(<SOUI width="640" height="480"><root colorBkgnd="#3366CC"/></SOUI>)";
    ASSERT_NE(ombrilo::uikit::test::CreateFromXml(owner, xml, WS_VISIBLE), 0u);
    owner.GetHostWidget()->move(40, 40);
    ASSERT_TRUE(WaitFor([&] { return owner.GetHostWidget()->isVisible(); }));
    ombrilo::uikit::test::Pump(300);
    const QRect area = owner.GetHostWidget()->geometry();
    SDlgMagnifier mag;
    ASSERT_TRUE(mag.Create(owner.m_hWnd));
    CMagnifierFrame& frame = mag.GetControl()->GetFrame();
    for (int step = 0; step < 5; ++step) {
        const int x = area.left() + 120 + 40 * step, y = area.top() + 120 + 25 * step;
        WarpPointer(x, y);
        const qint64 before = frame.GetPicture().cacheKey();
        mag.FollowCursor(false);
        // Busy until the grab is in: no event is handled meanwhile.
        for (int i = 0; i < 1000 && frame.GetPicture().cacheKey() == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const QImage picture = frame.GetPicture();
        ASSERT_NE(picture.cacheKey(), before) << "no grab at step " << step;
        int foreign = 0;
        for (int py = 0; py < picture.height(); ++py)
            for (int px = 0; px < picture.width(); ++px) {
                const QRgb c = picture.pixel(px, py);
                foreign +=
                    std::abs(qRed(c) - 0x33) > 12 || std::abs(qGreen(c) - 0x66) > 12 || std::abs(qBlue(c) - 0xCC) > 12;
            }
        EXPECT_EQ(foreign, 0) << "step " << step << ": the grab around " << x << "," << y
                              << " holds pixels that are not the window under it";
        // The magnifier paints itself at its new place before the next move.
        ombrilo::uikit::test::Pump(200);
    }
    mag.Close();
    owner.DestroyWindow();
}

}  // namespace
