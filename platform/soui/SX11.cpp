// The few X11 calls the kit itself needs. X11 headers come last: their
// macros clash with Qt's names.
#include "platform/soui/SApp.h"
#include "platform/soui/SFocus.h"
#include "platform/soui/SHostWnd.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QVariant>
#include <QWidget>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <vector>

#include <cmath>

#include <string>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace SOUI {

namespace {
bool ShownOnScreen(Display* dpy, Window w) {
    XWindowAttributes a{};
    return XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable;
}

// The server's input focus is on top or on a window inside it.
bool FocusInside(Display* dpy, Window top) {
    Window f = 0;
    int revert = 0;
    XGetInputFocus(dpy, &f, &revert);
    for (int i = 0; i < 16 && f != None && f != PointerRoot; ++i) {
        if (f == top) return true;
        Window root = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, f, &root, &parent, &kids, &n)) return false;
        if (kids) XFree(kids);
        if (parent == root) return false;
        f = parent;
    }
    return false;
}

bool HasWindowManager(Display* dpy) {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    bool ok = XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False), 0, 1,
                                 False, AnyPropertyType, &type, &format, &n, &after, &data) == Success &&
              data && n == 1;
    if (data) XFree(data);
    return ok;
}

void AskForFocus(Display* dpy, Window w, bool unmanaged) {
    if (unmanaged || !HasWindowManager(dpy)) {
        XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    } else {
        // The window opens in answer to the user's own click or key, so the
        // request speaks for the user (source 2): a window manager that
        // guards against focus stealing would refuse an application's.
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 2;
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    }
    XFlush(dpy);
}
}  // namespace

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

void SApplication::RepaintUncovered(const CRect& rc, const QWidget* except) const {
    auto* dpy = static_cast<Display*>(GetX11Display());
    if (!dpy) return;
    // Qt's requests (the move among them) go out on this same connection.
    XSync(dpy, False);
    const QRect area(rc.left, rc.top, rc.Width(), rc.Height());
    if (area.isEmpty()) return;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == except || !top->isVisible() || top->isMinimized()) continue;
        const QRect part = top->geometry().intersected(area);
        if (!part.isEmpty()) top->repaint(part.translated(-top->geometry().topLeft()));
    }
    XSync(dpy, False);
}

// --- the program's own stacking of its top-levels ---

namespace {

struct Layered {
    SHostWnd* host;
    QWidget* top;
    int layer;
    Window xid;
    Window frame;
    int index;  // in the root's stacking, bottom first
    bool overrideRedirect;
};

Window FrameOf(Display* dpy, Window w, Window root) {
    for (int depth = 0; w && depth < 32; ++depth) {
        Window r = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, w, &r, &parent, &kids, &n)) return 0;
        if (kids) XFree(kids);
        if (parent == root) return w;
        w = parent;
    }
    return 0;
}

QWidget* OwnerTop(QWidget* top, const std::vector<QWidget*>& tops) {
    QWindow* parent = top->windowHandle() ? top->windowHandle()->transientParent() : nullptr;
    for (QWidget* t : tops)
        if (parent && t->windowHandle() == parent) return t;
    return nullptr;
}

