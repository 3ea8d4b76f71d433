#include <gtest/gtest.h>

#include "platform/x11/ClickListener.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/Pointer.h"
#include "platform/x11/ScreenGrabber.h"
#include "platform/x11/Windows.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/tests/DestroyManagedWindow.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace ombrilo::x11;

namespace {

void Shell(const std::string& cmd) { ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd; }

template <class Pred>
bool WaitFor(Pred pred, int ms = 3000) {
    for (int i = 0; i < ms / 20; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pred();
}

// A plain top-level window with a solid background, managed by the window
// manager, with class, UTF-8 title and our pid.
class TestWindow {
public:
    TestWindow(Display* dpy, int x, int y, int w, int h, unsigned long rgb, const char* cls, const char* title)
        : m_dpy(dpy) {
        XSetWindowAttributes a{};
        a.background_pixel = rgb;
        m_win = XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                              CWBackPixel, &a);
        XClassHint hint{const_cast<char*>("ombrilo-test"), const_cast<char*>(cls)};
        XSetClassHint(dpy, m_win, &hint);
        XChangeProperty(dpy, m_win, InternAtom(dpy, "_NET_WM_NAME"), InternAtom(dpy, "UTF8_STRING"), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title), strlen(title));
        long pid = getpid();
        XChangeProperty(dpy, m_win, InternAtom(dpy, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pid), 1);
        // Ask the window manager to keep our position and skip decorations.
        XSizeHints sh{};
        sh.flags = USPosition | PPosition;
        sh.x = x;
        sh.y = y;
        XSetWMNormalHints(dpy, m_win, &sh);
        struct {
            unsigned long flags, functions, decorations;
            long input_mode;
            unsigned long status;
        } motif{2, 0, 0, 0, 0};
        Atom mh = InternAtom(dpy, "_MOTIF_WM_HINTS");
        XChangeProperty(dpy, m_win, mh, mh, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&motif), 5);
        XMapRaised(dpy, m_win);
        XSync(dpy, False);
    }
    ~TestWindow() {
        if (m_win) test::DestroyManagedWindow(m_dpy, m_win);
    }
    Window id() const { return m_win; }
    void destroy() {
        test::DestroyManagedWindow(m_dpy, m_win);
        m_win = None;
    }

private:
    Display* m_dpy;
    Window m_win;
};

class X11Test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_conn) << "no X display"; }
    Display* dpy() const { return m_conn.get(); }
    DisplayConnection m_conn;
};

