// Monitors, screen grabs, top-level windows and the window watch on the test
// session's X server (Xvfb 1280x720 with openbox).
#include "common/PathUtil.h"
#include "common/FindCoreWindow.h"
#include "common/GdiScreenGrab.h"
#include "common/ImageUtil.h"
#include "common/MonitorInfo.h"
#include "common/TaskObserve.h"
#include "common/WindowHelpers.h"

#include "platform/x11/WindowActions.h"
#include "platform/x11/Windows.h"

#include <QGuiApplication>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/x11/tests/DestroyManagedWindow.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

void Shell(const std::string& cmd) { ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd; }

template <class P>
bool WaitUntil(P pred, std::chrono::milliseconds limit = 5s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A plain X client window of this process, with class, title and pid.
class TestClient {
public:
    // pid: the process the window claims to belong to (default: this one).
    TestClient(const char* instance, const char* cls, const std::string& title, int w = 200, int h = 150,
               long pid = getpid()) {
        dpy_ = XOpenDisplay(nullptr);
        win_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 100, 100, w, h, 0, 0, 0xffffff);
        XClassHint hint{const_cast<char*>(instance), const_cast<char*>(cls)};
        XSetClassHint(dpy_, win_, &hint);
        XStoreName(dpy_, win_, title.c_str());
        Atom utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
        XChangeProperty(dpy_, win_, XInternAtom(dpy_, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
        XChangeProperty(dpy_, win_, XInternAtom(dpy_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pid), 1);
        XMapWindow(dpy_, win_);
        XSync(dpy_, False);
    }
    ~TestClient() {
        Destroy();
        XCloseDisplay(dpy_);
    }
    void Destroy() {
        if (!win_) return;
        ombrilo::x11::test::DestroyManagedWindow(dpy_, win_);
        win_ = 0;
    }
    Window id() const { return win_; }

private:
    Display* dpy_;
    Window win_;
};

std::wstring SelfExe() { return ombrilo::WidePath(fs::read_symlink("/proc/self/exe")); }

// Waits until the window manager has taken the window over: framed, shown
// and no longer moving (openbox maps first and places afterwards).
bool WaitManaged(Window w) {
    Display* dpy = XOpenDisplay(nullptr);
    Atom extents = XInternAtom(dpy, "_NET_FRAME_EXTENTS", False);
    SysRect last{-1, -1, -1, -1};
    int steady = 0;
    bool ok = WaitUntil([&] {
        Atom type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        XGetWindowProperty(dpy, w, extents, 0, 4, False, XA_CARDINAL, &type, &format, &n, &after, &data);
        if (data) XFree(data);
        SysRect r;
        if (n != 4 || !ombrilo::x11::IsWindowViewable(dpy, w) || !GetXWindowRect(w, r)) return false;
        steady = (r == last) ? steady + 1 : 0;
        last = r;
        if (steady < 5) {
            std::this_thread::sleep_for(20ms);
            return false;
        }
        return true;
    });
    XCloseDisplay(dpy);
    return ok;
}

// Stand-in for the kit's window side: records what was posted to it.
struct Recorder : IWndMessagePort {
    struct Msg {
        WndHandle wnd;
        unsigned msg;
        uintptr_t wp;
        intptr_t lp;
    };
    std::mutex m;
    std::vector<Msg> posts;
    bool PostWndMessage(WndHandle w, unsigned msg, uintptr_t wp, intptr_t lp) override {
        std::lock_guard<std::mutex> lk(m);
        posts.push_back({w, msg, wp, lp});
        return true;
    }
    bool SendWndMessage(WndHandle, unsigned, uintptr_t, intptr_t, intptr_t*) override { return false; }
    bool IsWndAlive(WndHandle) override { return true; }
    std::vector<Msg> Get() {
        std::lock_guard<std::mutex> lk(m);
        return posts;
    }
};

}  // namespace

TEST(Monitors, TwoRandrMonitorsAreListedWithTheirRectanglesAndOnePrimary) {
    Shell("xrandr --setmonitor Left 500/100x720/90+0+0 screen");
    Shell("xrandr --setmonitor '*Right' 780/100x720/90+500+0 none");
    auto list = EnumMonitorInfo();
    Shell("xrandr --delmonitor Right; xrandr --delmonitor Left");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].cbSize, 40u);
    EXPECT_EQ(list[0].rcMonitor, (SysRect{0, 0, 500, 720}));
    EXPECT_EQ(list[1].rcMonitor, (SysRect{500, 0, 1280, 720}));
    EXPECT_EQ(list[0].dwFlags, 0u);
    EXPECT_EQ(list[1].dwFlags, MONITORINFOF_PRIMARY);
    for (auto& m : list) {
        // The work area lies inside its monitor.
        EXPECT_GE(m.rcWork.left, m.rcMonitor.left);
        EXPECT_LE(m.rcWork.right, m.rcMonitor.right);
        EXPECT_GT(m.rcWork.Width(), 0);
    }
    auto one = EnumMonitorInfo();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].rcMonitor, (SysRect{0, 0, 1280, 720}));
    EXPECT_EQ(one[0].dwFlags, MONITORINFOF_PRIMARY);
}

