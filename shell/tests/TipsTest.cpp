// The screenshot flash and the hover bubble on a real X server.
#include "shell/SDlgShinig.h"
#include "shell/SDlgTipMsg.h"
#include "shell/tests/WindowsTestUtil.h"

#include <QCursor>
#include <QWidget>

#include <vector>

using namespace SOUI;
using namespace ombrilo::shell::test;

namespace {

TEST(Flash, CoversTheRectangleAndFadesOutInTenSteps) {
    SDlgShinig* flash = SDlgShinig::Instance();
    flash->CreateHidden();
    ASSERT_NE(flash->m_hWnd, 0u);
    EXPECT_FALSE(flash->IsWindowVisible());

    flash->Flash(CRect(100, 80, 500, 380));
    ASSERT_TRUE(WaitFor([&] { return flash->IsWindowVisible(); }));
    EXPECT_EQ(flash->GetWindowRect(), CRect(100, 80, 500, 380));
    // By itself it goes away again, ready for the next flash.
    ASSERT_TRUE(WaitFor([&] { return !flash->IsWindowVisible(); }, 5000));
    EXPECT_EQ(flash->GetAlpha(), 255);
    EXPECT_EQ(flash->GetLevel(), 100);

    // The steps, tick by tick (the timer is taken over by the test).
    flash->Flash(CRect(0, 0, 200, 100));
    flash->KillTimer(SDlgShinig::kFlashTimer);
    std::vector<int> alphas;
    for (int i = 0; i < 9; ++i) {
        flash->SendMessage(WM_TIMER, SDlgShinig::kFlashTimer);
        alphas.push_back(flash->GetAlpha());
    }
    EXPECT_EQ(alphas, (std::vector<int>{229, 204, 178, 153, 127, 102, 76, 51, 25}));
    EXPECT_TRUE(flash->IsWindowVisible());
    // A second screenshot in the middle of a fade starts it over.
    flash->Flash(CRect(0, 0, 200, 100));
    flash->KillTimer(SDlgShinig::kFlashTimer);
    EXPECT_EQ(flash->GetLevel(), 100);
    for (int i = 0; i < 10; ++i) flash->SendMessage(WM_TIMER, SDlgShinig::kFlashTimer);
    EXPECT_FALSE(flash->IsWindowVisible());
    EXPECT_EQ(flash->GetAlpha(), 255);
    SDlgShinig::Release();
}

TEST(HoverTip, ShowsTheElementsTextAboveItAndHidesOnLeaveOrClick) {
    SHostWnd host;
    const char* xml = R"(<SOUI width="400" height="200"><root colorBkgnd="#FFFFFF">
      <button name="a" pos="40,120,@100,@30" text="A"/><button name="b" pos="220,120,@100,@30" text="B"/>
      <button name="c" pos="220,20,@100,@30" text="C"/></root></SOUI>)";
    ASSERT_TRUE(ShowFromXml(host, xml, 300, 300));
    QCursor::setPos(5, 5);  // away from the window, so that entering it is seen
    Pump(200);

    SDlgTipMsg tip;
    ASSERT_TRUE(tip.CreateHidden());
    SWindow* a = host.FindChildByName(L"a");
    SWindow* b = host.FindChildByName(L"b");
    EXPECT_TRUE(tip.AttachHoverTip(a, L"first text"));
    EXPECT_TRUE(tip.AttachHoverTip(b, L"old"));
    EXPECT_TRUE(tip.AttachHoverTip(b, L"text of b"));  // replaces

    auto centre = [](SWindow* w) { return w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2)); };
    for (SWindow* w : {a, b}) {
        QCursor::setPos(centre(w));
        ASSERT_TRUE(WaitFor([&] { return tip.IsWindowVisible(); }, 10000));
        EXPECT_EQ(tip.GetShownText(), w == a ? L"first text" : L"text of b");
        // Its left edge 15 px left of the element's top centre, its bottom 5 px above it.
        // Shown again after a hide, the window manager takes it over anew and
        // Qt may hear of its place a moment after it is mapped.
        QPoint topCentre = w->mapToGlobal(QPoint(w->width() / 2, 0));
        auto placed = [&] {
            CRect me = tip.GetWindowRect();
            return me.left == topCentre.x() - 15 && me.bottom == topCentre.y() - 5;
        };
        WaitFor(placed, 5000);
        CRect me = tip.GetWindowRect();
        EXPECT_EQ(me.left, topCentre.x() - 15);
        EXPECT_EQ(me.bottom, topCentre.y() - 5);
        QCursor::setPos(centre(host.FindChildByName(L"c")));  // an element without a text
        ASSERT_TRUE(WaitFor([&] { return !tip.IsWindowVisible(); }, 10000));
    }
    QCursor::setPos(centre(a));
    ASSERT_TRUE(WaitFor([&] { return tip.IsWindowVisible(); }, 10000));
    kittest::Click(a, QPoint(5, 5));
    EXPECT_FALSE(tip.IsWindowVisible());
    tip.DestroyWindow();
    host.DestroyWindow();
}

}  // namespace
