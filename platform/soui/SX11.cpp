// The few X11 calls the kit itself needs. X11 headers come last: their
// macros clash with Qt's names.
#include "platform/soui/SApp.h"

#include <QGuiApplication>

#include <string>

#include <X11/Xlib.h>

namespace SOUI {

void* SApplication::GetX11Display() const {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? static_cast<void*>(x11->display()) : nullptr;
}

bool SApplication::HasCompositor() const {
    auto* dpy = static_cast<Display*>(GetX11Display());
    if (!dpy) return false;
    std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(dpy));
    Atom a = XInternAtom(dpy, name.c_str(), False);
    return a != 0 && XGetSelectionOwner(dpy, a) != 0;
}

}  // namespace SOUI