TEST(ScreenGrab, SolidRootAreaSavesAsPngAndJpgWithItsColour) {
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    // Root background 0x3366cc: the corner area below shows nothing else.
    XSetWindowBackground(dpy, DefaultRootWindow(dpy), 0x3366cc);
    XClearWindow(dpy, DefaultRootWindow(dpy));
    XSync(dpy, False);

    CGdiScreenGrab grab;
    EXPECT_EQ(grab.GetArea(), (SysRect{0, 0, 1280, 720}));  // whole screen first
    grab.SetArea(0, 1100, 600, 1260, 700);
    fs::path dir = fs::temp_directory_path() / ("grab-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const char* name : {"shot.png", "shot.PNG", "shot.jpg", "shot.JPG", "shot.jpeg"}) {
        fs::path p = dir / name;
        ASSERT_EQ(grab.SaveToFile(ombrilo::WidePath(p)), 0) << name;
        QImage img(QString::fromStdString(p.string()));
        ASSERT_FALSE(img.isNull()) << name;
        EXPECT_EQ(img.size(), QSize(160, 100));
        bool lossy =
            std::string(name).find('j') != std::string::npos || std::string(name).find('J') != std::string::npos;
        for (QPoint pt : {QPoint(0, 0), QPoint(80, 50), QPoint(159, 99)}) {
            QColor c = img.pixelColor(pt);
            int tol = lossy ? 6 : 0;
            EXPECT_NEAR(c.red(), 0x33, tol) << name;
            EXPECT_NEAR(c.green(), 0x66, tol) << name;
            EXPECT_NEAR(c.blue(), 0xcc, tol) << name;
        }
    }
    // Failures are reported and leave no file.
    EXPECT_EQ(grab.SaveToFile(ombrilo::WidePath(dir / "missing" / "shot.png")), -1);
    EXPECT_EQ(grab.SaveToFile(ombrilo::WidePath(dir / "noext")), -1);
    EXPECT_EQ(grab.SaveToFile(ombrilo::WidePath(dir / "shot.xyz")), -1);
    EXPECT_FALSE(fs::exists(dir / "noext"));
    EXPECT_FALSE(fs::exists(dir / "shot.xyz"));

    // Same size elsewhere keeps the buffer, a larger area makes a new one.
    int gen = grab.BufferGeneration();
    grab.SetArea(0, 10, 10, 170, 110);
    EXPECT_EQ(grab.BufferGeneration(), gen);
    grab.SetArea(0, 10, 10, 300, 300);
    EXPECT_EQ(grab.BufferGeneration(), gen + 1);

    XSetWindowBackground(dpy, DefaultRootWindow(dpy), BlackPixel(dpy, DefaultScreen(dpy)));
    XClearWindow(dpy, DefaultRootWindow(dpy));
    XCloseDisplay(dpy);
    fs::remove_all(dir);
}

TEST(ScreenGrab, WindowSourceFollowsTheWindowsSize) {
    TestClient client("probe", "OmbriloGrab", "Grab Me", 120, 80);
    ASSERT_NE(FindWindowWait(L"OmbriloGrab", L"Grab Me", 5000), 0u);
    ASSERT_TRUE(WaitManaged(client.id()));
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    const ombrilo::x11::FrameExtents e = ombrilo::x11::GetFrameExtents(dpy, client.id());
    XCloseDisplay(dpy);
    ASSERT_GT(e.top, 0) << "the window manager draws a title bar";
    CGdiScreenGrab grab;
    grab.SetWholeSource(client.id());
    // The window with the window manager's border, as the user sees it.
    const int w = 120 + e.left + e.right, h = 80 + e.top + e.bottom;
    EXPECT_EQ(grab.GetArea(), (SysRect{0, 0, w, h}));
    QImage img = grab.GrabToBitmap();
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixelColor(e.left + 60, e.top + 40), QColor(255, 255, 255));  // the client's white background
    EXPECT_NE(img.pixelColor(e.left + 60, e.top / 2), QColor(255, 255, 255));   // the title bar
    int gen = grab.BufferGeneration();
    Shell("xdotool windowsize " + std::to_string(client.id()) + " 150 90");
    ASSERT_TRUE(WaitUntil([&] {
        SysRect r;
        return GetXWindowRect(client.id(), r) && r.Width() == 150;
    }));
    img = grab.GrabToBitmap();
    EXPECT_EQ(grab.BufferGeneration(), gen + 1);
    EXPECT_EQ(img.size(), QSize(w, h));  // the area asked for, from the new buffer
}

