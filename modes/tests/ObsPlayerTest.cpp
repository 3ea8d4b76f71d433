// The scene preview on a real X server with libobs drawing into it: picking,
// moving and resizing items with the mouse, the frame and handles it draws,
// and the locked preview that only reports double clicks.
#include <QApplication>
#include <QTest>
#include <pugixml.hpp>

#include <atomic>
#include <functional>
#include <tuple>

#include "engine/IRecSrc.h"
#include "engine/IRecTask.h"
#include "engine/QvObsHolders.h"
#include "engine/VideoPace.h"
#include "modes/ObsPlayer.h"
#include "modes/RealwndMgr.h"
#include "modes/tests/ModesTestEngine.h"
#include "platform/modules/ModuleKeys.h"
#include "platform/soui/SControls.h"
#include "platform/soui/soui.h"
#include "platform/soui/tests/KitTestUtil.h"

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace SOUI;

namespace {

constexpr int kWaitMs = 20000;

// A 320 x 180 preview of the 640 x 360 canvas: half scale, no margins.
const char* kLayout = R"(<SOUI name="dlg_preview_test" width="340" height="220"><root colorBkgnd="#ffffff">
  <realwnd name="main_op" wndclass="obsPlayer" pos="10,10,@320,@180"/>
  <realwnd name="other" wndclass="somethingElse" pos="0,200,@10,@10"/>
</root></SOUI>)";

struct Preview {
    CRealwndMgr mgr;
    std::unique_ptr<SHostWnd> host;
    SRealWnd* rw = nullptr;
    CObsPlayer* player = nullptr;
    IRecTask* task = nullptr;
    std::vector<std::vector<std::string>> selections;
    std::vector<SEvtObsLButtonDbClk> dblClicks;

