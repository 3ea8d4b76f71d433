#include <gtest/gtest.h>

#include "platform/modules/testkit/ObsTestKit.h"
#include "platform/modules/x11/tests/X11SessionSuite.h"

#include <obs.h>
// After libobs: Xlib's macros must not reach its headers.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

using namespace ombrilo::testkit;

namespace {

void Shell(const std::string& cmd) { ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd; }

class MonitorCaptureTest : public ombrilo::capture_x11::test::X11SessionSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_session->Ok()) << m_session->Error();
        // The screen in a known colour: a full-screen window that keeps
        // clicks from the window manager (whose root menu would pop up).
        m_dpy = XOpenDisplay(nullptr);
        ASSERT_NE(m_dpy, nullptr);
        XSetWindowAttributes a{};
        a.background_pixel = 0x3060C0;
        a.override_redirect = True;
        a.do_not_propagate_mask = ButtonPressMask | ButtonReleaseMask;
        m_backdrop = XCreateWindow(m_dpy, DefaultRootWindow(m_dpy), 0, 0, 1280, 720, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWBackPixel | CWOverrideRedirect | CWDontPropagate, &a);
        XMapRaised(m_dpy, m_backdrop);
        XSync(m_dpy, False);
        Shell("xdotool mousemove 1270 710");
    }
    void TearDown() override {
        m_session->SetMainSource(nullptr);
        for (obs_source_t* s : m_sources) obs_source_release(s);
        m_sources.clear();
        if (m_dpy) XCloseDisplay(m_dpy);
    }
    void Paint(unsigned long rgb) {
        XSetWindowBackground(m_dpy, m_backdrop, rgb);
        XClearWindow(m_dpy, m_backdrop);
        XSync(m_dpy, False);
    }

    obs_source_t* Create(const char* id) {
        obs_source_t* s =
            obs_source_create(id, (std::string(id) + std::to_string(m_sources.size())).c_str(), nullptr, nullptr);
        if (s) m_sources.push_back(s);
        return s;
    }
    // One key per update, as the engine writes them. libobs applies updates
    // of video sources on its next video tick, hence the wait.
    static void SetInt(obs_source_t* s, const char* key, long long v) {
        obs_data_t* d = obs_data_create();
        obs_data_set_int(d, key, v);
        obs_source_update(s, d);
        obs_data_release(d);
        m_session->WaitFrames(2);
    }
    static void SetBool(obs_source_t* s, const char* key, bool v) {
        obs_data_t* d = obs_data_create();
        obs_data_set_bool(d, key, v);
        obs_source_update(s, d);
        obs_data_release(d);
        m_session->WaitFrames(2);
    }
    // Shows the source and reads it back at its own size once it has frames.
    // The capture thread grabs on its own clock, so frames rendered after a
    // change may still show the old grab (a slow machine, a sanitizer build):
    // with `settled`, frames are read again until it holds or a few seconds
    // pass, and the caller's checks then report what was seen.
    bool Capture(obs_source_t* s, std::vector<uint8_t>& img, uint32_t& w, uint32_t& h,
                 const std::function<bool()>& settled = {}) {
        m_session->SetMainSource(s);
        for (int round = 0; round < 40; ++round) {
            if (!m_session->WaitFrames(8)) return false;
            w = h = 0;
            if (!m_session->ReadFrame(s, img, w, h)) return false;
            if (!settled || settled()) break;
        }
        return true;
    }

    std::vector<obs_source_t*> m_sources;
    Display* m_dpy = nullptr;
    Window m_backdrop = 0;
};

// What the engine does with a list entry name: text after the first colon,
// spaces dropped, cut at the at-sign, atoi on both sides of the x.
bool ParseLikeEngine(std::string name, int& w, int& h) {
    std::erase(name, ' ');
    size_t colon = name.find(':');
    if (colon == std::string::npos) return false;
    std::string rest = name.substr(colon + 1);
    rest = rest.substr(0, rest.find('@'));
    size_t x = rest.find('x');
    if (x == std::string::npos) return false;
    w = std::atoi(rest.substr(0, x).c_str());
    h = std::atoi(rest.substr(x + 1).c_str());
    return true;
}

}  // namespace