TEST(Windows, FoundByClassAndTitleThenRaisedAndActivated) {
    TestClient a("probe", "OmbriloProbe", "Probe A");
    TestClient b("probe", "OmbriloProbe", "Probe B");
    XWnd found = FindWindowWait(L"OmbriloProbe", L"Probe A", 5000);
    ASSERT_EQ(found, a.id());
    EXPECT_EQ(FindWindowWait(L"OmbriloProbe", L"Probe B", 5000), b.id());
    EXPECT_EQ(FindWindowByNames(L"OmbriloProbe", L"Probe"), 0u);  // titles match exactly
    EXPECT_EQ(FindWindowWait(L"NoSuchClass", L"", 0), 0u);
    EXPECT_EQ(WindowClassName(found), L"OmbriloProbe");
    EXPECT_EQ(WindowCaption(found), L"Probe A");
    EXPECT_EQ(WindowCaption(0), L"");

    Display* dpy = XOpenDisplay(nullptr);
    // b was mapped last and is on top; bring a forward.
    ASSERT_TRUE(WaitUntil([&] { return ombrilo::x11::GetActiveWindow(dpy) == b.id(); }));
    EXPECT_EQ(ActivateExistingWindow(found), 1);
    EXPECT_TRUE(WaitUntil([&] { return ombrilo::x11::GetActiveWindow(dpy) == a.id(); }));
    auto stackingTop = [&] {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_CLIENT_LIST_STACKING", False), 0, 1024,
                           False, XA_WINDOW, &type, &format, &n, &after, &data);
        Window top = n ? reinterpret_cast<long*>(data)[n - 1] : 0;
        if (data) XFree(data);
        return top;
    };
    EXPECT_TRUE(WaitUntil([&] { return stackingTop() == a.id(); }));

    // A minimised window is restored and activated.
    ombrilo::x11::MinimizeWindow(dpy, a.id());
    ASSERT_TRUE(WaitUntil([&] { return ombrilo::x11::IsWindowMinimized(dpy, a.id()); }));
    EXPECT_EQ(BringWindowToFront(a.id()), 1);
    EXPECT_TRUE(WaitUntil(
        [&] { return !ombrilo::x11::IsWindowMinimized(dpy, a.id()) && ombrilo::x11::GetActiveWindow(dpy) == a.id(); }));
    EXPECT_TRUE(FindAndActivateWindow(L"OmbriloProbe", L"Probe B", 1000));
    EXPECT_TRUE(WaitUntil([&] { return ombrilo::x11::GetActiveWindow(dpy) == b.id(); }));
    XCloseDisplay(dpy);

    // A window that no longer exists: nothing happens, still 1.
    Window gone = b.id();
    b.Destroy();
    EXPECT_EQ(ActivateExistingWindow(gone), 1);
    EXPECT_FALSE(IsXWindow(gone));
}

TEST(Windows, CentredInARectangle) {
    TestClient c("probe", "OmbriloCentre", "Centre", 200, 100);
    ASSERT_NE(FindWindowWait(L"OmbriloCentre", L"Centre", 5000), 0u);
    ASSERT_TRUE(WaitManaged(c.id()));
    ASSERT_TRUE(CenterWindowInRect(c.id(), 0, 0, 1000, 600, false, true));
    EXPECT_TRUE(WaitUntil([&] {
        SysRect r;
        return GetXWindowRect(c.id(), r) && r.left == 400 && r.top == 250;
    }));
    EXPECT_FALSE(CenterWindowInRect(c.id(), 0, 0, 1000, 600, false, false));  // already there
}

