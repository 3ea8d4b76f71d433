#include "platform/x11/X11Display.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>

#include <dlfcn.h>

#include <mutex>

namespace ombrilo::x11 {

std::recursive_mutex& ConnectionLock() {
    static std::recursive_mutex lock;
    return lock;
}

DisplayConnection::DisplayConnection(const std::string& name) {
    std::lock_guard<std::recursive_mutex> guard(ConnectionLock());
    dpy_ = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!dpy_) return;
    // Every extension record this connection may use is made now, in this
    // turn, rather than on first use while another thread closes its own.
    int event = 0, error = 0, major = 2, minor = 2;
    XShmQueryExtension(dpy_);
    XFixesQueryExtension(dpy_, &event, &error);
    XCompositeQueryExtension(dpy_, &event, &error);
    XRRQueryExtension(dpy_, &event, &error);
    int opcode = 0;
    if (XQueryExtension(dpy_, "XInputExtension", &opcode, &event, &error)) XIQueryVersion(dpy_, &major, &minor);
}

DisplayConnection::~DisplayConnection() {
    if (dpy_) {
        std::lock_guard<std::recursive_mutex> guard(ConnectionLock());
        XCloseDisplay(dpy_);
    }
}

namespace {
// One trap (or a nest of traps on one thread) owns the process-wide handler
// at a time.
std::recursive_mutex g_trapLock;
ErrorTrap* g_current = nullptr;
using Handler = int (*)(Display*, XErrorEvent*);
}  // namespace

struct ErrorTrap::State {
    static int handler(Display* dpy, XErrorEvent* ev) {
        // Errors of another thread's connection may arrive while a trap
        // is being set up or taken down.
        std::lock_guard<std::recursive_mutex> lock(g_trapLock);
        for (ErrorTrap* t = g_current; t; t = t->outer_) {
            if (t->dpy_ == dpy) {
                if (t->code_ == 0) t->code_ = ev->error_code;
                return 0;
            }
        }
        // Another connection's error: behave as if we were not here.
        ErrorTrap* t = g_current;
        while (t && t->outer_) t = t->outer_;
        if (t && t->previous_) return reinterpret_cast<Handler>(t->previous_)(dpy, ev);
        return 0;
    }
};

ErrorTrap::ErrorTrap(Display* dpy) : dpy_(dpy) {
    g_trapLock.lock();
    XSync(dpy_, False);
    outer_ = g_current;
    g_current = this;
    previous_ = reinterpret_cast<void*>(XSetErrorHandler(&State::handler));
}

ErrorTrap::~ErrorTrap() {
    XSync(dpy_, False);
    XSetErrorHandler(reinterpret_cast<Handler>(previous_));
    g_current = outer_;
    g_trapLock.unlock();
}

bool ErrorTrap::failed() {
    XSync(dpy_, False);
    return code_ != 0;
}

void* CurrentErrorHandler() {
    // Xlib only tells the old handler when a new one is set.
    Handler current = XSetErrorHandler(nullptr);
    XSetErrorHandler(current);
    return reinterpret_cast<void*>(current);
}

void RestoreErrorHandler(void* saved) {
    Handler now = XSetErrorHandler(reinterpret_cast<Handler>(saved));
    Dl_info info{};
    if (now && reinterpret_cast<void*>(now) != saved && dladdr(reinterpret_cast<void*>(now), &info) != 0)
        XSetErrorHandler(now);  // someone's live handler: leave it in place
}

Atom InternAtom(Display* dpy, const char* name) { return XInternAtom(dpy, name, False); }

}  // namespace ombrilo::x11