TEST_F(MonitorCaptureTest, BothIdsRegisteredWithPropertiesAndDefaults) {
    EXPECT_TRUE(obs_is_source_configurable("monitor_capture"));
    EXPECT_TRUE(obs_is_source_configurable("monitor_compatable_capture"));

    Shell("xrandr --setmonitor Left 500/100x720/90+0+0 screen");
    Shell("xrandr --setmonitor '*Right' 780/100x720/90+500+0 none");
    for (const char* id : {"monitor_capture", "monitor_compatable_capture"}) {
        SCOPED_TRACE(id);
        obs_data_t* defaults = obs_get_source_defaults(id);
        EXPECT_EQ(obs_data_get_int(defaults, "monitor"), 1) << "the primary monitor";
        EXPECT_EQ(obs_data_get_int(defaults, "scale_width"), 780);
        EXPECT_EQ(obs_data_get_int(defaults, "scale_height"), 720);
        EXPECT_TRUE(obs_data_get_bool(defaults, "capture_cursor"));
        EXPECT_FALSE(obs_data_get_bool(defaults, "open_animate_lbutton"));
        EXPECT_FALSE(obs_data_get_bool(defaults, "open_animate_rbutton"));
        EXPECT_EQ(obs_data_get_int(defaults, "color_animate_lbutton"), 0x9F00FFFF);
        EXPECT_EQ(obs_data_get_int(defaults, "color_animate_rbutton"), 0x9F00FFFF);
        EXPECT_EQ(obs_data_get_int(defaults, "animate_radiu"), 20);
        obs_data_release(defaults);

        obs_properties_t* props = obs_get_source_properties(id);
        obs_property_t* list = obs_properties_get(props, "monitor");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(obs_property_list_format(list), OBS_COMBO_FORMAT_INT);
        ASSERT_EQ(obs_property_list_item_count(list), 2u);
        const int sizes[2][2] = {{500, 720}, {780, 720}};
        for (size_t i = 0; i < 2; ++i) {
            std::string name = obs_property_list_item_name(list, i);
            EXPECT_EQ(obs_property_list_item_int(list, i), static_cast<long long>(i));
            int w = 0, h = 0;
            ASSERT_TRUE(ParseLikeEngine(name, w, h)) << name;
            EXPECT_EQ(w, sizes[i][0]) << name;
            EXPECT_EQ(h, sizes[i][1]) << name;
        }
        EXPECT_EQ(std::string(obs_property_list_item_name(list, 1)), "Monitor 2 (Right): 780x720 @ 500,0");
        EXPECT_EQ(obs_properties_get(props, "compatibility") != nullptr, std::string(id) == "monitor_capture");
        obs_properties_destroy(props);
    }

    // A new source sized by its default monitor; another monitor changes the
    // native size (scale keys at 0 = native).
    obs_source_t* s = Create("monitor_capture");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(obs_source_get_width(s), 780u);
    SetInt(s, "scale_width", 0);
    SetInt(s, "scale_height", 0);
    SetInt(s, "monitor", 0);
    EXPECT_EQ(obs_source_get_width(s), 500u);
    EXPECT_EQ(obs_source_get_height(s), 720u);
    // A monitor number past the list falls back to the primary monitor.
    SetInt(s, "monitor", 7);
    EXPECT_EQ(obs_source_get_width(s), 780u);
    Shell("xrandr --delmonitor Right; xrandr --delmonitor Left");

    // A colon in a monitor's name must not reach the label: the engine
    // takes the size from after the first colon.
    Shell("xrandr --setmonitor 'DP:1' 1280/100x720/90+0+0 screen");
    obs_properties_t* props = obs_get_source_properties("monitor_capture");
    obs_property_t* list = obs_properties_get(props, "monitor");
    ASSERT_EQ(obs_property_list_item_count(list), 1u);
    std::string name = obs_property_list_item_name(list, 0);
    EXPECT_EQ(name, "Monitor 1 (DP-1): 1280x720 @ 0,0");
    int w = 0, h = 0;
    EXPECT_TRUE(ParseLikeEngine(name, w, h));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    obs_properties_destroy(props);
    Shell("xrandr --delmonitor 'DP:1'");
}