TEST(Windows, HiddenThenRestoredForcedForwardAndKeptOffTheTaskbar) {
    TestClient a("probe", "OmbriloHide", "Hide Me");
    TestClient b("probe", "OmbriloHide", "Other");
    ASSERT_NE(FindWindowWait(L"OmbriloHide", L"Other", 5000), 0u);
    ASSERT_TRUE(WaitManaged(a.id()));
    ASSERT_TRUE(WaitManaged(b.id()));
    Display* dpy = XOpenDisplay(nullptr);
    namespace x11 = ombrilo::x11;

    HideMinimized(a.id());
    EXPECT_TRUE(WaitUntil([&] { return !x11::IsWindowViewable(dpy, a.id()); }));
    EXPECT_EQ(RestoreAndActivateWindow(a.id()), 1);
    EXPECT_TRUE(WaitUntil([&] { return x11::IsWindowViewable(dpy, a.id()) && x11::GetActiveWindow(dpy) == a.id(); }));

    // Cancelled: one look and no wait. The window manager may activate a
    // managed window before that look (bringing one forward maps it), so ask
    // for one it never manages.
    char cancel = 1;
    XSetWindowAttributes unmanagedAttrs{};
    unmanagedAttrs.override_redirect = True;
    Window unmapped = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, CopyFromParent, InputOutput,
                                    CopyFromParent, CWOverrideRedirect, &unmanagedAttrs);
    XSync(dpy, False);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(ForceForegroundWindow(unmapped, 0, 5000, &cancel));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);  // did not wait the 5 s out
    XDestroyWindow(dpy, unmapped);
    EXPECT_TRUE(ForceForegroundWindow(b.id(), 0, 5000, nullptr));
    EXPECT_EQ(x11::GetActiveWindow(dpy), b.id());

    auto skipsTaskbar = [&] {
        Atom skip = XInternAtom(dpy, "_NET_WM_STATE_SKIP_TASKBAR", False), type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        XGetWindowProperty(dpy, a.id(), XInternAtom(dpy, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &type, &format,
                           &n, &after, &data);
        bool found = false;
        for (unsigned long i = 0; i < n; ++i) found = found || reinterpret_cast<Atom*>(data)[i] == skip;
        if (data) XFree(data);
        return found;
    };
    SetTaskbarTab(a.id(), false);
    EXPECT_TRUE(WaitUntil(skipsTaskbar));
    SetTaskbarTab(a.id(), true);
    EXPECT_TRUE(WaitUntil([&] { return !skipsTaskbar(); }));
    XCloseDisplay(dpy);

    Window gone = a.id();
    a.Destroy();
    EXPECT_EQ(RestoreAndActivateWindow(gone), 0);
}

// Windows found again after a restart: by class first, then rated by title
// and program (the window source stores the program's file name only).
TEST(Windows, FindCoreWindowMatchesClassAndRatesTitleAndProgram) {
    // The clients' windows claim a process of another program.
    pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
        _exit(127);
    }
    const fs::path progPath = fs::read_symlink("/proc/" + std::to_string(other) + "/exe");
    const std::wstring prog = ombrilo::WidePath(progPath);
    const std::wstring progName = ombrilo::WidePath(progPath.filename());
    {
        TestClient one("probe", "OmbriloCore", "Core One", 200, 150, other);
        TestClient two("probe", "OmbriloCore", "Core Two", 200, 150, other);
        TestClient own("probe", "OmbriloCore", "Core Own");  // this program's own window
        ASSERT_NE(FindWindowWait(L"OmbriloCore", L"Core Own", 5000), 0u);
        EXPECT_EQ(FindCoreWindow(L"OmbriloCore", L"Core Two", progName), two.id());
        EXPECT_EQ(FindCoreWindow(L"OmbriloCore", L"Core One", prog), one.id());
        // Another program of the same class: the title decides.
        EXPECT_EQ(FindCoreWindow(L"OmbriloCore", L"Core One", L"other"), one.id());
        // The title changed: still found by class and program.
        XWnd renamed = FindCoreWindow(L"OmbriloCore", L"Renamed", progName);
        EXPECT_TRUE(renamed == one.id() || renamed == two.id());
        EXPECT_NE(FindCoreWindow(L"OmbriloCore", L"Renamed", L"other"), 0u);
        // Never the program's own window, never another class.
        EXPECT_NE(FindCoreWindow(L"OmbriloCore", L"Core Own", progName), own.id());
        EXPECT_EQ(FindCoreWindow(L"OtherClass", L"Core One", progName), 0u);
    }
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
}

