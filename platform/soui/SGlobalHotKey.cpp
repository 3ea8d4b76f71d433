// Hot keys as passive key grabs on the root window of Qt's own X connection,
// so the presses arrive in Qt's event stream, where a native filter turns
// them into WM_HOTKEY. X headers come last: their macros clash with Qt's.
#include "platform/soui/SGlobalHotKey.h"

#include "platform/soui/SMessage.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <iterator>
#include <map>
#include <utility>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace SOUI {

namespace {

struct Grab {
    unsigned keycode = 0;
    unsigned mask = 0;
    int mods = 0;
    int vk = 0;
};

// Lock keys must not change what a hot key is: each grab is made once with
// every combination of CapsLock (Lock) and NumLock (Mod2).
constexpr unsigned kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
constexpr unsigned kHotMasks = ControlMask | ShiftMask | Mod1Mask | Mod4Mask;

std::map<std::pair<HWND, int>, Grab>& Grabs() {
    static std::map<std::pair<HWND, int>, Grab> grabs;
    return grabs;
}

// Qt's own X connection, seen through Xlib (key codes) and xcb (requests).
struct QtX11 {
    Display* dpy = nullptr;
    xcb_connection_t* c = nullptr;
    // Key codes come from Xlib's display, so the root is its default
    // screen's too: on a ":0.1" display that is not the set-up's first one.
    xcb_window_t Root() const { return xcb_window_t(DefaultRootWindow(dpy)); }
};

QtX11 QtX11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display() || !x11->connection()) return {};
    return {x11->display(), x11->connection()};
}

class HotKeyFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* ev = static_cast<xcb_generic_event_t*>(message);
        if ((ev->response_type & 0x7F) != XCB_KEY_PRESS) return false;
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(ev);
        unsigned state = key->state & kHotMasks;
        bool hit = false;
        for (const auto& [owner, g] : Grabs()) {
            if (g.keycode != key->detail || g.mask != state) continue;
            PostMessage(owner.first, WM_HOTKEY, WPARAM(owner.second), MAKELPARAM(g.mods, g.vk));
            hit = true;
        }
        return hit;
    }
};

void EnsureFilter() {
    static HotKeyFilter* filter = nullptr;
    if (filter || !QCoreApplication::instance()) return;
    filter = new HotKeyFilter;
    QCoreApplication::instance()->installNativeEventFilter(filter);
}

// Sends one request per lock variant, then waits for all their answers.
// Checked requests bring a taken key's error back here: Qt's event reader
// would otherwise take it off the connection first, and the conflict would go
// unseen now and then.
template <class Send>
bool CheckedForEachLock(xcb_connection_t* c, Send send) {
    xcb_void_cookie_t cookies[std::size(kLockVariants)];
    for (size_t i = 0; i < std::size(kLockVariants); ++i) cookies[i] = send(kLockVariants[i]);
    bool ok = true;
    for (xcb_void_cookie_t cookie : cookies)
        if (xcb_generic_error_t* e = xcb_request_check(c, cookie)) {
            ok = false;
            free(e);
        }
    return ok;
}

// Waited for, so that another program can take the key right after.
void Ungrab(xcb_connection_t* c, xcb_window_t root, const Grab& g) {
    CheckedForEachLock(c, [&](unsigned lock) {
        return xcb_ungrab_key_checked(c, xcb_keycode_t(g.keycode), root, uint16_t(g.mask | lock));
    });
}

bool GrabAll(xcb_connection_t* c, xcb_window_t root, const Grab& g) {
    return CheckedForEachLock(c, [&](unsigned lock) {
        return xcb_grab_key_checked(c, 1, root, uint16_t(g.mask | lock), xcb_keycode_t(g.keycode), XCB_GRAB_MODE_ASYNC,
                                    XCB_GRAB_MODE_ASYNC);
    });
}

}  // namespace

