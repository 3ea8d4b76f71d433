#include "dialogs/PaintInputCatcher.h"

#include <QApplication>
#include <QMouseEvent>

#include "platform/soui/SApp.h"

// X11 and xcb last: their macros clash with Qt's names.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace ombrilo::dialogs {

namespace {
Display* Dpy() {
    auto* app = SOUI::SApplication::getSingletonPtr();
    return app ? static_cast<Display*>(app->GetX11Display()) : nullptr;
}

Qt::MouseButton QtButton(int button) {
    switch (button) {
        case 1: return Qt::LeftButton;
        case 2: return Qt::MiddleButton;
        case 3: return Qt::RightButton;
        default: return Qt::NoButton;
    }
}

Qt::MouseButtons QtButtons(unsigned state) {
    Qt::MouseButtons b;
    if (state & Button1Mask) b |= Qt::LeftButton;
    if (state & Button2Mask) b |= Qt::MiddleButton;
    if (state & Button3Mask) b |= Qt::RightButton;
    return b;
}

Qt::KeyboardModifiers QtModifiers(unsigned state) {
    Qt::KeyboardModifiers m;
    if (state & ShiftMask) m |= Qt::ShiftModifier;
    if (state & ControlMask) m |= Qt::ControlModifier;
    if (state & Mod1Mask) m |= Qt::AltModifier;
    return m;
}

// The child of the root that holds `w` (the window manager's frame, or the
// window itself when it has none).
Window TopFrame(Display* dpy, Window w) {
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) return 0;
        if (children) XFree(children);
        if (parent == root || !parent) return w;
        w = parent;
    }
}
}  // namespace

PaintInputCatcher::PaintInputCatcher(QWidget* target) : m_target(target) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

PaintInputCatcher::~PaintInputCatcher() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
    Display* dpy = Dpy();
    if (dpy && m_window) {
        XDestroyWindow(dpy, m_window);
        XFlush(dpy);
    }
}

void PaintInputCatcher::Show() {
    Display* dpy = Dpy();
    if (!dpy || !m_target) return;
    QRect rc(m_target->mapToGlobal(QPoint(0, 0)), m_target->size());
    if (rc.isEmpty()) return;
    if (!m_window) {
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
        m_window =
            XCreateWindow(dpy, DefaultRootWindow(dpy), rc.x(), rc.y(), unsigned(rc.width()), unsigned(rc.height()), 0,
                          0, InputOnly, CopyFromParent, CWOverrideRedirect | CWEventMask, &a);
    } else {
        XMoveResizeWindow(dpy, m_window, rc.x(), rc.y(), unsigned(rc.width()), unsigned(rc.height()));
    }
    XMapWindow(dpy, m_window);
    m_shown = true;
    Restack();
}

void PaintInputCatcher::Restack() {
    Display* dpy = Dpy();
    if (!dpy || !m_window || !m_target || !m_shown) return;
    Window frame = TopFrame(dpy, Window(m_target->window()->winId()));
    // The window manager raises the frame when it maps or activates the
    // target: its ConfigureNotify calls for restacking again.
    if (frame && frame != m_frame) {
        XSelectInput(dpy, frame, StructureNotifyMask);
        m_frame = frame;
    }
    if (frame) {
        XWindowChanges wc{};
        wc.sibling = frame;
        wc.stack_mode = Above;
        XConfigureWindow(dpy, m_window, CWSibling | CWStackMode, &wc);
    }
    XFlush(dpy);
}

void PaintInputCatcher::Hide() {
    Display* dpy = Dpy();
    if (!dpy || !m_window || !m_shown) return;
    XUnmapWindow(dpy, m_window);
    XFlush(dpy);
    m_shown = false;
}

bool PaintInputCatcher::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (!m_window || type != "xcb_generic_event_t") return false;
    auto* ev = static_cast<xcb_generic_event_t*>(message);
    const int kind = ev->response_type & 0x7F;
    const xcb_window_t target = m_target ? xcb_window_t(m_target->window()->winId()) : 0;
    if (kind == XCB_REPARENT_NOTIFY && reinterpret_cast<xcb_reparent_notify_event_t*>(ev)->window == target) {
        Restack();
        return false;
    }
    if (kind == XCB_MAP_NOTIFY && reinterpret_cast<xcb_map_notify_event_t*>(ev)->window == target) {
        Restack();
        return false;
    }
    if (kind == XCB_CONFIGURE_NOTIFY && m_frame) {
        auto* c = reinterpret_cast<xcb_configure_notify_event_t*>(ev);
        // Restacking moves only the catcher, so this cannot loop.
        if (c->window == m_frame) Restack();
        return false;
    }
    if (kind == XCB_BUTTON_PRESS || kind == XCB_BUTTON_RELEASE) {
        auto* b = reinterpret_cast<xcb_button_press_event_t*>(ev);
        if (b->event != m_window) return false;
        Forward(kind, b->detail, b->state, QPoint(b->root_x, b->root_y));
        return true;
    }
    if (kind == XCB_MOTION_NOTIFY) {
        auto* m = reinterpret_cast<xcb_motion_notify_event_t*>(ev);
        if (m->event != m_window) return false;
        Forward(kind, 0, m->state, QPoint(m->root_x, m->root_y));
        return true;
    }
    return false;
}

void PaintInputCatcher::Forward(int kind, int button, unsigned state, QPoint global) {
    if (!m_target) return;
    Qt::MouseButton which = QtButton(button);
    // Wheel steps (buttons 4-7) draw nothing.
    if (kind != XCB_MOTION_NOTIFY && which == Qt::NoButton) return;
    Qt::MouseButtons buttons = QtButtons(state);
    QEvent::Type qtype = QEvent::MouseMove;
    if (kind == XCB_BUTTON_PRESS) {
        qtype = QEvent::MouseButtonPress;
        buttons |= which;
        // Typing on the board needs the keyboard: give it the overlay without
        // raising it above this window.
        if (Display* dpy = Dpy()) XSetInputFocus(dpy, Window(m_target->window()->winId()), RevertToParent, CurrentTime);
    } else if (kind == XCB_BUTTON_RELEASE) {
        qtype = QEvent::MouseButtonRelease;
        buttons &= ~Qt::MouseButtons(which);
    }
    // As the X server would have sent it without the shape. (Qt's own
    // lookup of the widget under a point skips what the mask leaves out.)
    QMouseEvent e(qtype, m_target->mapFromGlobal(QPointF(global)), QPointF(global),
                  qtype == QEvent::MouseMove ? Qt::NoButton : which, buttons, QtModifiers(state));
    QApplication::sendEvent(m_target, &e);
}

}  // namespace ombrilo::dialogs