// Grabs follow renders: a source shown in every frame is grabbed for every
// frame, one rendered once is grabbed once, however many frames then pass
// (a preview drawn at a third of the frame rate costs a third of the grabs).
TEST_F(MonitorCaptureTest, GrabsNoMoreOftenThanItIsRendered) {
    obs_source_t* s = Create("monitor_capture");
    ASSERT_NE(s, nullptr);
    auto counts = [&] {
        calldata_t cd{};
        std::pair<long long, long long> c{-1, -1};
        if (proc_handler_call(obs_source_get_proc_handler(s), "get_capture_counts", &cd))
            c = {calldata_int(&cd, "grabs"), calldata_int(&cd, "renders")};
        calldata_free(&cd);
        return c;
    };
    const auto start = counts();
    ASSERT_EQ(start, (std::pair<long long, long long>{0, 0}));

    m_session->SetMainSource(s);
    ASSERT_TRUE(m_session->WaitFrames(30));
    const auto shown = counts();
    EXPECT_GT(shown.first, 5);
    EXPECT_LE(shown.first, shown.second);
    m_session->SetMainSource(nullptr);
    ASSERT_TRUE(m_session->WaitFrames(3));

    // One render more, then its one grab.
    const auto before = counts();
    std::vector<uint8_t> img;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(m_session->ReadFrame(s, img, w, h));
    for (int i = 0; i < 150 && counts().first == before.first; ++i) m_session->WaitFrames(1);
    const auto once = counts();
    EXPECT_EQ(once.second, before.second + 1);
    EXPECT_EQ(once.first, before.first + 1);
    // Half a second of frames: a thread on its own clock would grab on.
    ASSERT_TRUE(m_session->WaitFrames(15));
    EXPECT_EQ(counts(), once);
}

TEST_F(MonitorCaptureTest, CapturesRootColourWithBothMethodsAndScales) {
    struct Case {
        const char* id;
        bool compatibility;
    };
    for (const Case& c :
         {Case{"monitor_capture", false}, Case{"monitor_compatable_capture", false}, Case{"monitor_capture", true}}) {
        SCOPED_TRACE(std::string(c.id) + (c.compatibility ? " +compatibility" : ""));
        obs_source_t* s = Create(c.id);
        ASSERT_NE(s, nullptr);
        if (c.compatibility) SetBool(s, "compatibility", true);
        EXPECT_EQ(obs_source_get_width(s), 1280u);
        EXPECT_EQ(obs_source_get_height(s), 720u);
        SetInt(s, "scale_width", 320);
        SetInt(s, "scale_height", 180);
        EXPECT_EQ(obs_source_get_width(s), 320u);
        EXPECT_EQ(obs_source_get_height(s), 180u);

        std::vector<uint8_t> img;
        uint32_t w = 0, h = 0;
        auto shows = [&](uint32_t x, uint32_t y, uint32_t rgba) {
            return [&, x, y, rgba] { return w == 320 && h == 180 && ColorNear(PixelAt(img, w, x, y), rgba, 3); };
        };
        ASSERT_TRUE(Capture(s, img, w, h, shows(160, 90, 0xFFC06030)));
        ASSERT_EQ(w, 320u);
        ASSERT_EQ(h, 180u);
        EXPECT_TRUE(ColorNear(PixelAt(img, w, 160, 90), 0xFFC06030, 3)) << std::hex << PixelAt(img, w, 160, 90);

        // The content follows the screen.
        Paint(0x10A040);
        ASSERT_TRUE(Capture(s, img, w, h, shows(40, 40, 0xFF40A010)));
        EXPECT_TRUE(ColorNear(PixelAt(img, w, 40, 40), 0xFF40A010, 3)) << std::hex << PixelAt(img, w, 40, 40);
        Paint(0x3060C0);
        m_session->SetMainSource(nullptr);
    }
}

