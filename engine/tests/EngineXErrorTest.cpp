// X error handling of the process once a libobs session has ended.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdlib>

#include "engine/CaptureEngine.h"
#include "engine/EngineHelpers.h"
#include "engine/IRecSrc.h"
#include <obs.h>
#include "platform/x11/X11Display.h"

namespace {

int g_errors = 0;
unsigned char g_lastCode = 0;

int RecordError(Display*, XErrorEvent* ev) {
    ++g_errors;
    g_lastCode = ev->error_code;
    return 0;
}

// A window id no client owns.
constexpr Window kBogusWindow = 0x7fffff0;

void RunSession() {
    SetEngineProgramDir(OMBRILO_BIN_DIR);
    CCaptureEngine engine;
    engine.GetVideoConfig()->baseWidth = 320;
    engine.GetVideoConfig()->baseHeight = 180;
    engine.Init(0, true, false);
    ASSERT_EQ(static_cast<CObsCore*>(engine.core)->GetLastError(), "");
    for (int type : {kRecSrcMonitor, kRecSrcColor}) {
        IRecSrc* src = engine.CreateSource(type);
        ASSERT_NE(src, nullptr) << type;
        engine.FreeSource(&src);
    }
}

}  // namespace

TEST(XErrorAfterSession, TheHandlerFoundBeforeStartIsBackAndReceivesErrors) {
    XSetErrorHandler(&RecordError);
    RunSession();
    ASSERT_FALSE(obs_initialized());

    // Whatever is installed now must still be code of a loaded object.
    XErrorHandler current = XSetErrorHandler(&RecordError);
    Dl_info info{};
    EXPECT_NE(dladdr(reinterpret_cast<void*>(current), &info), 0) << "handler points into an unloaded module";
    EXPECT_EQ(current, &RecordError);

    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    XWindowAttributes wa;
    EXPECT_EQ(XGetWindowAttributes(dpy, kBogusWindow, &wa), 0);
    XSync(dpy, False);
    EXPECT_EQ(g_errors, 1);
    EXPECT_EQ(g_lastCode, BadWindow);

    // Errors of a display no trap watches pass through a trap to our handler.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    {
        ombrilo::x11::ErrorTrap trap(dpy);
        EXPECT_EQ(XGetWindowAttributes(other, kBogusWindow, &wa), 0);
        XSync(other, False);
        EXPECT_FALSE(trap.failed());
    }
    EXPECT_EQ(g_errors, 2);
    XCloseDisplay(other);
    XCloseDisplay(dpy);
}

// With no handler of its own, the program gets Xlib's report and exit, not a
// crash inside a module libobs has unloaded.
TEST(XErrorAfterSession, DefaultHandlerStillReportsTheError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RunSession();
            Display* dpy = XOpenDisplay(nullptr);
            XWindowAttributes wa;
            XGetWindowAttributes(dpy, kBogusWindow, &wa);
            XSync(dpy, False);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "BadWindow");
}
