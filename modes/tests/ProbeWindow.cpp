// A plain X client for the window tests: one mapped top-level window with the
// title and window type given on the command line, then it waits to be
// killed. A third argument "bars" paints it with coloured bars, so that a
// picture of it is not one flat colour; RRGGBB gives it that background
// instead of white.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const char* title = argc > 1 ? argv[1] : "probe";
    const char* type = argc > 2 ? argv[2] : "";
    const bool bars = argc > 3 && std::strcmp(argv[3], "bars") == 0;
    const unsigned long colour = argc > 3 && !bars ? std::strtoul(argv[3], nullptr, 16) : 0xFFFFFF;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return 1;
    Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 10, 10, 200, 120, 0, 0, colour);
    XClassHint hint;
    std::string res = "probe", cls = "Probe";
    hint.res_name = res.data();
    hint.res_class = cls.data();
    XSetClassHint(dpy, w, &hint);
    XStoreName(dpy, w, title);
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title), static_cast<int>(std::strlen(title)));
    long pid = getpid();
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    if (*type) {
        Atom t = XInternAtom(dpy, type, False);
        XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&t), 1);
    }
    if (bars) XSelectInput(dpy, w, ExposureMask);
    XMapWindow(dpy, w);
    XFlush(dpy);
    GC gc = XCreateGC(dpy, w, 0, nullptr);
    const unsigned long colours[] = {0xE53935, 0x43A047, 0x1E88E5, 0xFDD835};
    for (;;) {
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type != Expose) continue;
            for (int i = 0; i < 4; ++i) {
                XSetForeground(dpy, gc, colours[i]);
                XFillRectangle(dpy, w, gc, i * 50, 0, 50, 120);
            }
            XFlush(dpy);
        }
        usleep(20000);
    }
}
