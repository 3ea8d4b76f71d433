// A plain X client for the window-picker tests: one top-level window with the
// title given on the command line, painted with coloured bars so that its
// thumbnail is not a flat colour; it waits to be killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const char* title = argc > 1 ? argv[1] : "pattern";
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return 1;
    const int w = 240, h = 160;
    Window win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 40, 40, w, h, 0, 0, 0xFFFFFF);
    XClassHint hint;
    std::string res = "pattern", cls = "Pattern";
    hint.res_name = res.data();
    hint.res_class = cls.data();
    XSetClassHint(dpy, win, &hint);
    XStoreName(dpy, win, title);
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    XChangeProperty(dpy, win, XInternAtom(dpy, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title), static_cast<int>(std::strlen(title)));
    long pid = getpid();
    XChangeProperty(dpy, win, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    XSelectInput(dpy, win, ExposureMask);
    XMapWindow(dpy, win);
    GC gc = XCreateGC(dpy, win, 0, nullptr);
    const unsigned long colours[] = {0xE53935, 0x43A047, 0x1E88E5, 0xFDD835};
    for (;;) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type != Expose) continue;
        for (int i = 0; i < 4; ++i) {
            XSetForeground(dpy, gc, colours[i]);
            XFillRectangle(dpy, win, gc, i * w / 4, 0, w / 4, h);
        }
        XFlush(dpy);
    }
}
