// A plain X client for the window tests: one mapped top-level window with the
// title, window type and background colour (RRGGBB, white by default) given on
// the command line, then it waits to be killed.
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
    const unsigned long colour = argc > 3 ? std::strtoul(argv[3], nullptr, 16) : 0xFFFFFF;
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
    XMapWindow(dpy, w);
    XFlush(dpy);
    for (;;) {
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
        }
        usleep(20000);
    }
}
