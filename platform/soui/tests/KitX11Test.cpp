// Kit parts that need a real X server: the real-window element hosting a
// native child that libobs renders into, and what a window looks like.
#include "platform/modules/testkit/ObsTestKit.h"
#include "platform/soui/SWindowShape.h"
#include "platform/soui/tests/KitTestUtil.h"

#include <QImage>
#include <QScreen>
#include <gtest/gtest.h>
#include <obs.h>
#include <pugixml.hpp>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace SOUI;

namespace {

// Creates a child host for "obsPlayer" only, as the program's manager does.
class PlayerHandler : public IRealWndHandler {
public:
    std::vector<std::string> log;
    std::vector<std::unique_ptr<SHostWnd>> players;
    HWND OnRealWndCreate(SRealWnd* wnd) override {
        log.push_back("create " + W2Utf8(wnd->GetName()));
        if (wnd->GetWndClass() != L"obsPlayer") return 0;
        auto p = std::make_unique<SHostWnd>();
        HWND h = p->Create(wnd->GetContainer()->m_hWnd, WS_CHILD | WS_VISIBLE);
        wnd->SetData(p.get());
        players.push_back(std::move(p));
        return h;
    }
    void OnRealWndDestroy(SRealWnd* wnd) override {
        log.push_back("destroy " + W2Utf8(wnd->GetName()) + (wnd->GetRealHwnd() ? " with child" : ""));
    }
};

const char* kPreview = R"(<SOUI name="dlg_preview" width="400" height="260"><root>
  <caption name="cap" pos="0,0,-0,30" colorBkgnd="#333333"/>
  <realwnd name="main_op" wndclass="obsPlayer" pos="10,40,-10,-10"/>
  <realwnd name="other" wndclass="somethingElse" pos="0,0,10,10"/>
</root></SOUI>)";

// Where the server has the window (the window manager may have placed it).
QPoint ScreenOrigin(SHostWnd& host) {
    auto* dpy = static_cast<Display*>(SApplication::getSingleton().GetX11Display());
    Window child = 0;
    int x = 0, y = 0;
    XSync(dpy, False);
    XTranslateCoordinates(dpy, Window(host.GetNativeWindowId()), DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    return QPoint(x, y);
}

void CountDraw(void* p, uint32_t, uint32_t) { static_cast<std::atomic<int>*>(p)->fetch_add(1); }

HWND CreateFromXml(SHostWnd& host, const char* xml, DWORD style) {
    pugi::xml_document doc;
    if (!doc.load_string(xml)) return 0;
    pugi::xml_node root = doc.child("SOUI");
    return host.CreateEx(0, style, 0, 60, 60, 0, 0, &root);
}

TEST(KitX11, RealWindowHostsANativeChildThatLibobsRendersInto) {
    auto& app = SApplication::getSingleton();
    auto* dpy = static_cast<Display*>(app.GetX11Display());
    ASSERT_NE(dpy, nullptr) << "needs the xcb platform";
    EXPECT_FALSE(app.HasCompositor());  // plain Xvfb + openbox

    PlayerHandler handler;
    app.SetRealWndHandler(&handler);
    auto host = std::make_unique<SHostWnd>();
    ASSERT_NE(CreateFromXml(*host, kPreview, WS_VISIBLE), 0u);
    auto* rw = host->FindChildByName2<SRealWnd>(L"main_op");
    auto* other = host->FindChildByName2<SRealWnd>(L"other");
    ASSERT_TRUE(rw && other);
    EXPECT_EQ(handler.log, (std::vector<std::string>{"create main_op", "create other"}));
    EXPECT_EQ(other->GetRealHwnd(), 0u);  // only obsPlayer gets a window
    ASSERT_TRUE(IsWindow(rw->GetRealHwnd()));
    auto* player = static_cast<SHostWnd*>(rw->GetData());
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(kittest::WaitFor([&] { return host->GetHostWidget()->isVisible(); }));
    kittest::Pump(100);

    // The child follows the element's rectangle.
    CRect er = rw->GetWindowRect();
    EXPECT_EQ(er, CRect(10, 40, 390, 250));
    EXPECT_EQ(player->GetHostWidget()->geometry(), QRect(0, 0, 380, 210));
    host->MoveWindow(60, 60, 500, 300);
    EXPECT_EQ(player->GetHostWidget()->geometry(), QRect(0, 0, 480, 250));

    // A real X window of its own, inside the host's X window.
    Window wid = Window(player->GetNativeWindowId());
    ASSERT_NE(wid, 0u);
    EXPECT_NE(wid, Window(host->GetNativeWindowId()));
    XSync(dpy, False);
    XWindowAttributes wa{};
    ASSERT_TRUE(XGetWindowAttributes(dpy, wid, &wa));
    EXPECT_EQ(wa.width, 480);
    EXPECT_EQ(wa.height, 250);
    Window top = Window(host->GetNativeWindowId()), cur = wid, rootW = 0, parent = 0;
    bool insideHost = false;
    for (int i = 0; i < 8 && cur; ++i) {
        Window* kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, cur, &rootW, &parent, &kids, &n)) break;
        if (kids) XFree(kids);
        if (parent == top) insideHost = true;
        if (parent == rootW) break;
        cur = parent;
    }
    EXPECT_TRUE(insideHost);

    // Every host carries the application's host class as its X11 class.
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(dpy, Window(host->GetNativeWindowId()), &hint));
    EXPECT_STREQ(hint.res_class, "ClsKitTest");
    XFree(hint.res_name);
    XFree(hint.res_class);

    {
        // libobs draws into it through a display.
        ombrilo::testkit::ObsTestConfig cfg;
        cfg.registerTestSources = false;
        ombrilo::testkit::ObsTestSession obs(cfg);
        ASSERT_TRUE(obs.Ok()) << obs.Error();
        gs_init_data init{};
        init.window.id = uint32_t(wid);
        init.window.display = dpy;
        init.cx = 480;
        init.cy = 250;
        init.format = GS_BGRA;
        init.zsformat = GS_ZS_NONE;
        obs_display_t* display = obs_display_create(&init, 0xFF202020);
        ASSERT_NE(display, nullptr);
        std::atomic<int> draws{0};
        obs_display_add_draw_callback(display, CountDraw, &draws);
        EXPECT_TRUE(kittest::WaitFor([&] { return draws.load() >= 3; }, 5000));
        obs_display_remove_draw_callback(display, CountDraw, &draws);
        obs_display_destroy(display);
    }

    // The handler hears of the element's end before it goes.
    host->DestroyWindow();
    EXPECT_EQ(handler.log.back(), "destroy other");
    EXPECT_EQ(handler.log[handler.log.size() - 2], "destroy main_op with child");
    app.SetRealWndHandler(nullptr);
    kittest::Pump(50);
}