TEST(WindowWatch, ReportsOneSizeChangeThenTheDisappearanceAndStopsPromptly) {
    Recorder port;
    SetWndMessagePort(&port);
    auto client = std::make_unique<TestClient>("probe", "OmbriloWatch", "Watched");
    ASSERT_NE(FindWindowWait(L"OmbriloWatch", L"Watched", 5000), 0u);
    ASSERT_TRUE(WaitManaged(client->id()));
    SysRect rc;
    ASSERT_TRUE(GetXWindowRect(client->id(), rc));
    const Window id = client->id();
    {
        CMgrThreadTask mgr;
        auto watch = std::make_shared<CTaskObserve>(77, id, rc, L"OmbriloWatch", L"Watched", SelfExe());
        watch->SetTimings(100ms, 50ms);
        mgr.AddTask(L"Detect", watch);
        std::this_thread::sleep_for(400ms);
        EXPECT_TRUE(port.Get().empty());  // moves and nothing else: no report

        Shell("xdotool windowsize " + std::to_string(id) + " 320 240");
        ASSERT_TRUE(WaitUntil([&] { return port.Get().size() == 1; }));
        std::this_thread::sleep_for(400ms);
        auto posts = port.Get();
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].wnd, 77u);
        EXPECT_EQ(posts[0].msg, WM_OBSERVE_WND_CHANGED);
        EXPECT_EQ(posts[0].wp, 0u);
        EXPECT_EQ(posts[0].lp, static_cast<intptr_t>(id));

        client.reset();  // destroyed; no other window matches
        ASSERT_TRUE(WaitUntil([&] { return port.Get().size() == 2; }));
        std::this_thread::sleep_for(300ms);
        posts = port.Get();
        ASSERT_EQ(posts.size(), 2u);
        EXPECT_EQ(posts[1].lp, 0);
        EXPECT_TRUE(mgr.Stop(L"Detect"));
    }
    // Stopping during the 4-second first wait returns without waiting it out.
    {
        CMgrThreadTask mgr;
        auto watch = std::make_shared<CTaskObserve>(77, id, rc, L"OmbriloWatch", L"Watched", SelfExe());
        mgr.AddTask(L"Detect", watch);
        std::this_thread::sleep_for(100ms);
        auto t0 = std::chrono::steady_clock::now();
        mgr.StopAll(true);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
    }
    EXPECT_EQ(port.Get().size(), 2u);
    SetWndMessagePort(nullptr);
}

TEST(Desktop, SmallSystemUtilities) {
    double w = 1920, h = 1080;
    FitSizeInBox(w, h);
    EXPECT_DOUBLE_EQ(w, 395);
    EXPECT_DOUBLE_EQ(h, 222.1875);
    w = 1080, h = 1920;
    FitSizeInBox(w, h);
    EXPECT_DOUBLE_EQ(w, 165.9375);
    EXPECT_DOUBLE_EQ(h, 295);
    w = 300, h = 200;
    FitSizeInBox(w, h);
    EXPECT_DOUBLE_EQ(w, 300);
    EXPECT_DOUBLE_EQ(h, 200);

    wchar_t quoted[] = L"\"/opt/a b/x\" --flag";
    EXPECT_TRUE(StripQuotes(quoted));
    EXPECT_STREQ(quoted, L"/opt/a b/x");
    wchar_t plain[] = L"no quotes";
    EXPECT_FALSE(StripQuotes(plain));
    EXPECT_STREQ(plain, L"no quotes");
    wchar_t mixed[] = L"AbC-ä1";
    EXPECT_EQ(AsciiToLowerInPlace(mixed), 6u);
    EXPECT_STREQ(mixed, L"abc-ä1");
    EXPECT_EQ(AsciiToUpperInPlace(mixed), 6u);
    EXPECT_STREQ(mixed, L"ABC-ä1");

    SYSTEMTIME t;
    t.wYear = 2025, t.wMonth = 2, t.wDay = 24, t.wHour = 7, t.wMinute = 30, t.wSecond = 12;
    EXPECT_EQ(GetUtcTimeNumberOf(t), 250224073012ULL);
    EXPECT_EQ(GetLocalTimeTextOf(t), L"2025/02/24/ 07-30-12");
    std::wstring s1 = NextSequenceText(), s2 = NextSequenceText();
    EXPECT_EQ(std::stoi(s2), std::stoi(s1) + 1);
    EXPECT_GT(GetDiskTotalFreeBytes(L"/tmp"), 0u);
    EXPECT_EQ(GetDiskTotalFreeBytes(L"/nonexistent/ombrilo"), 0u);
    EXPECT_FALSE(EnumAdapterDescs().empty());
}
