#include "platform/x11/WindowActions.h"

#include "platform/x11/X11Display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <climits>

namespace ombrilo::x11 {

namespace {
// Source indication 2: the request comes from a pager-like tool acting for
// the user, which window managers honour without focus-stealing checks.
constexpr long kSourceUser = 2;

bool SendRootMessage(Display* dpy, Window w, const char* type, long d0, long d1 = 0, long d2 = 0, long d3 = 0) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = InternAtom(dpy, type);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = d0;
    ev.xclient.data.l[1] = d1;
    ev.xclient.data.l[2] = d2;
    ev.xclient.data.l[3] = d3;
    ErrorTrap trap(dpy);
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    return !trap.failed();
}

bool ReadLongs(Display* dpy, Window w, const char* prop, Atom type, long* out, unsigned long max, unsigned long& n) {
    Atom actual = None;
    int format = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    n = 0;
    ErrorTrap trap(dpy);
    int rc =
        XGetWindowProperty(dpy, w, InternAtom(dpy, prop), 0, 1024, False, type, &actual, &format, &n, &after, &data);
    bool ok = rc == Success && !trap.failed() && data && format == 32;
    if (ok) {
        const long* v = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < n && i < max; ++i) out[i] = v[i];
        if (n > max) n = max;
    } else {
        n = 0;
    }
    if (data) XFree(data);
    return ok;
}

bool Exists(Display* dpy, Window w, XWindowAttributes& attrs) {
    if (!dpy || w == None) return false;
    ErrorTrap trap(dpy);
    return XGetWindowAttributes(dpy, w, &attrs) && !trap.failed();
}
}  // namespace

bool HasWindowManager(Display* dpy) {
    long v[1];
    unsigned long n = 0;
    return dpy && ReadLongs(dpy, DefaultRootWindow(dpy), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, v, 1, n) && n == 1 &&
           v[0] != 0;
}

XWindow GetActiveWindow(Display* dpy) {
    long v[1];
    unsigned long n = 0;
    if (!dpy || !ReadLongs(dpy, DefaultRootWindow(dpy), "_NET_ACTIVE_WINDOW", XA_WINDOW, v, 1, n) || n != 1) return 0;
    return static_cast<XWindow>(v[0]);
}

bool ActivateWindow(Display* dpy, Window w) {
    XWindowAttributes attrs;
    if (!Exists(dpy, w, attrs)) return false;
    if (attrs.map_state == IsUnmapped) {
        ErrorTrap trap(dpy);
        XMapWindow(dpy, w);
    }
    bool ok;
    if (HasWindowManager(dpy)) {
        ok = SendRootMessage(dpy, w, "_NET_ACTIVE_WINDOW", kSourceUser, CurrentTime, 0);
    } else {
        ErrorTrap trap(dpy);
        XRaiseWindow(dpy, w);
        XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
        ok = !trap.failed();
    }
    XFlush(dpy);
    return ok;
}

bool RestackWindow(Display* dpy, Window w, Window sibling) {
    XWindowAttributes attrs;
    if (!Exists(dpy, w, attrs)) return false;
    bool ok;
    if (HasWindowManager(dpy)) {
        ok = sibling ? SendRootMessage(dpy, w, "_NET_RESTACK_WINDOW", kSourceUser, static_cast<long>(sibling), Below)
                     : SendRootMessage(dpy, w, "_NET_RESTACK_WINDOW", kSourceUser, 0, Above);
    } else {
        ErrorTrap trap(dpy);
        if (sibling) {
            XWindowChanges ch{};
            ch.sibling = sibling;
            ch.stack_mode = Below;
            XConfigureWindow(dpy, w, CWSibling | CWStackMode, &ch);
        } else {
            XRaiseWindow(dpy, w);
        }
        ok = !trap.failed();
    }
    XFlush(dpy);
    return ok;
}

bool MinimizeWindow(Display* dpy, Window w) {
    XWindowAttributes attrs;
    if (!Exists(dpy, w, attrs)) return false;
    ErrorTrap trap(dpy);
    Status st = XIconifyWindow(dpy, w, DefaultScreen(dpy));
    XFlush(dpy);
    return st && !trap.failed();
}

bool HideWindow(Display* dpy, Window w) {
    XWindowAttributes attrs;
    if (!Exists(dpy, w, attrs)) return false;
    ErrorTrap trap(dpy);
    Status st = XWithdrawWindow(dpy, w, DefaultScreen(dpy));
    XFlush(dpy);
    return st && !trap.failed();
}

bool MoveWindow(Display* dpy, Window w, int x, int y) {
    XWindowAttributes attrs;
    if (!Exists(dpy, w, attrs)) return false;
    bool ok;
    if (HasWindowManager(dpy)) {
        // Gravity static (10): the position is that of the window's inside.
        long flags = 10 | (1 << 8) | (1 << 9) | (1L << 12);  // x, y; source user
        ok = SendRootMessage(dpy, w, "_NET_MOVERESIZE_WINDOW", flags, x, y);
    } else {
        ErrorTrap trap(dpy);
        XMoveWindow(dpy, w, x, y);
        ok = !trap.failed();
    }
    XFlush(dpy);
    return ok;
}

bool IsWindowMinimized(Display* dpy, Window w) {
    if (!dpy || w == None) return false;
    long v[64];
    unsigned long n = 0;
    Atom wmState = InternAtom(dpy, "WM_STATE");
    if (ReadLongs(dpy, w, "WM_STATE", wmState, v, 2, n) && n >= 1 && v[0] == IconicState) return true;
    if (ReadLongs(dpy, w, "_NET_WM_STATE", XA_ATOM, v, 64, n)) {
        Atom hidden = InternAtom(dpy, "_NET_WM_STATE_HIDDEN");
        for (unsigned long i = 0; i < n; ++i)
            if (static_cast<Atom>(v[i]) == hidden) return true;
    }
    return false;
}

bool IsWindowViewable(Display* dpy, Window w) {
    XWindowAttributes attrs;
    return Exists(dpy, w, attrs) && attrs.map_state == IsViewable;
}

bool SetSkipTaskbar(Display* dpy, Window w, bool skip) {
    XWindowAttributes attrs;
    if (!Exists(dpy, w, attrs)) return false;
    bool ok = SendRootMessage(dpy, w, "_NET_WM_STATE", skip ? 1 : 0,
                              static_cast<long>(InternAtom(dpy, "_NET_WM_STATE_SKIP_TASKBAR")), 0, kSourceUser);
    XFlush(dpy);
    return ok;
}

}  // namespace ombrilo::x11