TEST(KitX11, ScreenshotOfATestWindowShowsTheLayout) {
    SHostWnd host(L"LAYOUT:test_screen");
    ASSERT_NE(host.Create(0, WS_VISIBLE, 0, 100, 100), 0u);
    ASSERT_TRUE(kittest::WaitFor([&] { return host.GetHostWidget()->isVisible(); }));
    const std::string shot =
        (std::filesystem::temp_directory_path() / ("kit_screenshot-" + std::to_string(getpid()) + ".png")).string();
    std::string cmd = "import -window root '" + shot + "'";
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
               std::abs(a.blue() - b.blue()) < 12;
    };
    QImage img;
    QPoint origin;
    auto at = [&](int x, int y) { return QColor(img.pixel(origin + QPoint(x, y))); };
    // The server shows the window a little after Qt asked: grab until it is there.
    for (int attempt = 0; attempt < 20; ++attempt) {
        kittest::Pump(150);
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        img = QImage(QString::fromStdString(shot));
        ASSERT_FALSE(img.isNull());
        origin = ScreenOrigin(host);
        if (near(at(300, 8), QColor(0x2d, 0x6c, 0xdf)) && near(at(440, 170), QColor(0xfb, 0x8c, 0x00))) break;
    }
    // Caption, left panel, and the three boxes of the hbox (centred, weighted, centred).
    EXPECT_TRUE(near(at(300, 8), QColor(0x2d, 0x6c, 0xdf))) << at(300, 8).name().toStdString();
    EXPECT_TRUE(near(at(80, 200), QColor(0xf0, 0xf0, 0xf0))) << at(80, 200).name().toStdString();
    EXPECT_TRUE(near(at(200, 170), QColor(0xe5, 0x39, 0x35))) << at(200, 170).name().toStdString();
    EXPECT_TRUE(near(at(320, 60), QColor(0x43, 0xa0, 0x47))) << at(320, 60).name().toStdString();
    EXPECT_TRUE(near(at(440, 170), QColor(0xfb, 0x8c, 0x00))) << at(440, 170).name().toStdString();
    EXPECT_TRUE(near(at(440, 100), QColor(0xff, 0xff, 0xff))) << at(440, 100).name().toStdString();
    std::filesystem::remove(shot);
    host.DestroyWindow();
}