// One look at the server, and with apply one pass of putting things in order.
// True when the order already held.
bool RestackPass(Display* dpy, bool apply) {
    const Window root = DefaultRootWindow(dpy);
    XSync(dpy, False);
    Window r = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, root, &r, &parent, &kids, &n)) return true;
    std::vector<Window> order(kids, kids + n);
    if (kids) XFree(kids);
    auto indexOf = [&](Window w) {
        auto it = std::find(order.begin(), order.end(), w);
        return it == order.end() ? -1 : int(it - order.begin());
    };

    std::vector<QWidget*> tops;
    std::vector<Layered> layered, hints;
    bool ordered = true;
    for (HWND h : handles::All()) {
        auto* host = dynamic_cast<SHostWnd*>(handles::Lookup(h));
        QWidget* w = host ? host->GetHostWidget() : nullptr;
        if (!w || !w->isWindow() || !w->windowHandle()) continue;
        tops.push_back(w);
        if (host->GetWindowLayer() == SHostWnd::kLayerNone || !w->isVisible() || w->isMinimized()) continue;
        // The platform window's id: the widget's may name one made before.
        const Window xid = static_cast<Window>(w->windowHandle()->winId());
        const Window frame = FrameOf(dpy, xid, root);
        XWindowAttributes wa{};
        if (!frame || !XGetWindowAttributes(dpy, xid, &wa) || wa.map_state != IsViewable) {
            // Shown but not on the screen yet: looked at again once it is.
            ordered = false;
            continue;
        }
        Layered l{host, w, host->GetWindowLayer(), xid, frame, indexOf(frame), wa.override_redirect != 0};
        (l.layer == SHostWnd::kLayerHint ? hints : layered).push_back(l);
    }
    // A window made again (a change of the stays-on-top flag does that when
    // it is next shown) leaves the windows it owns naming its old id as their
    // owner, and the window manager then stacks them as if they had none.
    for (QWidget* w : tops) {
        QWindow* parentHandle = w->windowHandle()->transientParent();
        if (!w->isVisible() || !parentHandle || !parentHandle->handle()) continue;
        const Window xid = static_cast<Window>(w->windowHandle()->winId());
        const Window want = static_cast<Window>(parentHandle->winId());
        Window named = 0;
        if (XGetTransientForHint(dpy, xid, &named) && named != want) {
            if (apply) XSetTransientForHint(dpy, xid, want);
            ordered = false;
        }
    }
    std::stable_sort(layered.begin(), layered.end(), [](const Layered& a, const Layered& b) {
        return a.layer != b.layer ? a.layer < b.layer : a.index < b.index;
    });
    for (size_t i = 1; i < layered.size(); ++i)
        if (layered[i].index < layered[i - 1].index) ordered = false;
    // An unmanaged window with no managed window of ours to stay below
    // belongs above every managed one (the ball above the main window).
    auto managedUpper = [&](size_t i) {
        return std::find_if(layered.begin() + i + 1, layered.end(),
                            [&](const Layered& u) { return !u.overrideRedirect && u.layer > layered[i].layer; });
    };
    for (size_t i = 0; i < layered.size() && ordered; ++i) {
        if (!layered[i].overrideRedirect || managedUpper(i) != layered.end()) continue;
        ordered = std::none_of(order.begin() + layered[i].index + 1, order.end(), [&](Window w) {
            XWindowAttributes wa{};
            return XGetWindowAttributes(dpy, w, &wa) && wa.map_state == IsViewable && !wa.override_redirect;
        });
    }
    // A hint sits on its owner: above it, below whatever is above the owner.
    struct HintPlace {
        Layered hint;
        Window ownerFrame;
    };
    std::vector<HintPlace> hintPlaces;
    for (const Layered& h : hints) {
        QWidget* owner = OwnerTop(h.top, tops);
        const bool ownerShown = owner && owner->isVisible() && !owner->isMinimized();
        if (!ownerShown) {
            if (apply) h.top->hide();
            ordered = false;
            continue;
        }
        const Window ownerFrame = FrameOf(dpy, static_cast<Window>(owner->windowHandle()->winId()), root);
        const int at = indexOf(ownerFrame);
        if (h.index < at ||
            (h.index > at + 1 && std::any_of(order.begin() + at + 1, order.begin() + h.index, [&](Window w) {
                 XWindowAttributes wa{};
                 return XGetWindowAttributes(dpy, w, &wa) && wa.map_state == IsViewable;
             })))
            ordered = false;
        hintPlaces.push_back({h, ownerFrame});
    }
    if (ordered || !apply) return ordered;

    // Prompts rise above our managed always-on-top windows only while one is
    // shown. Unmanaged windows (the ball) are placed by us below.
    bool anyAbove = std::any_of(layered.begin(), layered.end(), [](const Layered& l) {
        return l.layer >= SHostWnd::kLayerBall && l.layer < SHostWnd::kLayerPrompt && !l.overrideRedirect;
    });
    // Only the managed windows from the first one out of order up are raised:
    // a raise where the order holds would lift a window over what our kit
    // does not know of (its tool tips) again and again.
    size_t firstOut = layered.size();
    for (size_t i = 1; i < layered.size() && firstOut == layered.size(); ++i)
        if (layered[i].index < layered[i - 1].index) firstOut = i;
    for (size_t i = 0; i < layered.size(); ++i) {
        const Layered& l = layered[i];
        if (l.overrideRedirect) continue;
        if (l.layer == SHostWnd::kLayerPrompt && bool(l.top->windowFlags() & Qt::WindowStaysOnTopHint) != anyAbove)
            l.host->SetStaysOnTop(anyAbove);
        if (i >= firstOut) XRaiseWindow(dpy, l.xid);
    }
    // A window manager keeps the windows it manages below the unmanaged ones,
    // so an unmanaged window goes right below the lowest managed window of a
    // higher layer, or on top when there is none. Taken lowest layer first,
    // several below the same window keep their order.
    for (size_t i = 0; i < layered.size(); ++i) {
        const Layered& l = layered[i];
        if (!l.overrideRedirect) continue;
        auto upper = managedUpper(i);
        if (upper == layered.end()) {
            XRaiseWindow(dpy, l.xid);
            continue;
        }
        XWindowChanges ch{};
        ch.sibling = upper->frame;
        ch.stack_mode = Below;
        XConfigureWindow(dpy, l.xid, CWSibling | CWStackMode, &ch);
    }
    for (const HintPlace& p : hintPlaces) {
        XWindowChanges ch{};
        ch.sibling = p.ownerFrame;
        ch.stack_mode = Above;
        XConfigureWindow(dpy, p.hint.xid, CWSibling | CWStackMode, &ch);
    }
    XFlush(dpy);
    return false;
}

}  // namespace