uint32_t PixelAt(const std::vector<uint8_t>& buf, int w, int x, int y) {
    const uint8_t* p = &buf[(static_cast<size_t>(y) * w + x) * 4];
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

TEST_F(X11Test, MonitorsComeInPositionOrderWithPrimaryFlagged) {
    // Single screen first: one primary monitor of the screen's size.
    auto mons = ListMonitors(dpy());
    ASSERT_EQ(mons.size(), 1u);
    EXPECT_EQ(mons[0].width, 1280);
    EXPECT_EQ(mons[0].height, 720);
    EXPECT_TRUE(mons[0].primary);

    // Two monitors side by side, the right one primary; the server lists
    // the primary first, our order is left to right.
    Shell("xrandr --setmonitor Left 500/100x720/90+0+0 screen");
    Shell("xrandr --setmonitor '*Right' 780/100x720/90+500+0 none");
    mons = ListMonitors(dpy());
    Shell("xrandr --delmonitor Right; xrandr --delmonitor Left");
    ASSERT_EQ(mons.size(), 2u);
    EXPECT_EQ(mons[0].name, "Left");
    EXPECT_EQ(mons[0].x, 0);
    EXPECT_EQ(mons[0].width, 500);
    EXPECT_EQ(mons[0].height, 720);
    EXPECT_FALSE(mons[0].primary);
    EXPECT_EQ(mons[1].name, "Right");
    EXPECT_EQ(mons[1].x, 500);
    EXPECT_EQ(mons[1].y, 0);
    EXPECT_EQ(mons[1].width, 780);
    EXPECT_TRUE(mons[1].primary);
    EXPECT_EQ(PrimaryMonitorIndex(mons), 1);

    // No primary from the server: the monitor at the origin is the main one.
    Shell("xrandr --setmonitor Top 1280/100x300/90+0+0 none");
    Shell("xrandr --setmonitor Bottom 1280/100x420/90+0+300 screen");
    mons = ListMonitors(dpy());
    Shell("xrandr --delmonitor Top; xrandr --delmonitor Bottom");
    ASSERT_EQ(mons.size(), 2u);
    EXPECT_EQ(mons[0].name, "Top");
    EXPECT_EQ(mons[1].name, "Bottom");
    EXPECT_EQ(mons[1].y, 300);
    EXPECT_EQ(mons[1].height, 420);
    EXPECT_TRUE(mons[0].primary);
    EXPECT_FALSE(mons[1].primary);
}

TEST_F(X11Test, GrabReadsPaintedColourWithBothMethods) {
    Shell("xsetroot -solid '#204060'");
    TestWindow win(dpy(), 100, 80, 200, 120, 0xC08010, "OmbriloGrab", "grab");
    ASSERT_TRUE(WaitFor([&] {
        WindowRect r;
        return GetWindowRect(dpy(), win.id(), r) && r.x == 100 && r.y == 80;
    })) << "window manager did not place the window";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    struct Case {
        const char* what;
        int x, y, w, h;
        int px, py;  // sampled pixel, frame coordinates
        uint32_t bgra;
    };
    const Case cases[] = {
        {"inside the window", 110, 90, 50, 40, 10, 10, 0xFFC08010},
        {"root background", 600, 400, 64, 32, 5, 5, 0xFF204060},
        {"edge: window left column", 90, 90, 30, 10, 10, 5, 0xFFC08010},
        {"edge: root right of it", 90, 90, 30, 10, 9, 5, 0xFF204060},
        {"partly off screen: visible part", 1270, 700, 20, 30, 5, 5, 0xFF204060},
        {"partly off screen: outside is black", 1270, 700, 20, 30, 15, 25, 0xFF000000},
    };
    for (auto method : {ScreenGrabber::Method::Shm, ScreenGrabber::Method::GetImage}) {
        ScreenGrabber grabber(dpy(), method);
        EXPECT_EQ(grabber.method(), method) << "Xvfb offers MIT-SHM";
        for (const Case& c : cases) {
            std::vector<uint8_t> buf;
            ASSERT_TRUE(grabber.Grab(c.x, c.y, c.w, c.h, buf)) << c.what;
            ASSERT_EQ(buf.size(), static_cast<size_t>(c.w * c.h * 4));
            EXPECT_EQ(PixelAt(buf, c.w, c.px, c.py), c.bgra)
                << c.what << (method == ScreenGrabber::Method::Shm ? " (shm)" : " (getimage)");
        }
        // Wholly outside: nothing to read.
        std::vector<uint8_t> buf;
        EXPECT_FALSE(grabber.Grab(2000, 2000, 10, 10, buf));
        EXPECT_FALSE(grabber.Grab(0, 0, 0, 10, buf));
    }
}

TEST_F(X11Test, TopLevelWindowFoundByClassAndTitle) {
    const char* title = "Ombrilo 测试 window";
    TestWindow win(dpy(), 300, 200, 160, 90, 0x00FF00, "OmbriloFind", title);
    Window found = None;
    ASSERT_TRUE(WaitFor([&] { return (found = FindTopLevelWindow(dpy(), "OmbriloFind", "测试")) != None; }));
    EXPECT_EQ(found, win.id());
    EXPECT_EQ(GetWindowTitle(dpy(), found), title);
    WindowClass cls = GetWindowClass(dpy(), found);
    EXPECT_EQ(cls.cls, "OmbriloFind");
    EXPECT_EQ(cls.instance, "ombrilo-test");
    EXPECT_EQ(GetWindowPid(dpy(), found), getpid());
    EXPECT_EQ(GetWindowExeName(dpy(), found), "platform_x11_tests");
    WindowRect r;
    // A busy machine can keep the window manager from placing it for a while.
    ASSERT_TRUE(WaitFor([&] { return GetWindowRect(dpy(), found, r) && r.x == 300; }, 15000))
        << "at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    EXPECT_EQ(r.y, 200);
    EXPECT_EQ(r.width, 160);
    EXPECT_EQ(r.height, 90);

    // Wrong title or class finds nothing.
    EXPECT_EQ(FindTopLevelWindow(dpy(), "OmbriloFind", "nope"), None);
    EXPECT_EQ(FindTopLevelWindow(dpy(), "NoSuchClass", ""), None);

    EXPECT_TRUE(WindowExists(dpy(), found));
    win.destroy();
    EXPECT_FALSE(WindowExists(dpy(), found));
    EXPECT_EQ(GetWindowTitle(dpy(), found), "");
    EXPECT_FALSE(GetWindowRect(dpy(), found, r));
}

TEST_F(X11Test, WmNameFallbackAndQueryTreeListWithoutEwmh) {
    // A window with only the old WM_NAME.
    Window w = XCreateSimpleWindow(dpy(), DefaultRootWindow(dpy()), 10, 10, 50, 50, 0, 0, 0);
    XStoreName(dpy(), w, "plain name");
    XSync(dpy(), False);
    EXPECT_EQ(GetWindowTitle(dpy(), w), "plain name");
    EXPECT_EQ(GetWindowPid(dpy(), w), 0);
    EXPECT_EQ(GetWindowExePath(dpy(), w), "");
    XDestroyWindow(dpy(), w);

    // Hide the window manager's lists: the fallback walks the tree and
    // finds clients through WM_STATE.
    TestWindow win(dpy(), 50, 50, 80, 80, 0x0000FF, "OmbriloTree", "tree");
    ASSERT_TRUE(WaitFor([&] { return FindTopLevelWindow(dpy(), "OmbriloTree", "") != None; }));
    Shell("xprop -root -remove _NET_CLIENT_LIST_STACKING; xprop -root -remove _NET_CLIENT_LIST");
    auto list = ListTopLevelWindows(dpy());
    EXPECT_NE(std::find(list.begin(), list.end(), win.id()), list.end());
}

TEST_F(X11Test, PointerAndCursorImage) {
    Shell("xdotool mousemove 321 123");
    int x = 0, y = 0;
    ASSERT_TRUE(GetPointerPosition(dpy(), x, y));
    EXPECT_EQ(x, 321);
    EXPECT_EQ(y, 123);
    CursorImage cur;
    ASSERT_TRUE(GetCursorImage(dpy(), cur));
    EXPECT_EQ(cur.x, 321);
    EXPECT_EQ(cur.y, 123);
    EXPECT_GT(cur.width, 0);
    EXPECT_EQ(cur.pixels.size(), static_cast<size_t>(cur.width * cur.height));
}

TEST(DrawCursorTest, BlendsAtHotSpotAndScales) {
    // A 2x2 opaque red cursor with its hot spot at (1,1), a half-transparent
    // pixel in one corner.
    CursorImage c;
    c.width = c.height = 2;
    c.xhot = c.yhot = 1;
    c.x = 105;
    c.y = 55;
    c.pixels = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0x80000080};
    std::vector<uint8_t> frame(20 * 10 * 4, 0);
    for (size_t i = 3; i < frame.size(); i += 4) frame[i] = 255;
    // Frame shows root (100,50)..(120,60).
    DrawCursor(c, frame.data(), 20, 10, 80, 100, 50);
    EXPECT_EQ(PixelAt(frame, 20, 4, 4), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(frame, 20, 5, 5), 0xFF000080u);  // premultiplied blue over black
    EXPECT_EQ(PixelAt(frame, 20, 6, 6), 0xFF000000u);
    EXPECT_EQ(PixelAt(frame, 20, 3, 4), 0xFF000000u);

    // Half-size frame: the cursor lands at half the offset, one pixel big.
    std::vector<uint8_t> small(10 * 5 * 4, 0);
    DrawCursor(c, small.data(), 10, 5, 40, 100, 50, 0.5, 0.5);
    EXPECT_EQ(PixelAt(small, 10, 2, 2), 0x00FF0000u);
    EXPECT_EQ(PixelAt(small, 10, 3, 3), 0u);

    // Off the frame: nothing is written and nothing crashes.
    std::vector<uint8_t> untouched = frame;
    c.x = -50;
    DrawCursor(c, frame.data(), 20, 10, 80, 100, 50);
    EXPECT_EQ(frame, untouched);
}