TEST_F(MonitorCaptureTest, CapturesTheChosenMonitorOnly) {
    Shell("xrandr --setmonitor Left 640/100x720/90+0+0 screen");
    Shell("xrandr --setmonitor Right 640/100x720/90+640+0 none");
    // A window in another colour over the right monitor.
    Display* dpy = m_dpy;
    XSetWindowAttributes a{};
    a.background_pixel = 0xE0B020;
    a.override_redirect = True;
    Window win = XCreateWindow(dpy, DefaultRootWindow(dpy), 640, 0, 640, 720, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWBackPixel | CWOverrideRedirect, &a);
    XMapRaised(dpy, win);
    XSync(dpy, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    struct Case {
        int monitor;
        uint32_t rgba;
    };
    for (const Case& c : {Case{1, 0xFF20B0E0}, Case{0, 0xFFC06030}}) {
        SCOPED_TRACE(c.monitor);
        obs_source_t* s = Create("monitor_capture");
        ASSERT_NE(s, nullptr);
        SetBool(s, "capture_cursor", false);
        SetInt(s, "monitor", c.monitor);
        SetInt(s, "scale_width", 0);
        SetInt(s, "scale_height", 0);
        EXPECT_EQ(obs_source_get_width(s), 640u);
        std::vector<uint8_t> img;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(Capture(s, img, w, h,
                            [&] { return w == 640 && h == 720 && ColorNear(PixelAt(img, w, 320, 360), c.rgba, 3); }));
        ASSERT_EQ(w, 640u);
        ASSERT_EQ(h, 720u);
        // Both edges: the frame starts and ends at the monitor's border.
        for (uint32_t x : {0u, 320u, 639u})
            EXPECT_TRUE(ColorNear(PixelAt(img, w, x, 360), c.rgba, 3))
                << x << ": " << std::hex << PixelAt(img, w, x, 360);
    }
    XDestroyWindow(dpy, win);
    Shell("xrandr --delmonitor Right; xrandr --delmonitor Left");
}

TEST_F(MonitorCaptureTest, DrawsCursorOnlyWhenAsked) {
    Shell("xdotool mousemove 400 300");
    obs_source_t* s = Create("monitor_capture");
    ASSERT_NE(s, nullptr);
    // Count pixels that are not background around the pointer.
    auto differing = [&](bool cursor) {
        SetBool(s, "capture_cursor", cursor);
        std::vector<uint8_t> img;
        uint32_t w = 0, h = 0;
        auto count = [&] {
            int n = 0;
            if (w < 430 || h < 330) return -1;
            for (uint32_t y = 280; y < 330; ++y)
                for (uint32_t x = 380; x < 430; ++x) n += !ColorNear(PixelAt(img, w, x, y), 0xFFC06030, 8);
            return n;
        };
        EXPECT_TRUE(Capture(s, img, w, h, [&] { return cursor ? count() > 10 : count() == 0; }));
        return count();
    };
    EXPECT_EQ(differing(false), 0);
    EXPECT_GT(differing(true), 10);
}

TEST_F(MonitorCaptureTest, HighlightsEnabledClicksForAWhile) {
    obs_source_t* s = Create("monitor_capture");
    ASSERT_NE(s, nullptr);
    SetBool(s, "capture_cursor", false);
    SetInt(s, "animate_radiu", 30);
    SetInt(s, "color_animate_lbutton", 0xFF0000FF);  // opaque red
    SetInt(s, "color_animate_rbutton", 0xFF00FF00);  // opaque green
    SetBool(s, "open_animate_lbutton", true);
    m_session->SetMainSource(s);
    ASSERT_TRUE(m_session->WaitFrames(5));

    struct Case {
        const char* what;
        const char* button;
        bool rightOn;
        uint32_t expected;  // 0 = no highlight
    };
    const Case cases[] = {
        {"left enabled", "1", false, 0xFF0000FF},
        {"right disabled", "3", false, 0},
        {"right enabled", "3", true, 0xFF00FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetBool(s, "open_animate_rbutton", c.rightOn);
        Shell(std::string("xdotool mousemove 600 300 click ") + c.button);
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        std::vector<uint8_t> img;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(m_session->ReadFrame(s, img, w, h));
        uint32_t near = PixelAt(img, w, 615, 300), far = PixelAt(img, w, 640, 300);
        if (c.expected)
            EXPECT_TRUE(ColorNear(near, c.expected, 3)) << std::hex << near;
        else
            EXPECT_TRUE(ColorNear(near, 0xFFC06030, 3)) << std::hex << near;
        EXPECT_TRUE(ColorNear(far, 0xFFC06030, 3)) << "outside the radius: " << std::hex << far;

        // Gone after the highlight time.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ASSERT_TRUE(m_session->ReadFrame(s, img, w, h));
        EXPECT_TRUE(ColorNear(PixelAt(img, w, 615, 300), 0xFFC06030, 3)) << std::hex << PixelAt(img, w, 615, 300);
    }
}
