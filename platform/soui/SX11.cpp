// The few X11 calls the kit itself needs. X11 headers come last: their
// macros clash with Qt's names.
#include "platform/soui/SApp.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <cmath>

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

bool SApplication::SyncWindowPosition(QWidget* top) const {
    auto* dpy = static_cast<Display*>(GetX11Display());
    QWindow* handle = top && top->isWindow() && top->isVisible() ? top->windowHandle() : nullptr;
    if (!dpy || !handle || !handle->winId()) return false;
    // Qt can keep the place a window had before the window manager put it
    // somewhere else, and every pop-up placed from the window then opens
    // off by that much. A window manager tells a client of a move it made
    // with a synthetic ConfigureNotify, which Qt takes as the truth: this
    // sends the one that got lost.
    const Window id = static_cast<Window>(handle->winId());
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(dpy, id, DefaultRootWindow(dpy), 0, 0, &x, &y, &child)) return false;
    const qreal ratio = handle->devicePixelRatio();
    const QRect g = handle->geometry();
    auto native = [ratio](int v) { return std::lround(v * ratio); };
    if (native(g.x()) == x && native(g.y()) == y) return false;
    // Only where the widget already knows the server's place and the
    // native window alone lags: a move still on its way is left alone.
    const QPoint widgetAt = top->geometry().topLeft();
    if (native(widgetAt.x()) != x || native(widgetAt.y()) != y) return false;
    XEvent ev{};
    ev.xconfigure.type = ConfigureNotify;
    ev.xconfigure.display = dpy;
    ev.xconfigure.event = id;
    ev.xconfigure.window = id;
    ev.xconfigure.x = x;
    ev.xconfigure.y = y;
    ev.xconfigure.width = static_cast<int>(native(g.width()));
    ev.xconfigure.height = static_cast<int>(native(g.height()));
    XSendEvent(dpy, id, False, StructureNotifyMask, &ev);
    XFlush(dpy);
    return true;
}

}  // namespace SOUI
