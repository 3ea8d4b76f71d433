// The floating ball on a real X server: placement, the edge tuck, the close
// command, and what it shows for the modes.
#include "common/MonitorInfo.h"
#include "modes/ModeBuilderDshow.h"
#include "modes/ModeBuilderFullscreen.h"
#include "modes/ModeBuilderVoice.h"
#include "shell/SDlgFlow.h"
#include "shell/tests/WindowsTestUtil.h"

#include <QCursor>
#include <QWidget>

#include "platform/soui/tests/RealInput.h"

using namespace SOUI;
using namespace ombrilo::shell;
using namespace ombrilo::shell::test;

namespace {

TEST(FlowEdge, SlidesBehindTheNearEdgeAndBackUnderTheMouse) {
    // Desktop 0..1280, bar 250 x 38 at y 300; the cursor at (cx, cy).
    struct Case {
        int left, cx, cy;
        bool down;
        int expect;
    };
    const int far = 700;  // a cursor away from the bar
    const Case cases[] = {
        {5, far, far, false, 0},         // left rule, cursor away: moves left by 5
        {-236, far, far, false, -241},   // one step past the resting place ...
        {-241, far, far, false, -240},   // ... then put on it
        {-240, far, far, false, -240},   // rests with a 10-pixel strip
        {-240, 3, 310, false, -235},     // cursor on the strip: slides out by 5
        {-3, 3, 310, false, 0},          // clamped at the edge
        {10, 20, 310, false, 0},         // within 20 of the edge, under the cursor: snaps to it
        {19, far, far, false, 14},       // still inside the 20-pixel zone
        {20, far, far, false, 20},       // outside both zones: stays
        {5, far, far, true, 5},          // button held: never moves
        {1025, far, far, false, 1030},   // right rule, cursor away: moves right by 5
        {1268, far, far, false, 1273},   // one step past the right resting place ...
        {1273, far, far, false, 1270},   // ... then put on it
        {1270, 1275, 310, false, 1265},  // cursor on the right strip: slides back
        {1033, 1100, 310, false, 1030},  // cursor over it near the right edge: put at the edge
        {1020, far, far, false, 1020},   // 10 pixels from the right edge: stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        FlowEdgeInput in;
        in.left = c.left;
        in.top = 300;
        in.width = 250;
        in.height = 38;
        in.desktopLeft = 0;
        in.desktopRight = 1280;
        in.cursorX = c.cx;
        in.cursorY = c.cy;
        in.leftButtonDown = c.down;
        EXPECT_EQ(FlowEdgeStep(in), c.expect);
    }
}

struct FlowTest : TempDirTest {
    void SetUp() override {
        TempDirTest::SetUp();
        flow = SDlgFlow::Instance();
        flow->CreateHidden();
        ASSERT_NE(flow->m_hWnd, 0u);
    }
    void TearDown() override {
        SDlgFlow::Release();
        TempDirTest::TearDown();
    }
    SDlgFlow* flow = nullptr;
};

TEST_F(FlowTest, StartsHiddenAtTheBottomRightOfTheWorkAreaAndTucksAtTheLeftEdge) {
    EXPECT_FALSE(flow->IsWindowVisible());
    auto monitors = EnumMonitorInfo();
    ASSERT_FALSE(monitors.empty());
    const SysRect& work = monitors.front().rcWork;
    CRect rc = flow->GetWindowRect();
    EXPECT_GE(rc.Width(), 250);
    EXPECT_EQ(rc.Height(), 38);
    EXPECT_EQ(rc.right, work.right - 10);
    EXPECT_EQ(rc.bottom, work.bottom - 10);
    EXPECT_EQ(flow->GetDesktopLeft(), 0);
    EXPECT_EQ(flow->GetDesktopRight(), work.right);

    flow->ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitFor([&] { return flow->IsWindowVisible(); }));
    QCursor::setPos(work.right / 2, work.bottom / 2);
    const int w = rc.Width();
    flow->MoveWindow(5, 200, w, 38);  // dropped near the left edge
    ASSERT_TRUE(WaitFor([&] { return flow->GetWindowRect().left == 10 - w; }, 5000));
    Pump(200);
    EXPECT_EQ(flow->GetWindowRect().left, 10 - w);  // it rests there
    EXPECT_EQ(flow->GetWindowRect().top, 200);
    QCursor::setPos(4, 219);  // onto the strip
    ASSERT_TRUE(WaitFor([&] { return flow->GetWindowRect().left == 0; }, 5000));
    Pump(200);
    EXPECT_EQ(flow->GetWindowRect().left, 0);

