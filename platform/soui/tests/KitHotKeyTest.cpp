// System-wide hot keys on the test display: key presses come from xdotool
// (XTEST), a conflicting grab from a second X connection.
#include "platform/soui/SGlobalHotKey.h"
#include "platform/soui/tests/KitTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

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
    for (const auto& c : cases)
        if (c.sym) EXPECT_EQ(KeysymToVk(c.sym), c.vk) << std::hex << c.sym;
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

}  // namespace
