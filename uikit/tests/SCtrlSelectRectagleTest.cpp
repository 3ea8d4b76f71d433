// The region selection control: handle hit tests, edge and move drags,
// monitor clamping, the ratio lock, and sound results for the degenerate
// cases (empty selections, empty ratio references, smaller monitors).
#include "uikit/SCtrlMagnifier.h"
#include "uikit/SCtrlSelectRectagle.h"
#include "uikit/tests/ListsTestUtil.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace SOUI;

namespace {

struct RectFixture {
    std::unique_ptr<SHostWnd> host;
    SCtrlSelectRectagle* ctl = nullptr;
    std::vector<CRect> events;  // left, top, width, height as a rectangle

    RectFixture() {
        host = liststest::MakeHost(R"(<SOUI name="dlg_region" width="1000" height="600"><root>
          <screenshotEx name="sel" pos="0,0,-0,-0" lineColor="#f69860ff" lineWeight="6"/></root></SOUI>)");
        if (!host) return;
        ctl = host->FindChildByName2<SCtrlSelectRectagle>(L"sel");
        if (!ctl) return;
        ctl->SetMonitors({{0, CRect(0, 0, 600, 600)}, {1, CRect(600, 0, 1000, 300)}});
        ctl->SetCurMonitor(0);
        ctl->GetEventSet()->subscribeEvent(EVT_SELECT_RECTAGLE, Subscriber([this](EventArgs* e) {
                                               auto* x = static_cast<SEvtSelectRectagle*>(e);
                                               events.push_back(CRect(x->nLeft, x->nTop, x->nWidth, x->nHeight));
                                               return false;
                                           }));
    }
    void Drag(QPoint from, QPoint to) {
        liststest::Mouse(ctl, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        liststest::Mouse(ctl, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        liststest::Mouse(ctl, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        liststest::Mouse(ctl, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
};

TEST(CtrlSelectRectagle, HitTestPrefersMiddleHandlesOverCorners) {
    const CSize hs(10, 10);
    struct Case {
        CRect sel;
        CPoint pt;
        int code;
    };
    const CRect big(100, 100, 300, 200), tiny(100, 100, 106, 106);
    for (const Case& c :
         {Case{big, {100, 150}, 2}, Case{big, {300, 150}, 4}, Case{big, {200, 100}, 1}, Case{big, {200, 200}, 8},
          Case{big, {100, 100}, 3}, Case{big, {300, 100}, 5}, Case{big, {100, 200}, 10}, Case{big, {300, 200}, 12},
          Case{big, {150, 150}, 16}, Case{big, {50, 50}, 0}, Case{big, {305, 150}, 0}, Case{big, {304, 150}, 4},
          // A selection smaller than two handles: a point in corner and middle
          // handles alike gets the middle one.
          Case{tiny, {101, 101}, 2}, Case{tiny, {104, 101}, 2}, Case{tiny, {105, 101}, 4}, Case{tiny, {103, 97}, 1},
          Case{tiny, {103, 109}, 8}}) {
        EXPECT_EQ(SCtrlSelectRectagle::HitTest(c.sel, hs, c.pt), c.code) << c.sel << " at " << c.pt.x << "," << c.pt.y;
    }
}

TEST(CtrlSelectRectagle, CornerDragReportsTheNewRegion) {
    RectFixture f;
    ASSERT_TRUE(f.ctl);
    f.ctl->SetSelRect(CRect(100, 100, 200, 200), 0, true);
    f.Drag(QPoint(200, 200), QPoint(400, 300));
    ASSERT_FALSE(f.events.empty());
    EXPECT_EQ(f.events.back(), CRect(100, 100, 300, 200));  // left, top, width, height
    EXPECT_EQ(f.ctl->GetSelRect(), CRect(100, 100, 400, 300));
    EXPECT_EQ(f.ctl->GetActiveHandle(), 0);
    // Every step of the drag was reported: press, two moves, release.
    EXPECT_EQ(f.events.size(), 4u);
}

TEST(CtrlSelectRectagle, EdgePastTheOppositeEdgeAndEmptyResultsKeepAMinimumEvenSize) {
    RectFixture f;
    ASSERT_TRUE(f.ctl);
    f.ctl->SetSelRect(CRect(100, 100, 300, 200), 0, false);
    liststest::Mouse(f.ctl, QEvent::MouseButtonPress, QPoint(100, 150), Qt::LeftButton, Qt::LeftButton);
    liststest::Mouse(f.ctl, QEvent::MouseMove, QPoint(450, 150), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(f.ctl->GetSelRect(), CRect(290, 100, 300, 200));  // 10 short of the right edge
    liststest::Mouse(f.ctl, QEvent::MouseMove, QPoint(300, 150), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(f.ctl->GetSelRect().Width(), 0);  // while dragging
    liststest::Mouse(f.ctl, QEvent::MouseButtonRelease, QPoint(300, 150), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(f.ctl->GetSelRect(), CRect(300, 100, 310, 200));  // released: never empty
    EXPECT_EQ(f.events.back(), CRect(300, 100, 10, 100));

    // Odd sizes from the owner come back even; a rectangle past the monitor is clipped.
    EXPECT_EQ(f.ctl->SetSelRect(CRect(11, 21, 112, 143), 0, false), CRect(11, 21, 111, 143));
    EXPECT_EQ(f.ctl->SetSelRect(CRect(500, 500, 900, 900), 0, false), CRect(500, 500, 600, 600));
    EXPECT_EQ(f.ctl->SetSelRect(CRect(595, 10, 597, 20), 0, false), CRect(590, 10, 600, 20));
}

TEST(CtrlSelectRectagle, MovesEndInsideTheMonitorUnderTheCursor) {
    struct Case {
        const char* name;
        CRect start;
        QPoint from, to;
        int monitor;
        CRect result;
    };
    const std::vector<Case> cases = {
        {"half off the left edge snaps back",
         CRect(100, 100, 300, 200),
         {200, 150},
         {50, 150},
         0,
         CRect(0, 100, 200, 200)},
        {"onto the second monitor, pulled inside it",
         CRect(100, 100, 300, 200),
         {200, 150},
         {900, 250},
         1,
         CRect(800, 200, 1000, 300)},
        {"too big for the smaller monitor: shrunk to fit",
         CRect(50, 50, 550, 450),
         {300, 250},
         {800, 150},
         1,
         CRect(600, 0, 1000, 300)},
    };
    for (const Case& c : cases) {
        RectFixture f;
        ASSERT_TRUE(f.ctl);
        f.ctl->SetSelRect(c.start, 0, false);
        f.Drag(c.from, c.to);
        EXPECT_EQ(f.ctl->GetCurMonitor(), c.monitor) << c.name;
        EXPECT_EQ(f.ctl->GetSelRect(), c.result) << c.name;
        EXPECT_EQ(f.events.back(), CRect(c.result.left, c.result.top, c.result.Width(), c.result.Height())) << c.name;
    }
    // Released outside every monitor: key 0 becomes current.
    RectFixture f;
    f.ctl->SetCurMonitor(1);
    f.ctl->SetSelRect(CRect(700, 50, 800, 150), 0, false);
    f.Drag(QPoint(750, 100), QPoint(990, 500));
    EXPECT_EQ(f.ctl->GetCurMonitor(), 0);
}

TEST(CtrlSelectRectagle, RatioLockKeepsTheShapeInsideTheMonitor) {
    RectFixture f;
    ASSERT_TRUE(f.ctl);
    EXPECT_FALSE(f.ctl->SetRatioLock(true, CRect(0, 0, 0, 90)));  // no ratio from an empty reference
    EXPECT_FALSE(f.ctl->IsRatioLocked());
    f.ctl->SetSelRect(CRect(100, 100, 260, 190), 0, false);
    ASSERT_TRUE(f.ctl->SetRatioLock(true, CRect(0, 0, 1600, 900)));
    f.Drag(QPoint(260, 190), QPoint(900, 400));
    // The largest 16:9 rectangle keeping the top-left corner inside 600x600.
    EXPECT_EQ(f.ctl->GetSelRect(), CRect(100, 100, 600, 380));
    // External calls: a new width makes the height follow, and the reverse.
    EXPECT_EQ(f.ctl->SetSelRect(CRect(10, 10, 330, 100), 4, false), CRect(10, 10, 330, 190));
    EXPECT_EQ(f.ctl->SetSelRect(CRect(10, 10, 100, 100), 8, false), CRect(10, 10, 170, 100));
    f.ctl->SetRatioLock(false, CRect());
    EXPECT_EQ(f.ctl->SetSelRect(CRect(10, 10, 100, 100), 8, false), CRect(10, 10, 100, 100));
}

TEST(CtrlSelectRectagle, PaintsTheScreenPlainInsideAndDarkenedOutside) {
    RectFixture f;
    ASSERT_TRUE(f.ctl);
    EXPECT_EQ(f.ctl->SetAttribute(L"lineColor", L""), E_FAIL);
    QImage screen(1000, 600, QImage::Format_ARGB32_Premultiplied);
    screen.fill(QColor(200, 200, 200));
    f.ctl->SetBackground(screen);
    f.ctl->SetCenteredRect(200, 100, true);
    EXPECT_EQ(f.ctl->GetSelRect(), CRect(200, 250, 400, 350));
    QImage shot = f.ctl->grab().toImage();
    EXPECT_EQ(shot.pixelColor(300, 300), QColor(200, 200, 200));  // the selection: untouched
    QColor outside = shot.pixelColor(50, 50);
    EXPECT_LT(outside.red(), 100);                                   // darkened
    EXPECT_EQ(shot.pixelColor(300, 248), QColor(0xF6, 0x98, 0x60));  // the outline, 3 pixels out
}

}  // namespace

namespace {
TEST(CtrlMagnifier, ZoomFollowsTheScaleRoundedHalfUp) {
    const int scales[] = {100, 110, 125, 150, 175, 200, 250, 300};
    const int zooms[] = {2, 2, 3, 3, 4, 4, 5, 6};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(SOUI::SCtrlMagnifier::ZoomAtScale(2, scales[i]), zooms[i]) << scales[i];
}
}  // namespace
