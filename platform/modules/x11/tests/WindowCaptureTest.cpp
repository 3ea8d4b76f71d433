// Window capture and click sound of the X11 module, against real X clients
// on the session's display.
#include "platform/modules/pulse/tests/AudioProbe.h"
#include "platform/modules/testkit/ObsTestKit.h"
#include "platform/modules/x11/WindowCapture.h"
#include "platform/x11/Windows.h"

#include <gtest/gtest.h>
#include <obs.h>
#include <util/platform.h>
// After libobs: Xlib's macros must not reach its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

using namespace ombrilo;
using namespace ombrilo::capture_x11;

namespace {

testkit::ObsTestSession* g_session = nullptr;

class Env : public ::testing::Environment {
public:
    void SetUp() override {
        testkit::ObsTestConfig cfg;
        cfg.modules = {"capture-x11"};
        cfg.registerTestSources = false;
        cfg.width = 320;
        cfg.height = 180;
        g_session = new testkit::ObsTestSession(cfg);
    }
    void TearDown() override {
        delete g_session;
        g_session = nullptr;
    }
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new Env);

// A managed top-level window of one colour, with title, class and pid.
class TestWindow {
public:
    TestWindow(Display* dpy, const std::string& title, const std::string& cls, unsigned long rgb, int w, int h)
        : m_dpy(dpy) {
        XSetWindowAttributes a{};
        a.background_pixel = rgb;
        a.event_mask = StructureNotifyMask;
        m_win = XCreateWindow(dpy, DefaultRootWindow(dpy), 40, 40, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                              CWBackPixel | CWEventMask, &a);
        XStoreName(dpy, m_win, title.c_str());
        XChangeProperty(dpy, m_win, XInternAtom(dpy, "_NET_WM_NAME", False), XInternAtom(dpy, "UTF8_STRING", False), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                        static_cast<int>(title.size()));
        std::string res = cls + '\0' + cls + '\0';
        XChangeProperty(dpy, m_win, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(res.data()), static_cast<int>(res.size()));
        long pid = getpid();
        XChangeProperty(dpy, m_win, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pid), 1);
        Map();
    }
    ~TestWindow() {
        XDestroyWindow(m_dpy, m_win);
        XSync(m_dpy, False);
    }
    void Map() {
        XMapRaised(m_dpy, m_win);
        WaitFor(MapNotify);
    }
    void Unmap() {
        XUnmapWindow(m_dpy, m_win);
        WaitFor(UnmapNotify);
    }
    // The inside of the window in root coordinates.
    void Rect(int& x, int& y, int& w, int& h) {
        XWindowAttributes attr;
        XGetWindowAttributes(m_dpy, m_win, &attr);
        Window child;
        XTranslateCoordinates(m_dpy, m_win, DefaultRootWindow(m_dpy), 0, 0, &x, &y, &child);
        w = attr.width;
        h = attr.height;
    }
    Window id() const { return m_win; }
    x11::FrameExtents Extents() const { return x11::GetFrameExtents(m_dpy, m_win); }

private:
    void WaitFor(int type) {
        XEvent ev;
        do XWindowEvent(m_dpy, m_win, StructureNotifyMask, &ev);
        while (ev.type != type);
        XSync(m_dpy, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let the window manager settle
    }
    Display* m_dpy;
    Window m_win = 0;
};

void SetString(obs_source_t* s, const char* key, const std::string& v) {
    obs_data_t* d = obs_data_create();
    obs_data_set_string(d, key, v.c_str());
    obs_source_update(s, d);
    obs_data_release(d);
}

uint32_t Abgr(unsigned long rgb) { return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF); }

// Waits until the source is w x h and every sampled pixel of its part
// (x, y, pw, ph) has the colour; false on timeout.
bool WaitForColour(obs_source_t* src, unsigned long rgb, int w, int h, int x, int y, int pw, int ph,
                   int timeoutMs = 5000) {
    for (int waited = 0; waited < timeoutMs; waited += 100) {
        g_session->WaitFrames(3);
        std::vector<uint8_t> img;
        uint32_t iw = 0, ih = 0;
        if (g_session->ReadFrame(src, img, iw, ih) && (int)iw == w && (int)ih == h) {
            bool all = true;
            for (int gy = 0; gy < 5 && all; ++gy)
                for (int gx = 0; gx < 9 && all; ++gx) {
                    uint32_t px = testkit::PixelAt(img, iw, (uint32_t)(x + 2 + gx * (pw - 4) / 8),
                                                   (uint32_t)(y + 2 + gy * (ph - 4) / 4));
                    all = testkit::ColorNear(px, Abgr(rgb), 4);
                }
            if (all) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

class X11Sources : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_session && g_session->Ok()) << (g_session ? g_session->Error() : "");
        m_dpy = XOpenDisplay(nullptr);
        ASSERT_NE(m_dpy, nullptr);
        std::system("xdotool mousemove 1270 710");  // pointer off the windows under test
    }
    void TearDown() override {
        g_session->SetMainSource(nullptr);
        if (m_dpy) XCloseDisplay(m_dpy);
    }
    Display* m_dpy = nullptr;
};

}  // namespace

