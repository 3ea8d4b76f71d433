// The capture window list against real X clients under a window manager.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "common/FindCoreWindow.h"
#include "common/StrConv.h"
#include "modes/DisplayEnum.h"
#include "platform/x11/Windows.h"

namespace {

const std::string kProbe = std::string(OMBRILO_BIN_DIR) + "/tests/ombrilo_probe_window";

pid_t StartProbe(const std::string& title, const std::string& type = "") {
    pid_t pid = fork();
    if (pid == 0) {
        execl(kProbe.c_str(), kProbe.c_str(), title.c_str(), type.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

void StopProbe(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

const CWindowInfo* FindByTitle(const std::vector<CWindowInfo>& list, const std::wstring& title) {
    for (const auto& w : list)
        if (w.title == title) return &w;
    return nullptr;
}

// Polls the list until `title` is in it (or not), about five seconds at most.
bool WaitListed(const std::wstring& title, bool listed) {
    for (int i = 0; i < 250; ++i) {
        std::vector<CWindowInfo> list;
        EnumCaptureWindows(list);
        if ((FindByTitle(list, title) != nullptr) == listed) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

TEST(WindowList, ListsForeignNormalWindowsOnlyAndFindsThemAgain) {
    pid_t probe = StartProbe("probe one");
    pid_t dock = StartProbe("probe dock", "_NET_WM_WINDOW_TYPE_DOCK");
    // One window of this process: never offered for capture.
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    Window own = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 100, 100, 0, 0, 0);
    XStoreName(dpy, own, "own window");
    long pid = getpid();
    XChangeProperty(dpy, own, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    XMapWindow(dpy, own);
    XFlush(dpy);

    ASSERT_TRUE(WaitListed(L"probe one", true));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<CWindowInfo> list;
    EnumCaptureWindows(list);
    const CWindowInfo* one = FindByTitle(list, L"probe one");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->className, L"Probe");
    EXPECT_EQ(one->exePath, SStrFromUtf8(kProbe));
    EXPECT_EQ(one->processId, static_cast<uint32_t>(probe));
    EXPECT_EQ(FindByTitle(list, L"probe dock"), nullptr);
    EXPECT_EQ(FindByTitle(list, L"own window"), nullptr);

    // Closed and started again: found again by class, title and program.
    StopProbe(probe);
    ASSERT_TRUE(WaitListed(L"probe one", false));
    probe = StartProbe("probe one");
    ASSERT_TRUE(WaitListed(L"probe one", true));
    XWnd again = FindCoreWindow(L"Probe", L"probe one", SStrFromUtf8(kProbe));
    ASSERT_NE(again, 0u);
    // The server may hand the new client the same id: the owner tells them apart.
    EXPECT_EQ(ombrilo::x11::GetWindowPid(dpy, again), static_cast<long>(probe));

    StopProbe(probe);
    StopProbe(dock);
    XDestroyWindow(dpy, own);
    XCloseDisplay(dpy);
}

TEST(WindowList, MonitorTextsParseUntilTheFirstOddOne) {
    MonitorRectMap rects;
    ParseMonitorRects({{"Display 2: 1920x1080 @ 1920,0", 1}, {"Display1: 2560 x 1440 @ -2560 , 0", 0}}, rects);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[1], CRecRect(1920, 3840, 0, 1080));
    EXPECT_EQ(rects[0], CRecRect(-2560, 0, 0, 1440));
    MonitorRectMap partial;
    ParseMonitorRects({{"A: 10x10 @ 0,0", 0}, {"B 10x10 @ 0,0", 1}, {"C: 5x5 @ 1,1", 2}}, partial);
    EXPECT_EQ(partial.size(), 1u);
}