// Collects what a listener reports, for waiting on it from the test thread.
struct Collected {
    std::mutex m;
    std::condition_variable cv;
    std::vector<Click> events;
    ClickListener::Callback callback() {
        return [this](const Click& c) {
            std::lock_guard<std::mutex> lock(m);
            events.push_back(c);
            cv.notify_all();
        };
    }
    bool waitFor(size_t n) {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return events.size() >= n; });
    }
    size_t size() {
        std::lock_guard<std::mutex> lock(m);
        return events.size();
    }
};

// Both roads, XInput2 raw events and RECORD, must report the same things.
class ClickListenerTest : public ::testing::TestWithParam<ClickListener::Backend> {};

TEST_P(ClickListenerTest, ReportsButtonsWithPositionButNoWheel) {
    Collected got;
    ClickListener listener;
    ASSERT_TRUE(listener.Start(got.callback(), {}, ClickListener::kPresses, GetParam()));
    EXPECT_EQ(listener.backend(), GetParam());
    Shell("xdotool mousemove 200 150 click 1 click 4 click 3");
    ASSERT_TRUE(got.waitFor(2));
    listener.Stop();
    ASSERT_EQ(got.events.size(), 2u) << "wheel steps must not count as clicks";
    EXPECT_EQ(got.events[0].button, 1);
    EXPECT_EQ(got.events[1].button, 3);
    EXPECT_EQ(got.events[0].x, 200);
    EXPECT_EQ(got.events[0].y, 150);
    EXPECT_FALSE(got.events[0].released);
    EXPECT_GT(got.events[0].timeNs, 0u);

    // Stopped: further presses reach nobody, and a restart works.
    Shell("xdotool click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(got.size(), 2u);
    EXPECT_FALSE(listener.running());
    EXPECT_EQ(listener.backend(), ClickListener::kAnyBackend);

    ASSERT_TRUE(listener.Start(got.callback(), {}, ClickListener::kPresses, GetParam()));
    Shell("xdotool mousemove 10 20 click 2");
    ASSERT_TRUE(got.waitFor(3));
    EXPECT_EQ(got.events[2].button, 2);
    EXPECT_EQ(got.events[2].x, 10);
}

std::string Describe(const std::vector<Click>& events) {
    std::string out;
    for (const Click& c : events)
        out += (c.key ? "key " + std::to_string(c.keysym) : "button " + std::to_string(c.button)) +
               (c.released ? " up; " : " down; ");
    return out;
}

TEST_P(ClickListenerTest, ReportsKeysByUnshiftedKeysymAndOnlyTheEventsAskedFor) {
    Collected got;
    ClickListener listener;
    ASSERT_TRUE(listener.Start(got.callback(), {}, ClickListener::kKeys, GetParam()));
    // A click first: without kPresses it must not arrive.
    Shell("xdotool click 1 key shift+b");
    ASSERT_TRUE(got.waitFor(4));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    listener.Stop();
    const std::string seen = Describe(got.events);
    // Shift then B (its unshifted keysym) go down, then both come up. Raw
    // events may repeat a release the server already saw.
    std::vector<unsigned long> down, up;
    for (const Click& c : got.events) {
        EXPECT_TRUE(c.key && c.keycode > 0) << seen;
        (c.released ? up : down).push_back(c.keysym);
    }
    EXPECT_EQ(down, (std::vector<unsigned long>{XK_Shift_L, XK_b})) << seen;
    std::sort(up.begin(), up.end());
    up.erase(std::unique(up.begin(), up.end()), up.end());
    EXPECT_EQ(up, (std::vector<unsigned long>{XK_b, XK_Shift_L})) << seen;
}

INSTANTIATE_TEST_SUITE_P(Backends, ClickListenerTest,
                         ::testing::Values(ClickListener::kXInput2, ClickListener::kXRecord), [](const auto& info) {
                             return info.param == ClickListener::kXInput2 ? "XInput2" : "XRecord";
                         });

// A private X server started with some extensions switched off, on a
// display number of its own (high, away from the sessions' servers).
class PrivateServer {
public:
    explicit PrivateServer(const std::vector<std::string>& args) {
        for (int n = 700 + getpid() % 200, tries = 0; tries < 20 && m_name.empty(); ++n, ++tries) Start(n, args);
    }
    ~PrivateServer() { Stop(); }
    const std::string& name() const { return m_name; }

private:
    void Start(int number, const std::vector<std::string>& args) {
        const std::string name = ":" + std::to_string(number);
        std::vector<std::string> all = {"Xvfb", name, "-screen", "0", "320x240x24", "-nolisten", "tcp", "-noreset"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            int quiet = open("/dev/null", O_RDWR);
            if (quiet >= 0)
                for (int fd : {0, 1, 2}) dup2(quiet, fd);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        // Ours once a client gets in while it still runs; a server that
        // found the number taken has ended by then.
        for (int i = 0; i < 250 && m_pid > 0; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) != 0) {
                m_pid = -1;
                return;
            }
            if (DisplayConnection(name) && waitpid(m_pid, nullptr, WNOHANG) == 0) {
                m_name = name;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Stop();
    }
    void Stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        for (int i = 0; i < 250 && waitpid(m_pid, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (kill(m_pid, 0) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }
    pid_t m_pid = -1;
    std::string m_name;
};

TEST(ClickListenerFallback, TakesRecordWhereRawEventsCannotArriveAndFailsWithNeither) {
    {
        // Raw events travel as generic events; without them only RECORD works.
        PrivateServer server({"-extension", "Generic Event Extension"});
        ASSERT_FALSE(server.name().empty());
        Collected got;
        ClickListener listener;
        EXPECT_FALSE(listener.Start(got.callback(), server.name(), ClickListener::kPresses, ClickListener::kXInput2));
        ASSERT_TRUE(listener.Start(got.callback(), server.name(), ClickListener::kPresses | ClickListener::kKeys))
            << server.name();
        EXPECT_EQ(listener.backend(), ClickListener::kXRecord);
        Shell("DISPLAY=" + server.name() + " xdotool mousemove 30 40 click 3 key a");
        // Keys come down and up; for buttons only presses were asked for.
        ASSERT_TRUE(got.waitFor(3));
        listener.Stop();
        ASSERT_EQ(got.events.size(), 3u) << Describe(got.events);
        EXPECT_EQ(got.events[0].button, 3);
        EXPECT_EQ(got.events[0].x, 30);
        EXPECT_EQ(got.events[0].y, 40);
        EXPECT_EQ(got.events[1].keysym, static_cast<unsigned long>(XK_a));
        EXPECT_FALSE(got.events[1].released);
        EXPECT_TRUE(got.events[2].released);
    }
    {
        PrivateServer server({"-extension", "Generic Event Extension", "-extension", "RECORD"});
        ASSERT_FALSE(server.name().empty());
        ClickListener listener;
        EXPECT_FALSE(listener.Start([](const Click&) {}, server.name()));
        EXPECT_FALSE(listener.running());
    }
}