// Presses that reach any widget of one window.
class PressCounter : public QObject {
public:
    explicit PressCounter(QWidget* w) : window(w) {}
    QWidget* window;
    int count = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(o);
        if (e->type() == QEvent::MouseButtonPress && w && w->window() == window) ++count;
        return false;
    }
};

// Two windows of the same size at the same place, the second above.
class StackedWindows : public ::testing::Test {
protected:
    void SetUp() override {
        const char* xml = R"(<SOUI width="200" height="150"><root colorBkgnd="#336699"/></SOUI>)";
        ASSERT_NE(CreateFromXml(below, xml, WS_VISIBLE), 0u);
        ASSERT_NE(CreateFromXml(above, xml, WS_VISIBLE), 0u);
        for (SHostWnd* h : {&below, &above}) {
            h->GetHostWidget()->move(300, 250);
            ASSERT_TRUE(kittest::WaitFor([&] { return ScreenOrigin(*h) == QPoint(300, 250); }));
        }
        above.SetForegroundWindow();
        onBelow = std::make_unique<PressCounter>(below.GetHostWidget());
        onAbove = std::make_unique<PressCounter>(above.GetHostWidget());
        qApp->installEventFilter(onBelow.get());
        qApp->installEventFilter(onAbove.get());
    }
    void TearDown() override {
        qApp->removeEventFilter(onBelow.get());
        qApp->removeEventFilter(onAbove.get());
        above.DestroyWindow();
        below.DestroyWindow();
    }
    // Clicks at x, 320 on the screen; the one window that got it must be the
    // expected one. A click on the lower window raises it: the upper one is
    // brought back on top first.
    void ExpectClickAt(int x, bool aboveGetsIt) {
        above.SetForegroundWindow();
        kittest::Pump(500);
        const int b = onBelow->count, a = onAbove->count;
        const std::string cmd = "xdotool mousemove " + std::to_string(x) + " 320 click 1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_TRUE(kittest::WaitFor([&] { return onBelow->count + onAbove->count > a + b; }, 2000));
        EXPECT_EQ(onAbove->count > a, aboveGetsIt);
        EXPECT_EQ(onBelow->count > b, !aboveGetsIt);
    }
    SHostWnd below, above;
    std::unique_ptr<PressCounter> onBelow, onAbove;
};

TEST_F(StackedWindows, MouseThroughLetsClicksFallToTheWindowBelowAndBack) {
    for (bool through : {false, true, false}) {
        above.ModifyExStyle(through ? 0u : DWORD(WS_EX_TRANSPARENT), through ? DWORD(WS_EX_TRANSPARENT) : 0u);
        // Changing the flag re-creates the native window; it is shown again.
        ASSERT_TRUE(kittest::WaitFor([&] { return above.IsWindowVisible() != FALSE; }));
        EXPECT_EQ((above.GetExStyle() & WS_EX_TRANSPARENT) != 0, through);
        SCOPED_TRACE(through ? "mouse-through" : "normal");
        ExpectClickAt(400, !through);
    }
}

// A shaped window is drawn and clicked only inside its shape; an empty shape
// leaves nothing of it, not the whole window.
TEST_F(StackedWindows, AWindowShapeDecidesWhereClicksLand) {
    QWidget* w = above.GetHostWidget();
    enum Shape { kEmpty, kLeftHalf, kNone };
    struct Step {
        Shape shape;
        int x;
        bool aboveGetsIt;
    };
    for (Step step : {Step{kEmpty, 350, false}, Step{kEmpty, 450, false}, Step{kLeftHalf, 350, true},
                      Step{kLeftHalf, 450, false}, Step{kNone, 450, true}}) {
        if (step.shape == kNone)
            ClearWindowShape(w);
        else
            SetWindowShape(w, step.shape == kEmpty ? QRegion() : QRegion(0, 0, 100, 150));
        SCOPED_TRACE(::testing::Message() << "shape " << step.shape << ", click at x " << step.x);
        if (step.shape == kEmpty) {
            EXPECT_FALSE(w->mask().isEmpty()) << "an empty mask is none: the whole window";
            EXPECT_FALSE(w->mask().intersects(w->rect()));
        }
        ExpectClickAt(step.x, step.aboveGetsIt);
    }
}

}  // namespace
