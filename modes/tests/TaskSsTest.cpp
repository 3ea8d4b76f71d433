// The window screenshot task against a real X client under the window
// manager: the window's own pixels with its frame through the window
// capture, its area of the screen without it, a window found again by its
// names, and no file when there is no window.
#include <gtest/gtest.h>

#include <QImage>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "common/PathUtil.h"
#include "common/StrConv.h"
#include "common/WindowHelpers.h"
#include "modes/DisplayEnum.h"
#include "modes/TaskSs.h"

namespace {

namespace fs = std::filesystem;

const std::string kProbe = std::string(OMBRILO_BIN_DIR) + "/tests/ombrilo_probe_window";

// A probe window of one colour, killed with the object.
struct Probe {
    pid_t pid = -1;
    XWnd window = 0;
    Probe(const std::string& title, const std::string& colour) {
        pid = fork();
        if (pid == 0) {
            execl(kProbe.c_str(), kProbe.c_str(), title.c_str(), "", colour.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        window = FindWindowWait(L"Probe", StrU82W(title), 10000);
    }
    ~Probe() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

fs::path ShotPath(const char* name) {
    fs::path dir = fs::path(std::getenv("HOME")) / "shots";
    fs::create_directories(dir);
    return dir / (std::string(name) + ".png");
}

TEST(TaskSs, WindowCaptureSeesUnderTheCoverTheScreenGrabDoesNot) {
    ASSERT_TRUE(IsWinrtScreanshotSupport());
    Probe probe("shot probe", "3050D0");
    ASSERT_NE(probe.window, 0u);
    CRecRect frame;
    for (int i = 0; i < 250 && !(GetWindowFrameRect(probe.window, frame) && frame.Width() > 200); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GT(frame.Width(), 200);
    // An unmanaged window over all of the probe.
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    XSetWindowAttributes a{};
    a.background_pixel = 0xE0A010;
    a.override_redirect = True;
    Window cover = XCreateWindow(dpy, DefaultRootWindow(dpy), frame.left, frame.top, unsigned(frame.Width()),
                                 unsigned(frame.Height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWBackPixel | CWOverrideRedirect, &a);
    XMapRaised(dpy, cover);
    XSync(dpy, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    struct Case {
        const char* name;
        bool capture;
        const char* colour;
    } cases[] = {
        {"window capture", true, "#3050d0"},
        {"screen grab", false, "#e0a010"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTaskSs task;
        task.m_window = probe.window;
        task.m_path = ombrilo::WidePath(ShotPath(c.name));
        if (c.capture) task.SetCapture(std::make_unique<CWindowShotCapture>());
        EXPECT_TRUE(task.Run());
        ASSERT_EQ(task.Saved(), 1);
        QImage shot(QString::fromStdWString(task.m_path));
        // The window with the window manager's frame either way.
        ASSERT_EQ(shot.size(), QSize(frame.Width(), frame.Height()));
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2).name().toStdString(), c.colour);
    }
    XDestroyWindow(dpy, cover);
    XCloseDisplay(dpy);
}

TEST(TaskSs, AClosedWindowIsFoundAgainByItsNamesAndNoWindowSavesNothing) {
    XWnd gone = 0;
    {
        Probe first("refound probe", "FFFFFF");
        gone = first.window;
    }
    Probe again("refound probe", "20C040");
    ASSERT_NE(again.window, 0u);
    struct Case {
        const char* name;
        XWnd window;
        const wchar_t* className;
        const wchar_t* title;
        int saved;
    } cases[] = {
        {"found again", gone == again.window ? XWnd(1) : gone, L"Probe", L"refound probe", 1},
        // The class decides; a changed title only rates lower.
        {"title changed", XWnd(1), L"Probe", L"renamed probe", 1},
        {"no such window", XWnd(1), L"NoSuchProbe", L"no such probe", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTaskSs task;
        task.m_window = c.window;
        task.m_className = c.className;
        task.m_title = c.title;
        task.m_exe = L"ombrilo_probe_window";
        task.m_path = ombrilo::WidePath(ShotPath(c.name));
        task.SetCapture(std::make_unique<CWindowShotCapture>());
        EXPECT_TRUE(task.Run());
        EXPECT_EQ(task.Saved(), c.saved);
        EXPECT_EQ(fs::exists(ombrilo::FsPath(task.m_path)), c.saved == 1);
        if (c.saved != 1) continue;
        EXPECT_EQ(task.GetWindow(), again.window);
        QImage shot(QString::fromStdWString(task.m_path));
        EXPECT_EQ(shot.pixelColor(100, 60).name().toStdString(), "#20c040");
    }
}

}  // namespace
