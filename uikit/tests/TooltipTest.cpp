// The common tooltip: delay, placement below the cursor, kept on the
// monitor, hidden by clicks and by leaving the element.
#include "uikit/SMgrTooltip.h"
#include "uikit/STooltipCmn.h"
#include "uikit/tests/BasesTestUtil.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using namespace SOUI;
using ombrilo::uikit::test::WaitFor;

namespace {

struct TooltipTest : ::testing::Test {
    void SetUp() override {
        ASSERT_NE(
            ombrilo::uikit::test::CreateFromXml(host, R"(<SOUI width="1280" height="720"><root/></SOUI>)", WS_VISIBLE),
            0u);
        host.GetHostWidget()->move(0, 0);
        WaitFor([&] { return host.GetHostWidget()->isVisible(); });
        tip = dynamic_cast<STooltipCmn*>(mgr.GetCommonTip());
        ASSERT_NE(tip, nullptr);
    }
    void TearDown() override { host.DestroyWindow(); }
    void Move(int x, int y) {
        MSG m;
        m.hwnd = host.m_hWnd;
        m.message = WM_MOUSEMOVE;
        m.lParam = MAKELPARAM(x, y);
        mgr.RelayMouseMessage(&m);
    }
    void Button(UINT msg) {
        MSG m;
        m.hwnd = host.m_hWnd;
        m.message = msg;
        mgr.RelayMouseMessage(&m);
    }
    SHostWnd host;
    SMgrTooltip mgr;
    STooltipCmn* tip = nullptr;
};

TEST_F(TooltipTest, ShowsAfterTheMouseRestsBelowTheCursorAndHidesAfterItsTime) {
    // A long delay leaves room for a busy machine.
    tip->m_showDelay = 1000;
    tip->m_displayTime = 400;
    mgr.SetTip(TIPID{5, 0}, CRect(100, 100, 300, 200), L"Start recording", 100);
    Move(150, 120);
    ombrilo::uikit::test::Pump(600);
    Move(160, 130);  // a move restarts the wait
    ombrilo::uikit::test::Pump(600);
    EXPECT_FALSE(tip->IsWindowVisible());
    ASSERT_TRUE(WaitFor([&] { return tip->IsWindowVisible() != FALSE; }, 2000));
    CRect rc = tip->GetWindowRect();
    EXPECT_EQ(rc.left, 160);
    EXPECT_EQ(rc.top, 130 + 24);
    EXPECT_GT(rc.Width(), 20);
    // Hidden after its display time, and the text is gone with it.
    ASSERT_TRUE(WaitFor([&] { return !tip->IsWindowVisible(); }, 1500));
    EXPECT_TRUE(tip->GetTipText().empty());
    Move(161, 131);
    ombrilo::uikit::test::Pump(500);
    EXPECT_FALSE(tip->IsWindowVisible());
}

TEST_F(TooltipTest, KeptOnTheMonitorAtTheRightAndBottomOnly) {
    QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Row {
        int x, y;
        bool shiftedLeft, shiftedUp;
    };
    for (Row r : {Row{screen.width() - 5, 100, true, false}, Row{100, screen.height() - 10, false, true},
                  Row{10, 10, false, false}}) {
        mgr.SetTip(TIPID{5, 0}, CRect(0, 0, screen.width(), screen.height()), L"A tip near the edge", 100);
        Move(r.x, r.y);
        ASSERT_TRUE(WaitFor([&] { return tip->IsWindowVisible() != FALSE; }, 1000));
        CRect rc = tip->GetWindowRect();
        int left = r.shiftedLeft ? screen.width() - rc.Width() : r.x;
        int top = r.shiftedUp ? screen.height() - rc.Height() : r.y + 24;
        EXPECT_TRUE(WaitFor([&] { return tip->GetWindowRect().TopLeft() == CPoint(left, top); }, 1000))
            << tip->GetWindowRect() << " want " << left << "," << top;
        Button(WM_LBUTTONDOWN);
        EXPECT_FALSE(tip->IsWindowVisible());
    }
}

TEST_F(TooltipTest, ClicksHideButDoubleClicksAndLeavingDoAsTheySay) {
    mgr.SetTip(TIPID{5, 0}, CRect(100, 100, 300, 200), L"Tip", 100);
    Move(150, 150);
    ASSERT_TRUE(WaitFor([&] { return tip->IsWindowVisible() != FALSE; }, 1000));
    Button(WM_LBUTTONDBLCLK);
    EXPECT_TRUE(tip->IsWindowVisible());
    Button(WM_RBUTTONUP);
    EXPECT_FALSE(tip->IsWindowVisible());
    // Leaving the element's rectangle hides it too.
    mgr.SetTip(TIPID{5, 0}, CRect(100, 100, 300, 200), L"Tip", 100);
    Move(150, 150);
    ASSERT_TRUE(WaitFor([&] { return tip->IsWindowVisible() != FALSE; }, 1000));
    Move(400, 150);
    EXPECT_FALSE(tip->IsWindowVisible());
    // A long text wraps at 600 px.
    mgr.SetTip(TIPID{5, 0}, CRect(100, 100, 300, 200), SStringW(300, L'w').insert(150, L" "), 100);
    Move(150, 150);
    ASSERT_TRUE(WaitFor([&] { return tip->IsWindowVisible() != FALSE; }, 1000));
    EXPECT_LE(tip->GetWindowRect().Width(), 600 + 2);
    mgr.ClearTip();
    EXPECT_FALSE(tip->IsWindowVisible());
}

}  // namespace
