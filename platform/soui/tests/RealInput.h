#pragma once
// Input as a user gives it: key presses through the X server (XTest) on a
// connection of their own, so they reach whichever window the server gives
// the keyboard, and what the server says about windows (input focus,
// viewable, pixels). Header-only; the test links Xlib and Xtst. Include it
// last: Xlib's macros clash with Qt's and GoogleTest's names.
#include "platform/soui/tests/KitTestUtil.h"

#include <QColor>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <string>
#include <vector>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Event names Qt uses too (QEvent::KeyPress ...); not needed here.
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef Expose

namespace kittest {

class RealInput {
public:
    RealInput() : m_dpy(XOpenDisplay(nullptr)) {}
    ~RealInput() {
        if (m_dpy) XCloseDisplay(m_dpy);
    }
    RealInput(const RealInput&) = delete;
    RealInput& operator=(const RealInput&) = delete;

    Display* Dpy() const { return m_dpy; }

    // Presses and releases key with the modifier keys held (XK_Control_L,
    // XK_Shift_L, ...), then lets the program see it.
    void Key(KeySym key, const std::vector<KeySym>& mods = {}) {
        if (!m_dpy) return;
        for (KeySym m : mods) XTestFakeKeyEvent(m_dpy, XKeysymToKeycode(m_dpy, m), True, CurrentTime);
        KeyCode code = XKeysymToKeycode(m_dpy, key);
        XTestFakeKeyEvent(m_dpy, code, True, CurrentTime);
        XTestFakeKeyEvent(m_dpy, code, False, CurrentTime);
        for (auto it = mods.rbegin(); it != mods.rend(); ++it)
            XTestFakeKeyEvent(m_dpy, XKeysymToKeycode(m_dpy, *it), False, CurrentTime);
        XSync(m_dpy, False);
        Pump(60);
    }
    // Lower-case letters, digits and '_' typed one by one.
    void Type(const std::string& text) {
        for (char c : text)
            Key(c == '_' ? XK_underscore : KeySym(c),
                c == '_' ? std::vector<KeySym>{XK_Shift_L} : std::vector<KeySym>{});
    }
    void Click(int x, int y) {
        if (!m_dpy) return;
        XTestFakeMotionEvent(m_dpy, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(m_dpy, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_dpy, 1, False, CurrentTime);
        XSync(m_dpy, False);
        Pump(60);
    }
    void MoveTo(int x, int y) {
        if (!m_dpy) return;
        XTestFakeMotionEvent(m_dpy, -1, x, y, CurrentTime);
        XSync(m_dpy, False);
    }

    // The window holding the X input focus.
    Window Focus() const {
        Window w = 0;
        int revert = 0;
        if (m_dpy) XGetInputFocus(m_dpy, &w, &revert);
        return w;
    }
    // The focus is on top or on a window inside it (the server may name a
    // child of the top-level window, or the frame's client).
    bool FocusIsIn(Window top) const {
        Window f = Focus();
        for (int i = 0; i < 16 && f && f != PointerRoot; ++i) {
            if (f == top) return true;
            Window root = 0, parent = 0, *kids = nullptr;
            unsigned n = 0;
            if (!XQueryTree(m_dpy, f, &root, &parent, &kids, &n)) return false;
            if (kids) XFree(kids);
            if (parent == root) return false;
            f = parent;
        }
        return false;
    }
    bool FocusIsIn(QWidget* w) const { return w && FocusIsIn(NativeId(w)); }
    // The id of the window's platform window (a widget whose flags changed
    // after it was made can answer winId() with its old window).
    static Window NativeId(QWidget* w) {
        QWindow* h = w ? w->window()->windowHandle() : nullptr;
        return h ? Window(h->winId()) : Window(w ? w->window()->winId() : 0);
    }

    // Puts the keyboard on w as a click of the user would (once the server
    // shows it); true when it got there.
    bool GiveFocus(QWidget* top) {
        if (!m_dpy || !top) return false;
        Window w = NativeId(top);
        if (!WaitFor([&] { return Viewable(w); }, 5000)) return false;
        XSetInputFocus(m_dpy, w, RevertToParent, CurrentTime);
        XSync(m_dpy, False);
        return WaitFor([&] { return FocusIsIn(w); }, 3000);
    }

    bool Viewable(Window w) const {
        XWindowAttributes a{};
        return m_dpy && XGetWindowAttributes(m_dpy, w, &a) && a.map_state == IsViewable;
    }
    // a is higher than b in the stacking order: by the window manager's list
    // of its clients, else by the order of the root's children.
    bool StackedAbove(Window a, Window b) const {
        std::vector<Window> order = ClientStacking();
        auto ia = std::find(order.begin(), order.end(), a), ib = std::find(order.begin(), order.end(), b);
        if (ia != order.end() && ib != order.end()) return ia > ib;
        Window root = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        if (!m_dpy || !XQueryTree(m_dpy, DefaultRootWindow(m_dpy), &root, &parent, &kids, &n)) return false;
        std::vector<Window> tops(kids, kids + n);
        if (kids) XFree(kids);
        auto top = [&](Window w) {
            for (int i = 0; i < 16 && w; ++i) {
                Window r = 0, p = 0, *k = nullptr;
                unsigned c = 0;
                if (!XQueryTree(m_dpy, w, &r, &p, &k, &c)) return Window(0);
                if (k) XFree(k);
                if (p == r) return w;
                w = p;
            }
            return Window(0);
        };
        auto ta = std::find(tops.begin(), tops.end(), top(a)), tb = std::find(tops.begin(), tops.end(), top(b));
        return ta != tops.end() && tb != tops.end() && ta > tb;
    }
    // _NET_CLIENT_LIST_STACKING, bottom first.
    std::vector<Window> ClientStacking() const {
        std::vector<Window> out;
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        if (m_dpy &&
            XGetWindowProperty(m_dpy, DefaultRootWindow(m_dpy), XInternAtom(m_dpy, "_NET_CLIENT_LIST_STACKING", False),
                               0, 4096, False, XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
            data && format == 32) {
            auto* v = reinterpret_cast<long*>(data);
            for (unsigned long i = 0; i < n; ++i) out.push_back(Window(v[i]));
        }
        if (data) XFree(data);
        return out;
    }
    // The window's place on the screen as the server has it.
    QRect Geometry(Window w) const {
        XWindowAttributes a{};
        if (!m_dpy || !XGetWindowAttributes(m_dpy, w, &a)) return QRect();
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(m_dpy, w, DefaultRootWindow(m_dpy), 0, 0, &x, &y, &child);
        return QRect(x, y, a.width, a.height);
    }
    // What the screen shows in r (a grab of the root window).
    QImage Grab(const QRect& r) const {
        if (!m_dpy || r.isEmpty()) return QImage();
        XImage* img = XGetImage(m_dpy, DefaultRootWindow(m_dpy), r.x(), r.y(), unsigned(r.width()),
                                unsigned(r.height()), AllPlanes, ZPixmap);
        if (!img) return QImage();
        QImage out(r.width(), r.height(), QImage::Format_RGB32);
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x) out.setPixel(x, y, QRgb(XGetPixel(img, x, y)) | 0xFF000000u);
        XDestroyImage(img);
        return out;
    }
    // _NET_WORKAREA of the current desktop; the whole screen without one.
    QRect WorkArea() const {
        QRect screen(0, 0, DisplayWidth(m_dpy, DefaultScreen(m_dpy)), DisplayHeight(m_dpy, DefaultScreen(m_dpy)));
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_dpy, DefaultRootWindow(m_dpy), XInternAtom(m_dpy, "_NET_WORKAREA", False), 0, 4, False,
                               XA_CARDINAL, &type, &format, &n, &after, &data) != Success ||
            !data || n < 4) {
            if (data) XFree(data);
            return screen;
        }
        auto* v = reinterpret_cast<long*>(data);
        QRect r{int(v[0]), int(v[1]), int(v[2]), int(v[3])};
        XFree(data);
        return r;
    }

private:
    Display* m_dpy;
};

}  // namespace kittest