TEST(WindowIdentity, MatchingOrder) {
    std::vector<WindowFacts> wins = {
        {10, "Doc - Editor", "Editor", "editor"},
        {11, "Other - Editor", "Editor", "editor"},
        {12, "Doc - Editor", "Viewer", "viewer"},
        {13, "Terminal", "XTerm", "xterm"},
    };
    struct Case {
        const char* what;
        WindowIdentity want;
        unsigned long expect;
    } cases[] = {
        {"host that agrees", {11, "Doc - Editor", "Editor", "editor"}, 11},
        {"host of another program", {13, "Doc - Editor", "Editor", "editor"}, 10},
        {"host gone: class+exe+title", {99, "Other - Editor", "Editor", "editor"}, 11},
        {"title changed: class+exe", {99, "New - Editor", "Editor", "editor"}, 10},
        {"program gone: title only", {0, "Doc - Editor", "Gone", "gone"}, 10},
        {"title only", {0, "Terminal", "", ""}, 13},
        {"host only", {12, "", "", ""}, 12},
        {"nothing matches", {0, "Nope", "", ""}, 0},
        {"nothing given", {0, "", "", ""}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchWindow(c.want, wins), c.expect) << c.what;
    EXPECT_EQ(WindowListValue("a:b#c", "K", "e:x"), "a#3Ab#23c:K:e#3Ax");
}

TEST_F(X11Sources, CoveredWindowIsCapturedWithItsFrameAndFoundAgainWhenRecreated) {
    const unsigned long red = 0xD02020, blue = 0x2040E0, green = 0x20B040;
    auto target = std::make_unique<TestWindow>(m_dpy, "Ombrilo target window", "OmbriloTarget", red, 200, 120);
    int x, y, w, h;
    target->Rect(x, y, w, h);
    ASSERT_EQ(w, 200);
    const x11::FrameExtents e = target->Extents();
    ASSERT_GT(e.top, 0) << "the window manager draws a title bar";
    const int fw = w + e.left + e.right, fh = h + e.top + e.bottom;

    // Half of it under an unmanaged window of another colour.
    XSetWindowAttributes a{};
    a.background_pixel = blue;
    a.override_redirect = True;
    Window cover = XCreateWindow(m_dpy, DefaultRootWindow(m_dpy), x + w / 2, y - 10, w, h + 20, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &a);
    XMapRaised(m_dpy, cover);
    XSync(m_dpy, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    XImage* screen = XGetImage(m_dpy, DefaultRootWindow(m_dpy), x + w * 3 / 4, y + h / 2, 1, 1, AllPlanes, ZPixmap);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(XGetPixel(screen, 0, 0) & 0xFFFFFF, blue) << "the cover is really on screen";
    XDestroyImage(screen);
    // A title bar pixel left of the cover, as the screen shows it.
    const int titleX = e.left + w / 4, titleY = e.top / 2;
    screen =
        XGetImage(m_dpy, DefaultRootWindow(m_dpy), x - e.left + titleX, y - e.top + titleY, 1, 1, AllPlanes, ZPixmap);
    ASSERT_NE(screen, nullptr);
    const unsigned long titleRgb = XGetPixel(screen, 0, 0) & 0xFFFFFF;
    XDestroyImage(screen);
    ASSERT_FALSE(testkit::ColorNear(Abgr(titleRgb), Abgr(red), 16)) << "the title bar differs from the inside";

    obs_source_t* src = obs_source_create("window_capture", "window", nullptr, nullptr);
    ASSERT_NE(src, nullptr);
    SetString(src, "window_title", "Ombrilo target window");
    g_session->SetMainSource(src);
    EXPECT_TRUE(WaitForColour(src, red, fw, fh, e.left, e.top, w, h))
        << "the whole window, covered half included, at its frame's size";
    std::vector<uint8_t> img;
    uint32_t iw = 0, ih = 0;
    ASSERT_TRUE(g_session->ReadFrame(src, img, iw, ih));
    ASSERT_EQ((int)iw, fw);
    EXPECT_TRUE(testkit::ColorNear(testkit::PixelAt(img, iw, titleX, titleY), Abgr(titleRgb), 6))
        << "the title bar is in the picture";

    // Unmapped: no new frames, the last picture and size stay.
    target->Unmap();
    g_session->WaitFrames(10);
    EXPECT_EQ(obs_source_get_width(src), (uint32_t)fw);
    EXPECT_TRUE(WaitForColour(src, red, fw, fh, e.left, e.top, w, h, 500));
    // Mapped again the window manager gives it a new frame, which is followed.
    target->Map();
    EXPECT_TRUE(WaitForColour(src, red, fw, fh, e.left, e.top, w, h));

    // Destroyed and recreated (new XID, new colour, new size): found again.
    Window oldId = target->id();
    target.reset();
    target = std::make_unique<TestWindow>(m_dpy, "Ombrilo target window", "OmbriloTarget", green, 160, 100);
    EXPECT_NE(target->id(), oldId);
    EXPECT_TRUE(WaitForColour(src, green, 160 + e.left + e.right, 100 + e.top + e.bottom, e.left, e.top, 160, 100));

    g_session->SetMainSource(nullptr);
    obs_source_remove(src);
    obs_source_release(src);
    XDestroyWindow(m_dpy, cover);
    XSync(m_dpy, False);
}

TEST_F(X11Sources, WindowListNamesAndIdentifiesWindows) {
    TestWindow win(m_dpy, "List: me #1", "OmbriloList", 0x808080, 120, 80);
    obs_source_t* src = obs_source_create("window_capture", "window-list", nullptr, nullptr);
    obs_properties_t* props = obs_source_properties(src);
    obs_property_t* list = obs_properties_get(props, "window");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(obs_property_list_format(list), OBS_COMBO_FORMAT_STRING);
    std::string exe = "capture_x11_window_tests";
    std::string wantValue = "List#3A me #231:OmbriloList:" + exe;
    bool found = false;
    for (size_t i = 0; i < obs_property_list_item_count(list); ++i)
        if (obs_property_list_item_string(list, i) == wantValue) {
            found = true;
            EXPECT_EQ(std::string(obs_property_list_item_name(list, i)), "[" + exe + "] List: me #1");
        }
    EXPECT_TRUE(found) << wantValue;
    obs_properties_destroy(props);

    obs_data_t* s = obs_source_get_settings(src);
    EXPECT_EQ(obs_data_get_int(s, "window_host"), 0);
    EXPECT_TRUE(obs_data_get_bool(s, "cursor"));
    EXPECT_EQ(obs_data_get_int(s, "animate_radiu"), 20);
    obs_data_release(s);
    obs_source_remove(src);
    obs_source_release(src);
}

TEST_F(X11Sources, ClickSoundSoundsAtThePressOnly) {
    audiotest::MixCollector mix;
    obs_source_t* src = obs_source_create("win32_click_sound", "clicks", nullptr, nullptr);
    ASSERT_NE(src, nullptr);
    obs_set_output_source(1, src);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // listener up

    uint64_t pressNs = 0;
    std::thread clicker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        pressNs = os_gettime_ns();
        std::system("xdotool click 1");
    });
    auto s = mix.Collect(3000);
    clicker.join();
    uint64_t first = mix.FirstTimestamp();
    obs_set_output_source(1, nullptr);
    obs_source_remove(src);
    obs_source_release(src);

    const int rate = 48000;
    ASSERT_GT(s.size(), (size_t)rate * 2);
    size_t peak = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::abs(s[i]) > std::abs(s[peak])) peak = i;
    ASSERT_GT(std::abs(s[peak]), 0.2f);
    double peakMs = (double)(first + (uint64_t)peak * 1000000000ull / rate) / 1e6;
    EXPECT_NEAR(peakMs, (double)pressNs / 1e6, 100.0) << "the click sits at the press";
    // Silence before and after the click.
    size_t from = peak > (size_t)rate / 20 ? peak - rate / 20 : 0, to = peak + rate / 10;
    EXPECT_LT(audiotest::Rms(s, 0, from), 0.001);
    EXPECT_LT(audiotest::Rms(s, to), 0.001);
}