    Preview() {
        SApplication::getSingleton().SetRealWndHandler(&mgr);
        task = CCaptureEngine::Instance()->CreateTask();
        host = std::make_unique<SHostWnd>();
        pugi::xml_document doc;
        doc.load_string(kLayout);
        pugi::xml_node root = doc.child("SOUI");
        if (!host->CreateEx(0, WS_VISIBLE, 0, 40, 40, 0, 0, &root)) return;
        if (!QTest::qWaitForWindowExposed(host->GetHostWidget(), kWaitMs)) return;
        rw = host->FindChildByName2<SRealWnd>(L"main_op");
        player = CRealwndMgr::GetPlayer(rw);
        if (!player) return;
        rw->GetEventSet()->subscribeEvent(EVT_OBS_SELECT_CHANGED, Subscriber([this](EventArgs* e) {
                                              selections.push_back(static_cast<SEvtObsSelectChanged*>(e)->names);
                                              return false;
                                          }));
        rw->GetEventSet()->subscribeEvent(EVT_OBS_LBUTTON_DBCLK, Subscriber([this](EventArgs* e) {
                                              dblClicks.push_back(*static_cast<SEvtObsLButtonDbClk*>(e));
                                              return false;
                                          }));
        player->SetScene(task);
    }
    ~Preview() {
        host.reset();
        SApplication::getSingleton().SetRealWndHandler(nullptr);
        CCaptureEngine::Instance()->FreeTask(&task);
    }
    // A colour source of the given size, placed at (x, y) at scale 1.
    std::string AddColour(int w, int h, int x, int y, int colour) {
        auto* src = dynamic_cast<IRecSrcColor*>(task->CreateSource(kRecSrcColor));
        if (!src) return "";
        src->SetColor(colour);
        src->SetWidth(w);
        src->SetHeight(h);
        task->SetPos(src->GetName(), x, y);
        return src->GetName();
    }
    // Frames drawn from now on: libobs applies the sources' new settings on
    // its next tick, before it draws.
    bool Ready() {
        if (!player) return false;
        const int from = player->GetFramesDrawn();
        return kittest::WaitFor([&] { return player->GetFramesDrawn() > from + 2; }, kWaitMs);
    }
    QWidget* Widget() const { return player->GetHostWidget(); }
    // Client points of the player for scene points (half scale).
    static QPoint At(float sx, float sy) { return QPoint(int(sx / 2), int(sy / 2)); }
    void Press(QPoint p) { QTest::mousePress(Widget(), Qt::LeftButton, Qt::NoModifier, p); }
    void Release(QPoint p) { QTest::mouseRelease(Widget(), Qt::LeftButton, Qt::NoModifier, p); }
    void MoveTo(QPoint p, Qt::MouseButtons buttons = Qt::NoButton) {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(Widget()->mapToGlobal(p)), Qt::NoButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(Widget(), &e);
    }
    void DragMove(QPoint p) { MoveTo(p, Qt::LeftButton); }
    void Drag(QPoint from, QPoint to) {
        Press(from);
        DragMove(QPoint((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        DragMove(to);
        Release(to);
    }
    CRecRect Bounds(const std::string& name) { return task->GetBoundingRect(name); }
};

}  // namespace

// Beside CRecRect (the global namespace), where gtest looks for it.
std::ostream& operator<<(std::ostream& os, const CRecRect& r) {
    return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

// The player's window as the X server shows it.
QImage GrabWindow(CObsPlayer* player) {
    auto* dpy = static_cast<Display*>(SApplication::getSingleton().GetX11Display());
    Window wid = Window(player->GetNativeWindowId());
    XSync(dpy, False);
    XWindowAttributes wa{};
    if (!XGetWindowAttributes(dpy, wid, &wa)) return {};
    XImage* xi = XGetImage(dpy, wid, 0, 0, unsigned(wa.width), unsigned(wa.height), AllPlanes, ZPixmap);
    if (!xi) return {};
    QImage img(wa.width, wa.height, QImage::Format_RGB32);
    for (int y = 0; y < wa.height; ++y)
        for (int x = 0; x < wa.width; ++x) img.setPixel(x, y, uint(XGetPixel(xi, x, y)) | 0xFF000000u);
    XDestroyImage(xi);
    return img;
}

bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }

// libobs's own frames (its graphics thread calls this once a frame), the
// clock the counts below are taken against: the machine's load slows both.
struct GraphicsFrames {
    std::atomic<int> n{0};
    GraphicsFrames() { obs_add_main_render_callback(Tick, this); }
    ~GraphicsFrames() { obs_remove_main_render_callback(Tick, this); }
    static void Tick(void* p, uint32_t, uint32_t) { ++static_cast<GraphicsFrames*>(p)->n; }
    // Runs the event loop until `count` more frames have passed.
    bool Pass(int count) {
        const int until = n + count;
        return kittest::WaitFor([&] { return n >= until; }, kWaitMs);
    }
};

struct Counts {
    long long grabs = -1, renders = -1;
    int drawn = -1;
    bool operator==(const Counts& o) const { return grabs == o.grabs && renders == o.renders && drawn == o.drawn; }
};

std::ostream& operator<<(std::ostream& os, const Counts& c) {
    return os << "{grabs " << c.grabs << ", renders " << c.renders << ", drawn " << c.drawn << "}";
}

// The monitor capture's own counts and the frames the preview drew.
Counts CountsOf(CObsPlayer* player, obs_source_t* capture) {
    Counts c;
    calldata_t cd{};
    if (proc_handler_call(obs_source_get_proc_handler(capture), ombrilo::keys::kProcGetCaptureCounts, &cd)) {
        c.grabs = calldata_int(&cd, ombrilo::keys::kGrabs);
        c.renders = calldata_int(&cd, ombrilo::keys::kRenders);
    }
    calldata_free(&cd);
    c.drawn = player->GetFramesDrawn();
    return c;
}

// The two ways a preview goes out of sight (and comes back).
struct AwayWay {
    const char* how;
    std::function<void()> away, back;
};
std::vector<AwayWay> AwayWays(Preview& v) {
    QWidget* top = v.host->GetHostWidget();
    return {
        {"minimised", [top] { top->showMinimized(); }, [top] { top->showNormal(); }},
        {"hidden", [&v] { v.host->ShowWindow(SW_HIDE); }, [&v] { v.host->ShowWindow(SW_SHOW); }},
    };
}

}  // namespace

TEST(ObsPlayer, OnlyThePlayerClassGetsAPlayerWhichFitsTheScene) {
    Preview v;
    ASSERT_TRUE(v.player);
    EXPECT_EQ(CRealwndMgr::GetPlayer(v.host->FindChildByName2<SRealWnd>(L"other")), nullptr);
    EXPECT_EQ(v.host->FindChildByName2<SRealWnd>(L"other")->GetRealHwnd(), 0u);
    EXPECT_TRUE(v.player->IsLocked());
    ASSERT_TRUE(v.Ready());
    EXPECT_FLOAT_EQ(v.player->GetPreviewScale(), 0.5f);
    EXPECT_EQ(v.player->GetPreviewX(), 0);
    EXPECT_EQ(v.player->GetPreviewY(), 0);

    // Locked: presses neither select nor fire, a double click still reports.
    std::string a = v.AddColour(200, 100, 40, 40, 0xFF0000FF);
    v.Press(Preview::At(100, 80));
    v.Release(Preview::At(100, 80));
    EXPECT_TRUE(v.selections.empty());
    EXPECT_EQ(v.task->GetSelected(), nullptr);
    QTest::mouseDClick(v.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    ASSERT_EQ(v.dblClicks.size(), 1u);
    EXPECT_EQ(std::make_pair(v.dblClicks[0].x, v.dblClicks[0].y), std::make_pair(30, 20));
}

TEST(ObsPlayer, PressesPickTheUpperEditableItemOrNone) {
    Preview v;
    ASSERT_TRUE(v.player);
    v.player->SetEditable(true);
    std::string lower = v.AddColour(200, 100, 40, 40, 0xFF0000FF);
    std::string upper = v.AddColour(200, 100, 140, 90, 0xFF00FF00);
    ASSERT_FALSE(lower.empty() || upper.empty());
    ASSERT_TRUE(v.Ready());

    // Where both overlap the upper one is picked.
    v.Press(Preview::At(180, 120));
    v.Release(Preview::At(180, 120));
    ASSERT_EQ(v.selections.size(), 1u);
    EXPECT_EQ(v.selections[0], std::vector<std::string>{upper});
    ASSERT_NE(v.task->GetSelected(), nullptr);
    EXPECT_EQ(v.task->GetSelected()->GetName(), upper);

    // Empty canvas deselects and still reports, with an empty list.
    v.Press(Preview::At(600, 340));
    v.Release(Preview::At(600, 340));
    ASSERT_EQ(v.selections.size(), 2u);
    EXPECT_TRUE(v.selections[1].empty());
    EXPECT_EQ(v.task->GetSelected(), nullptr);

    // A locked item is never picked, even on top.
    v.player->SetItemEditable(upper, false);
    v.Press(Preview::At(180, 120));
    v.Release(Preview::At(180, 120));
    EXPECT_EQ(v.selections.back(), std::vector<std::string>{lower});

    // Hover over the lower item's body: a move, shown with the move cursor.
    v.MoveTo(Preview::At(60, 60));
    EXPECT_EQ(v.player->GetHoverName(), lower);
    EXPECT_EQ(v.player->GetHandleState(), uint32_t(kHandleMove));
    EXPECT_EQ(v.Widget()->cursor().shape(), Qt::SizeAllCursor);
}

TEST(ObsPlayer, DragsMoveInsideTheCanvasAndResizeKeepsTheAspect) {
    Preview v;
    ASSERT_TRUE(v.player);
    v.player->SetEditable(true);
    std::string box = v.AddColour(160, 90, 100, 100, 0xFF0000FF);
    ASSERT_TRUE(v.Ready());

    // A handle is found only closer than 4.5 screen pixels (9 scene units).
    v.player->SelectByName(box);
    v.player->FindHandleAt({260.0f + 8.9f, 145.0f});
    EXPECT_EQ(v.player->GetHandleState(), uint32_t(kHandleRight));
    v.player->FindHandleAt({260.0f + 9.0f, 145.0f});
    EXPECT_EQ(v.player->GetHandleState(), uint32_t(kHandleNone));

    // 800 scene pixels to the right: stops flush with the right edge.
    v.Drag(Preview::At(180, 140), Preview::At(980, 140));
    EXPECT_EQ(v.Bounds(box), (CRecRect{480, 640, 100, 190}));
    // And to the left past the edge: stops at 0.
    v.Drag(Preview::At(560, 140), Preview::At(-300, 140));
    EXPECT_EQ(v.Bounds(box).left, 0);

    // The right handle of the 16:9 item: grows both ways, then the bottom
    // is clamped to the canvas and the width follows.
    v.Drag(Preview::At(160, 145), Preview::At(320, 145));
    EXPECT_EQ(v.Bounds(box), (CRecRect{0, 320, 100, 280}));
    v.Drag(Preview::At(320, 190), Preview::At(600, 190));
    CRecRect r = v.Bounds(box);
    EXPECT_EQ(r.bottom, 360);
    EXPECT_EQ(r.top, 100);
    EXPECT_NEAR(double(r.Width()) / r.Height(), 16.0 / 9.0, 0.01);
}

TEST(ObsPlayer, SelectedItemIsFramedInRedWithEightHandlesUnlessLocked) {
    Preview v;
    ASSERT_TRUE(v.player);
    v.player->SetEditable(true);
    v.player->SetBackgroundColor(0xFF333333);
    std::string box = v.AddColour(320, 180, 160, 90, 0xFFFFFFFF);  // white, centred
    ASSERT_TRUE(v.Ready());
    v.player->SelectByName(box);
    // The box spans client (80,45)-(240,135); handles are 6 x 6 squares on
    // its corners and edge middles.
    const QPoint handles[] = {{80, 45}, {240, 45}, {80, 135}, {240, 135}, {160, 45}, {80, 90}, {160, 135}, {240, 90}};
    QImage shot;
    auto allRed = [&] {
        shot = GrabWindow(v.player);
        if (shot.isNull()) return false;
        for (QPoint h : handles)
            for (QPoint d : {QPoint(-2, -2), QPoint(2, 2), QPoint(-2, 2), QPoint(2, -2)})
                if (!IsRed(shot.pixel(h + d))) return false;
        return true;
    };
    ASSERT_TRUE(kittest::WaitFor(allRed, kWaitMs));
    if (const char* out = std::getenv("OMBRILO_SHOT_DIR")) shot.save(QString(out) + "/preview_editable.png");
    EXPECT_FALSE(IsRed(shot.pixel(120, 90)));  // inside the item: its own colour
    EXPECT_FALSE(IsRed(shot.pixel(30, 20)));   // outside: the scene's black canvas
    EXPECT_TRUE(IsRed(shot.pixel(120, 45)));   // the frame along the top

    v.player->SetEditable(false);
    auto noRed = [&] {
        shot = GrabWindow(v.player);
        for (QPoint h : handles)
            if (IsRed(shot.pixel(h))) return false;
        return !shot.isNull();
    };
    EXPECT_TRUE(kittest::WaitFor(noRed, kWaitMs));
}

// Nobody sees the preview and nothing records: the screen is neither
// grabbed nor composited, and both start again when it shows.
TEST(ObsPlayer, AHiddenOrMinimisedPreviewNeitherGrabsNorDraws) {
    Preview v;
    ASSERT_TRUE(v.player);
    IRecSrc* monitor = v.task->CreateSource(kRecSrcMonitor);
    ASSERT_NE(monitor, nullptr);
    obs_source_t* capture = monitor->GetObsSrc()->Get();
    GraphicsFrames frames;
    const Counts first = CountsOf(v.player, capture);
    ASSERT_GE(first.grabs, 0) << "no capture counts";
    ASSERT_TRUE(kittest::WaitFor([&] { return CountsOf(v.player, capture).grabs > first.grabs + 2; }, kWaitMs));

    const std::vector<AwayWay> ways = AwayWays(v);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        way.away();
        ASSERT_TRUE(kittest::WaitFor([&] { return !v.player->IsSeen(); }, kWaitMs));
        // A frame under way when it went may still finish.
        ASSERT_TRUE(frames.Pass(5));
        const Counts still = CountsOf(v.player, capture);
        ASSERT_TRUE(frames.Pass(60));
        EXPECT_EQ(CountsOf(v.player, capture), still);

        way.back();
        ASSERT_TRUE(kittest::WaitFor([&] { return v.player->IsSeen(); }, kWaitMs));
        EXPECT_TRUE(kittest::WaitFor(
            [&] {
                const Counts now = CountsOf(v.player, capture);
                return now.grabs > still.grabs + 2 && now.drawn > still.drawn + 2;
            },
            kWaitMs));
    }
}

// Shown but idle, the preview draws a third of libobs's 30 frames and the
// capture is rendered (and grabbed) only for those; dragging an item, it
// draws every frame.
TEST(ObsPlayer, AnIdlePreviewDrawsAtTheReducedRateAndEveryFrameWhileAnItemIsDragged) {
    Preview v;
    ASSERT_TRUE(v.player);
    v.player->SetEditable(true);
    IRecSrc* monitor = v.task->CreateSource(kRecSrcMonitor);
    ASSERT_NE(monitor, nullptr);
    obs_source_t* capture = monitor->GetObsSrc()->Get();
    v.task->SetSize(monitor->GetName(), 640, 360);
    ASSERT_TRUE(v.Ready());
    GraphicsFrames frames;

    auto over = [&](int count) {
        const Counts a = CountsOf(v.player, capture);
        const int f0 = frames.n;
        EXPECT_TRUE(frames.Pass(count));
        const Counts b = CountsOf(v.player, capture);
        return std::make_tuple(frames.n - f0, b.drawn - a.drawn, b.renders - a.renders, b.grabs - a.grabs);
    };
    {
        const auto [passed, drawn, renders, grabs] = over(90);
        const double share = double(drawn) / passed;
        EXPECT_GT(share, 0.2) << drawn << " of " << passed;
        EXPECT_LT(share, 0.45) << drawn << " of " << passed;
        // Rendered for the preview only, not composited for a recording too.
        EXPECT_LE(renders, drawn + 2);
        EXPECT_LE(grabs, renders + 1);
    }
    v.Press(Preview::At(320, 180));
    v.DragMove(Preview::At(330, 180));
    {
        const auto [passed, drawn, renders, grabs] = over(60);
        EXPECT_GT(double(drawn) / passed, 0.8) << drawn << " of " << passed;
    }
    v.Release(Preview::At(330, 180));
    {
        const auto [passed, drawn, renders, grabs] = over(60);
        EXPECT_LT(double(drawn) / passed, 0.45) << drawn << " of " << passed;
    }
}

// With libobs idling while nobody looks, a preview that can be seen holds the
// full frame rate: it has it as soon as it counts as seen, and lets it go
// when minimised or hidden.
TEST(ObsPlayer, APreviewSeenHoldsTheFullFrameRateAndLetsItGoWhenAway) {
    auto fps = [] {
        obs_video_info ovi{};
        return obs_get_video_info(&ovi) && ovi.fps_den ? ovi.fps_num / ovi.fps_den : 0u;
    };
    const uint32_t full = fps();
    ASSERT_GT(full, ombrilo::engine::kIdleVideoFps);
    Preview v;
    ASSERT_TRUE(v.player);
    ombrilo::engine::EnableIdleVideo(true);
    ASSERT_TRUE(kittest::WaitFor([&] { return v.player->IsSeen(); }, kWaitMs));
    EXPECT_EQ(fps(), full);

    const std::vector<AwayWay> ways = AwayWays(v);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        way.away();
        EXPECT_TRUE(kittest::WaitFor(
            [&] { return ombrilo::engine::IsVideoIdle() && fps() == ombrilo::engine::kIdleVideoFps; }, kWaitMs));
        way.back();
        ASSERT_TRUE(kittest::WaitFor([&] { return v.player->IsSeen(); }, kWaitMs));
        EXPECT_FALSE(ombrilo::engine::IsVideoIdle());
        EXPECT_EQ(fps(), full);
        const int drawn = v.player->GetFramesDrawn();
        EXPECT_TRUE(kittest::WaitFor([&] { return v.player->GetFramesDrawn() > drawn + 2; }, kWaitMs));
    }
    ombrilo::engine::EnableIdleVideo(false);
    EXPECT_EQ(fps(), full);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    SApplication app(argc, argv, L"ClsOmbrilo");
    ::testing::AddGlobalTestEnvironment(new ModesEngineEnv);
    return RUN_ALL_TESTS();
}