void SApplication::ScheduleRestack() {
    static bool pending = false;
    static int tries = 0;
    tries = 0;
    if (pending || !m_eventFilter) return;
    pending = true;
    // Checked again while the window manager catches up with the raises; it
    // stops as soon as the server shows the order, or after a few tries.
    struct Runner {
        static void Run(SApplication* app) {
            auto* dpy = static_cast<Display*>(app->GetX11Display());
            if (!dpy || RestackPass(dpy, true) || ++tries > 60) {
                pending = false;
                return;
            }
            QTimer::singleShot(50, app->m_eventFilter, [app] { Run(app); });
        }
    };
    QTimer::singleShot(0, m_eventFilter, [this] { Runner::Run(this); });
}

void ActivateForInput(QWidget* top) {
    if (!top || !(top = top->window())) return;
    auto* app = SApplication::getSingletonPtr();
    auto* dpy = app ? static_cast<Display*>(app->GetX11Display()) : nullptr;
    if (!dpy) {
        top->activateWindow();
        return;
    }
    // One request at a time per window, and the newest request wins: a
    // window handed back must not take the focus from a prompt shown since.
    static const char* const kName = "ombriloActivateForInput";
    static QPointer<QWidget> newest;
    newest = top;
    delete top->findChild<QTimer*>(kName, Qt::FindDirectChildrenOnly);
    auto* timer = new QTimer(top);
    timer->setObjectName(kName);
    timer->setInterval(50);
    QPointer<QWidget> guard(top);
    // The window may still be on its way to the screen (the window manager
    // maps it, a window manager may refuse while it has not managed it yet):
    // asked again every 250 ms, for at most 3 s.
    QObject::connect(timer, &QTimer::timeout, top, [dpy, guard, timer, tick = 0, asked = -10]() mutable {
        QWidget* w = guard.data();
        if (!w || !w->isVisible() || ++tick > 60 || (newest && newest != w)) {
            timer->deleteLater();
            return;
        }
        // The platform window's own id: a widget whose flags changed after
        // it was first made can still answer winId() with its old window.
        QWindow* handle = w->windowHandle();
        const Window id = handle ? static_cast<Window>(handle->winId()) : 0;
        if (!id) return;
        if (!ShownOnScreen(dpy, id)) return;
        if (FocusInside(dpy, id)) {
            if (QApplication::activeWindow() != w) w->activateWindow();
            // A window manager raises the window it gives the focus to, maybe
            // over a hint of ours or an always-on-top window: order them again.
            if (auto* app = SApplication::getSingletonPtr()) app->ScheduleRestack();
            timer->deleteLater();
            return;
        }
        if (tick - asked < 5) return;
        asked = tick;
        AskForFocus(dpy, id, w->windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
    });
    timer->start();
}

}  // namespace SOUI
