#include "platform/desktop/ScreenSaver.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace ombrilo::desktop {

ScreenSaverSuspend::ScreenSaverSuspend() {
    m_dpy = XOpenDisplay(nullptr);
    if (!m_dpy) return;
    int event = 0, error = 0, major = 0, minor = 0;
    // Suspension needs version 1.1 of the extension.
    if (XScreenSaverQueryExtension(m_dpy, &event, &error) && XScreenSaverQueryVersion(m_dpy, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 1))) {
        XScreenSaverSuspend(m_dpy, True);
        XResetScreenSaver(m_dpy);
        XSync(m_dpy, False);
        m_active = true;
    }
}

ScreenSaverSuspend::~ScreenSaverSuspend() {
    if (!m_dpy) return;
    if (m_active) {
        XScreenSaverSuspend(m_dpy, False);
        XSync(m_dpy, False);
    }
    XCloseDisplay(m_dpy);
}

}  // namespace ombrilo::desktop
