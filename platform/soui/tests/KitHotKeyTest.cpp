// System-wide hot keys on the test display: key presses come from xdotool
// (XTEST), a conflicting grab from a second X connection.
#include "platform/soui/SGlobalHotKey.h"
#include "platform/soui/tests/KitTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace SOUI;

namespace {

struct HotKeyHit {
    WPARAM id;
    LPARAM lp;
};

class HotKeyHost : public SHostWnd {
public:
    std::vector<HotKeyHit> hits;
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT& res, DWORD) override {
        if (msg != WM_HOTKEY) return FALSE;
        hits.push_back({wp, lp});
        res = 0;
        return TRUE;
    }
};

void Xdotool(const std::string& args) { ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args; }

TEST(GlobalHotKey, KeyCodesAndModifiersMapToX) {
    struct Case {
        int vk;
        unsigned long sym;
    } cases[] = {
        {0x41, XK_a},
        {0x52, XK_r},
        {0x5A, XK_z},
        {0x30, XK_0},
        {0x39, XK_9},
        {0x60, XK_KP_0},
        {0x69, XK_KP_9},
        {0x70, XK_F1},
        {0x7B, XK_F12},
        {0x87, XK_F24},
        {0x20, XK_space},
        {0x0D, XK_Return},
        {0x1B, XK_Escape},
        {0x21, XK_Prior},
        {0x22, XK_Next},
        {0x2C, XK_Print},
        {0x2E, XK_Delete},
        {0x25, XK_Left},
        {0xBA, XK_semicolon},
        {0xC0, XK_grave},
        {0xDE, XK_apostrophe},
        {0x6B, XK_KP_Add},
        {0x00, 0},
        {0x07, 0},
        {0xFF, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(VkToKeysym(c.vk), c.sym) << std::hex << c.vk;
    // The way back, for keys observed rather than grabbed: every mapped code
    // round-trips, and the keys only the way back knows land on their codes.
    for (const auto& c : cases) {
        if (c.sym) {
            EXPECT_EQ(KeysymToVk(c.sym), c.vk) << std::hex << c.sym;
        }
    }
    const struct {
        unsigned long sym;
        int vk;
    } observed[] = {
        {XK_a, 0x41},     {XK_Z, 0x5A},        {XK_Shift_L, 0xA0},   {XK_Control_R, 0xA3},
        {XK_Alt_L, 0xA4}, {XK_KP_Enter, 0x0D}, {XK_KP_Divide, 0x6F}, {XK_slash, 0xBF},
        {XK_KP_5, 0x65},  {XK_KP_Home, 0x24},  {XK_Super_L, 0x5B},   {XK_VoidSymbol, 0},
    };
    for (const auto& c : observed) EXPECT_EQ(KeysymToVk(c.sym), c.vk) << std::hex << c.sym;

    EXPECT_EQ(ModsToXMask(0), 0u);
    EXPECT_EQ(ModsToXMask(MOD_CONTROL), unsigned(ControlMask));
    EXPECT_EQ(ModsToXMask(MOD_ALT | MOD_SHIFT), unsigned(Mod1Mask | ShiftMask));
    EXPECT_EQ(ModsToXMask(int(MOD_WIN) | MOD_CONTROL | MOD_NOREPEAT), unsigned(Mod4Mask | ControlMask));
}

TEST(GlobalHotKey, PressReachesWindowWithAndWithoutLockKeys) {
    HotKeyHost host;
    ASSERT_TRUE(host.Create(0));
    ASSERT_TRUE(RegisterHotKey(host.m_hWnd, 1, MOD_CONTROL, 0x52));

    Xdotool("key ctrl+r");
    ASSERT_TRUE(kittest::WaitFor([&] { return host.hits.size() == 1; }));
    EXPECT_EQ(host.hits[0].id, 1u);
    EXPECT_EQ(LOWORD(host.hits[0].lp), MOD_CONTROL);
    EXPECT_EQ(HIWORD(host.hits[0].lp), 0x52);

    // CapsLock on: the key still counts as Ctrl+R.
    Xdotool("key Caps_Lock");
    Xdotool("key ctrl+r");
    bool withLock = kittest::WaitFor([&] { return host.hits.size() == 2; });
    Xdotool("key Caps_Lock");
    EXPECT_TRUE(withLock);

    // Other modifiers make another key: Ctrl+Shift+R is not ours.
    Xdotool("key ctrl+shift+r");
    kittest::Pump(300);
    EXPECT_EQ(host.hits.size(), 2u);

    EXPECT_TRUE(UnregisterHotKey(host.m_hWnd, 1));
    EXPECT_FALSE(UnregisterHotKey(host.m_hWnd, 1));
    Xdotool("key ctrl+r");
    kittest::Pump(300);
    EXPECT_EQ(host.hits.size(), 2u);
    host.DestroyWindow();
}

TEST(GlobalHotKey, KeyHeldByAnotherClientIsRefused) {
    HotKeyHost host;
    ASSERT_TRUE(host.Create(0));
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    Window root = DefaultRootWindow(other);
    KeyCode k = XKeysymToKeycode(other, XK_k);
    XGrabKey(other, k, ControlMask | ShiftMask, root, True, GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    EXPECT_FALSE(RegisterHotKey(host.m_hWnd, 3, MOD_CONTROL | MOD_SHIFT, 0x4B));
    // Refused means nothing was kept: the id is free once the key is.
    XUngrabKey(other, k, ControlMask | ShiftMask, root);
    XSync(other, False);
    EXPECT_TRUE(RegisterHotKey(host.m_hWnd, 3, MOD_CONTROL | MOD_SHIFT, 0x4B));

    XCloseDisplay(other);
    Xdotool("key ctrl+shift+k");
    EXPECT_TRUE(kittest::WaitFor([&] { return host.hits.size() == 1; }));
    EXPECT_TRUE(UnregisterHotKey(host.m_hWnd, 3));
    host.DestroyWindow();
}

TEST(GlobalHotKey, RefusesUnknownKeysDeadWindowsAndDoubleUse) {
    HotKeyHost host;
    ASSERT_TRUE(host.Create(0));
    EXPECT_FALSE(RegisterHotKey(host.m_hWnd, 1, MOD_CONTROL, 0x07));
    EXPECT_FALSE(RegisterHotKey(HWND(0x7FFFFFF0), 1, MOD_CONTROL, 0x41));
    ASSERT_TRUE(RegisterHotKey(host.m_hWnd, 1, MOD_ALT, 0x70));
    EXPECT_FALSE(RegisterHotKey(host.m_hWnd, 1, MOD_ALT, 0x71));  // id taken
    EXPECT_FALSE(RegisterHotKey(host.m_hWnd, 2, MOD_ALT, 0x70));  // key taken
    EXPECT_TRUE(UnregisterHotKey(host.m_hWnd, 1));
    EXPECT_TRUE(RegisterHotKey(host.m_hWnd, 2, MOD_ALT, 0x70));
    EXPECT_TRUE(UnregisterHotKey(host.m_hWnd, 2));
    host.DestroyWindow();
}

// A display naming its second screen (":N.1"): the grab must be on that
// screen's root, where the key presses of that screen's windows go.
// The test starts a private two-screen server and runs itself there.
int g_otherGrabError = 0;
int TrapOtherGrab(Display*, XErrorEvent* e) {
    if (!g_otherGrabError) g_otherGrabError = e->error_code;
    return 0;
}

// Another client's grab of Ctrl+Alt+J on one root: 0 when taken, else the X error.
int OtherClientGrabError(Display* other, Window root) {
    KeyCode j = XKeysymToKeycode(other, XK_j);
    XSync(other, False);
    g_otherGrabError = 0;
    XErrorHandler old = XSetErrorHandler(TrapOtherGrab);
    XGrabKey(other, j, ControlMask | Mod1Mask, root, True, GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    XSetErrorHandler(old);
    if (!g_otherGrabError) {
        XUngrabKey(other, j, ControlMask | Mod1Mask, root);
        XSync(other, False);
    }
    return g_otherGrabError;
}

TEST(GlobalHotKey, DisplayOfASecondScreenGrabsOnThatScreensRoot) {
    if (std::getenv("OMBRILO_HOTKEY_SCREEN_CHILD")) {
        HotKeyHost host;
        ASSERT_TRUE(host.Create(0));
        Display* other = XOpenDisplay(nullptr);
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(DefaultScreen(other), 1);
        ASSERT_TRUE(RegisterHotKey(host.m_hWnd, 1, MOD_CONTROL | MOD_ALT, 0x4A));
        EXPECT_EQ(OtherClientGrabError(other, RootWindow(other, 1)), BadAccess);
        EXPECT_EQ(OtherClientGrabError(other, RootWindow(other, 0)), 0);
        EXPECT_TRUE(UnregisterHotKey(host.m_hWnd, 1));
        EXPECT_EQ(OtherClientGrabError(other, RootWindow(other, 1)), 0);
        XCloseDisplay(other);
        host.DestroyWindow();
        return;
    }

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t server = fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "320x240x24", "-screen",
               "1", "320x240x24", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char ch;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";

    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string cmd = "env OMBRILO_HOTKEY_SCREEN_CHILD=1 DISPLAY=:" + number + ".1 QT_QPA_PLATFORM=xcb '" + self +
                            "' --gtest_filter=GlobalHotKey.DisplayOfASecondScreenGrabsOnThatScreensRoot";
    const int status = std::system(cmd.c_str());
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    EXPECT_EQ(status, 0) << cmd;
}

}  // namespace