    // The close command hides the bar; the window stays.
    HWND h = flow->m_hWnd;
    flow->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_FALSE(flow->IsWindowVisible());
    EXPECT_EQ(flow->m_hWnd, h);
}

TEST_F(FlowTest, VisibilityAndButtonsFollowTheMode) {
    auto settings = MakeSettings(dir);
    CModeBuilderFullscreen full;
    CModeBuilderVoice voice;
    CModeBuilderDshow webcam;
    struct Case {
        IModeBuilder* builder;
        int showFlowSetting;
        bool show, force;
        bool visible, screenshot, paint;
    };
    const Case cases[] = {
        {&full, 1, true, true, true, true, true},       // a recording starts
        {&full, 0, true, true, false, true, true},      // ... with the setting off
        {&voice, 1, true, true, true, false, false},    // audio: no screenshot, no paint
        {&webcam, 1, true, true, false, false, false},  // never in the Webcam mode
        {&full, 1, true, false, false, true, true},     // the toggle outside a recording
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        settings->window_showFlow = c.showFlowSetting;
        flow->UpdateVisible(c.builder, settings.get(), c.show, c.force);
        EXPECT_EQ(bool(flow->IsWindowVisible()), c.visible);
        EXPECT_EQ(!flow->FindChildByName(L"btn_screenshot")->IsDisabled(), c.screenshot);
        EXPECT_EQ(!flow->FindChildByName(L"flow_paint")->IsDisabled(), c.paint);
    }

    // Not recording: start with the start/stop key's text, stop disabled.
    flow->UpdateButtons(&full, settings.get());
    SWindow* start = flow->FindChildByName(L"flow_start");
    SWindow* stop = flow->FindChildByName(L"flow_end");
    EXPECT_EQ(start->GetToolTipText(), L"Start Recording (ctrl + R)");
    EXPECT_EQ(stop->GetToolTipText(), L"Stop Recording(ctrl + R)");
    EXPECT_TRUE(stop->IsDisabled());

    flow->SetElapsedSeconds(3725);
    EXPECT_EQ(flow->FindChildByName(L"flow_time")->GetWindowText(), L"01:02:05");
}

// A panel along the bottom (a task bar with its tray) that comes up after the
// program: the bar shows inside what is left of the screen, with every
// button whole, as the server shows it.
TEST_F(FlowTest, ShowsInsideTheWorkAreaWithEveryButtonWhole) {
    kittest::RealInput x;
    Display* dpy = x.Dpy();
    ASSERT_TRUE(dpy);
    const QRect before = x.WorkArea();
    const int screenW = DisplayWidth(dpy, DefaultScreen(dpy)), screenH = DisplayHeight(dpy, DefaultScreen(dpy));
    XSetWindowAttributes a{};
    a.background_pixel = 0x404040;
    Window panel = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, screenH - 48, unsigned(screenW), 48, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWBackPixel, &a);
    Atom dock = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(dpy, panel, XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dock), 1);
    long strut[12] = {0, 0, 0, 48, 0, 0, 0, 0, 0, 0, 0, screenW - 1};
    XChangeProperty(dpy, panel, XInternAtom(dpy, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(strut), 12);
    XChangeProperty(dpy, panel, XInternAtom(dpy, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(strut), 4);
    XMapWindow(dpy, panel);
    XSync(dpy, False);
    ASSERT_TRUE(WaitFor([&] { return x.WorkArea().height() == before.height() - 48; }, 5000))
        << "the window manager did not leave the panel out of the work area";
    const QRect work = x.WorkArea();

    flow->ShowWindow(SW_SHOW);
    const Window id = Window(flow->GetNativeWindowId());
    ASSERT_TRUE(WaitFor([&] { return x.Viewable(id); }, 5000));
    Pump(300);
    const QRect onScreen = x.Geometry(id);
    EXPECT_TRUE(work.contains(onScreen)) << "bar at " << onScreen.x() << "," << onScreen.y() << " " << onScreen.width()
                                         << "x" << onScreen.height() << ", work area ends at " << work.bottom();
    // Every button lies inside the bar.
    for (const wchar_t* name : {L"flow_start", L"flow_end", L"btn_screenshot", L"flow_paint"}) {
        SWindow* b = flow->FindChildByName(name);
        ASSERT_TRUE(b);
        CRect r = b->GetWindowRect();
        EXPECT_GT(r.Width(), 0);
        EXPECT_LE(r.right, onScreen.width()) << "cut off: " << W2Utf8(name);
    }
    XDestroyWindow(dpy, panel);
    XSync(dpy, False);
    WaitFor([&] { return x.WorkArea() == before; }, 5000);
}

}  // namespace