unsigned long VkToKeysym(int vk) {
    if (vk >= 0x41 && vk <= 0x5A) return XK_a + (vk - 0x41);
    if (vk >= 0x30 && vk <= 0x39) return XK_0 + (vk - 0x30);
    if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
    if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);
    switch (vk) {
        case 0x08: return XK_BackSpace;
        case 0x09: return XK_Tab;
        case 0x0D: return XK_Return;
        case 0x13: return XK_Pause;
        case 0x14: return XK_Caps_Lock;
        case 0x1B: return XK_Escape;
        case 0x20: return XK_space;
        case 0x21: return XK_Prior;
        case 0x22: return XK_Next;
        case 0x23: return XK_End;
        case 0x24: return XK_Home;
        case 0x25: return XK_Left;
        case 0x26: return XK_Up;
        case 0x27: return XK_Right;
        case 0x28: return XK_Down;
        case 0x2C: return XK_Print;
        case 0x2D: return XK_Insert;
        case 0x2E: return XK_Delete;
        case 0x6A: return XK_KP_Multiply;
        case 0x6B: return XK_KP_Add;
        case 0x6D: return XK_KP_Subtract;
        case 0x6E: return XK_KP_Decimal;
        case 0x6F: return XK_KP_Divide;
        case 0x90: return XK_Num_Lock;
        case 0x91: return XK_Scroll_Lock;
        case 0xBA: return XK_semicolon;
        case 0xBB: return XK_equal;
        case 0xBC: return XK_comma;
        case 0xBD: return XK_minus;
        case 0xBE: return XK_period;
        case 0xBF: return XK_slash;
        case 0xC0: return XK_grave;
        case 0xDB: return XK_bracketleft;
        case 0xDC: return XK_backslash;
        case 0xDD: return XK_bracketright;
        case 0xDE: return XK_apostrophe;
    }
    return 0;
}

int KeysymToVk(unsigned long keysym) {
    if (keysym >= XK_A && keysym <= XK_Z) return 0x41 + int(keysym - XK_A);
    switch (keysym) {
        case XK_Shift_L: return 0xA0;
        case XK_Shift_R: return 0xA1;
        case XK_Control_L: return 0xA2;
        case XK_Control_R: return 0xA3;
        case XK_Alt_L: return 0xA4;
        case XK_Alt_R:
        case XK_ISO_Level3_Shift: return 0xA5;
        case XK_Super_L: return 0x5B;
        case XK_Super_R: return 0x5C;
        case XK_Menu: return 0x5D;
        case XK_KP_Enter: return 0x0D;
        case XK_ISO_Left_Tab: return 0x09;
        case XK_Clear:
        case XK_KP_Begin: return 0x0C;
        case XK_KP_Home: return 0x24;
        case XK_KP_End: return 0x23;
        case XK_KP_Prior: return 0x21;
        case XK_KP_Next: return 0x22;
        case XK_KP_Left: return 0x25;
        case XK_KP_Up: return 0x26;
        case XK_KP_Right: return 0x27;
        case XK_KP_Down: return 0x28;
        case XK_KP_Insert: return 0x2D;
        case XK_KP_Delete: return 0x2E;
        case XK_Sys_Req: return 0x2C;
    }
    // Everything else is the inverse of the hot-key table, built once.
    static const std::map<unsigned long, int> inverse = [] {
        std::map<unsigned long, int> m;
        for (int vk = 1; vk < 256; ++vk)
            if (unsigned long sym = VkToKeysym(vk)) m.emplace(sym, vk);
        return m;
    }();
    auto it = inverse.find(keysym);
    return it == inverse.end() ? 0 : it->second;
}

unsigned ModsToXMask(int mods) {
    unsigned mask = 0;
    if (mods & MOD_ALT) mask |= Mod1Mask;
    if (mods & MOD_CONTROL) mask |= ControlMask;
    if (mods & MOD_SHIFT) mask |= ShiftMask;
    if (mods & MOD_WIN) mask |= Mod4Mask;
    return mask;
}

BOOL RegisterHotKey(HWND h, int id, UINT mods, UINT vk) {
    const QtX11 x = QtX11Connection();
    if (!x.dpy || !IsWindow(h) || Grabs().count({h, id})) return FALSE;
    unsigned long sym = VkToKeysym(int(vk));
    KeyCode code = sym ? XKeysymToKeycode(x.dpy, sym) : 0;
    if (!code) return FALSE;
    Grab g{code, ModsToXMask(int(mods)), int(mods & (MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN)), int(vk)};
    // One key combination serves one hot key: a second claim is a conflict.
    for (const auto& [owner, other] : Grabs())
        if (other.keycode == g.keycode && other.mask == g.mask) return FALSE;

    if (!GrabAll(x.c, x.Root(), g)) {
        // Undo the variants that were taken; the others were never ours.
        Ungrab(x.c, x.Root(), g);
        return FALSE;
    }
    EnsureFilter();
    Grabs()[{h, id}] = g;
    return TRUE;
}

BOOL UnregisterHotKey(HWND h, int id) {
    auto it = Grabs().find({h, id});
    if (it == Grabs().end()) return FALSE;
    Grab g = it->second;
    Grabs().erase(it);
    const QtX11 x = QtX11Connection();
    if (x.dpy) Ungrab(x.c, x.Root(), g);
    return TRUE;
}

}  // namespace SOUI
