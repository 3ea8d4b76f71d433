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
    m_dpy = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!m_dpy) return;
    // Every extension record this connection may use is made now, in this
    // turn, rather than on first use while another thread closes its own.
    int event = 0, error = 0, major = 2, minor = 2;
    XShmQueryExtension(m_dpy);
    XFixesQueryExtension(m_dpy, &event, &error);
    XCompositeQueryExtension(m_dpy, &event, &error);
    XRRQueryExtension(m_dpy, &event, &error);
    int opcode = 0;
    if (XQueryExtension(m_dpy, "XInputExtension", &opcode, &event, &error)) XIQueryVersion(m_dpy, &major, &minor);
}

DisplayConnection::~DisplayConnection() {
    if (m_dpy) {
        std::lock_guard<std::recursive_mutex> guard(ConnectionLock());
        XCloseDisplay(m_dpy);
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
        for (ErrorTrap* t = g_current; t; t = t->m_outer) {
            if (t->m_dpy == dpy) {
                if (t->m_code == 0) t->m_code = ev->error_code;
                return 0;
            }
        }
        // Another connection's error: behave as if we were not here.
        ErrorTrap* t = g_current;
        while (t && t->m_outer) t = t->m_outer;
        if (t && t->m_previous) return reinterpret_cast<Handler>(t->m_previous)(dpy, ev);
        return 0;
    }
};

ErrorTrap::ErrorTrap(Display* dpy) : m_dpy(dpy) {
    g_trapLock.lock();
    XSync(m_dpy, False);
    m_outer = g_current;
    g_current = this;
    m_previous = reinterpret_cast<void*>(XSetErrorHandler(&State::handler));
}

ErrorTrap::~ErrorTrap() {
    XSync(m_dpy, False);
    XSetErrorHandler(reinterpret_cast<Handler>(m_previous));
    g_current = m_outer;
    g_trapLock.unlock();
}

bool ErrorTrap::failed() {
    XSync(m_dpy, False);
    return m_code != 0;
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
