// The few X11 calls the kit itself needs. X11 headers come last: their
// macros clash with Qt's names.
#include "platform/soui/SApp.h"

#include <QGuiApplication>
#include <QRect>
#include <QVariant>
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
    static const char* const kSeen = "ombriloPlaceMismatch";
    if (native(g.x()) == x && native(g.y()) == y) {
        top->setProperty(kSeen, QVariant());
        return false;
    }
    // Where the widget already knows the server's place the native window
    // alone lags. Otherwise a move may still be on its way, so it is left
    // alone until a later check finds the very same mismatch: a window
    // mapped again under a reparenting window manager can keep the place
    // of its empty frame for good.
    const QPoint widgetAt = top->geometry().topLeft();
    const bool widgetAgrees = native(widgetAt.x()) == x && native(widgetAt.y()) == y;
    const QVariant mismatch = QRect(x, y, g.x(), g.y());
    if (!widgetAgrees && top->property(kSeen) != mismatch) {
        top->setProperty(kSeen, mismatch);
        return false;
    }
    top->setProperty(kSeen, QVariant());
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
