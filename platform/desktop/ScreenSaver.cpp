#include "platform/desktop/ScreenSaver.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace ombrilo::desktop {

ScreenSaverSuspend::ScreenSaverSuspend() {
    dpy_ = XOpenDisplay(nullptr);
    if (!dpy_) return;
    int event = 0, error = 0, major = 0, minor = 0;
    // Suspension needs version 1.1 of the extension.
    if (XScreenSaverQueryExtension(dpy_, &event, &error) && XScreenSaverQueryVersion(dpy_, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 1))) {
        XScreenSaverSuspend(dpy_, True);
        XResetScreenSaver(dpy_);
        XSync(dpy_, False);
        active_ = true;
    }
}

ScreenSaverSuspend::~ScreenSaverSuspend() {
    if (!dpy_) return;
    if (active_) {
        XScreenSaverSuspend(dpy_, False);
        XSync(dpy_, False);
    }
    XCloseDisplay(dpy_);
}

}  // namespace ombrilo::desktop
