#include "platform/soui/SHostWnd.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SSkin.h"

#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <pugixml.hpp>

namespace SOUI {

// The widget behind a host handle: turns Qt events into kit messages.
class HostWidget : public QWidget {
public:
    HostWidget(SHostWnd* host, QWidget* parent) : QWidget(parent), m_host(host) {
        setMouseTracking(true);
        setProperty("soui_host", QVariant::fromValue<void*>(host));
    }
    ~HostWidget() override {
        // Deleted with a parent widget while the window lives: the window dies
        // with it. Children widgets (the elements) still exist here.
        if (m_host) m_host->DestroyHost(true);
    }
    SHostWnd* m_host;  // null once the window is destroyed
    bool m_destroying = false;

protected:
    void resizeEvent(QResizeEvent*) override {
        if (!m_host) return;
        m_host->UpdateLayout();
        WPARAM state = isMaximized() ? SIZE_MAXIMIZED : isMinimized() ? SIZE_MINIMIZED : SIZE_RESTORED;
        m_host->DispatchMsg(WM_SIZE, state, MAKELPARAM(width(), height()));
    }
    void moveEvent(QMoveEvent*) override {
        if (m_host) m_host->DispatchMsg(WM_MOVE, 0, MAKELPARAM(x(), y()));
    }
    void showEvent(QShowEvent*) override {
        if (m_host) m_host->DispatchMsg(WM_SHOWWINDOW, 1, 0);
    }
    void hideEvent(QHideEvent*) override {
        if (m_host) m_host->DispatchMsg(WM_SHOWWINDOW, 0, 0);
    }
    void changeEvent(QEvent* e) override {
        if (m_host && e->type() == QEvent::WindowStateChange && isMinimized())
            m_host->DispatchMsg(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(width(), height()));
        QWidget::changeEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        // A close request from the window manager is the system menu's close.
        if (m_host && !m_destroying) {
            e->ignore();
            m_host->DispatchMsg(WM_SYSCOMMAND, SC_CLOSE, 0);
            return;
        }
        e->accept();
    }
    void timerEvent(QTimerEvent* e) override {
        if (!m_host) return;
        if (e->timerId() == m_host->m_timelineTimer) {
            auto list = m_host->m_timeline;
            for (auto* h : list) h->OnNextFrame();
            return;
        }
        for (auto& [kid, qid] : m_host->m_timers)
            if (qid == e->timerId()) {
                m_host->DispatchMsg(WM_TIMER, kid, 0);
                return;
            }
    }
};

namespace {
HostWidget* HostOf(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* h = dynamic_cast<HostWidget*>(w)) return h;
    return nullptr;
}

WPARAM KeyFlags(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
    WPARAM f = 0;
    if (b & Qt::LeftButton) f |= MK_LBUTTON;
    if (b & Qt::RightButton) f |= MK_RBUTTON;
    if (b & Qt::MiddleButton) f |= MK_MBUTTON;
    if (m & Qt::ShiftModifier) f |= MK_SHIFT;
    if (m & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

UINT MouseMsg(QEvent::Type t, Qt::MouseButton b) {
    int base = b == Qt::LeftButton ? 0 : b == Qt::RightButton ? 3 : b == Qt::MiddleButton ? 6 : -1;
    if (t == QEvent::MouseMove) return WM_MOUSEMOVE;
    if (base < 0) return 0;
    if (t == QEvent::MouseButtonPress) return WM_LBUTTONDOWN + base;
    if (t == QEvent::MouseButtonRelease) return WM_LBUTTONUP + base;
    if (t == QEvent::MouseButtonDblClick) return WM_LBUTTONDBLCLK + base;
    return 0;
}
}  // namespace

// One application-wide filter: mouse events inside a host go to the message
// filters, then to the host's message map; a map that handles one keeps it
// from the element. It also runs the resize border of resizable hosts.
class KitEventFilter : public QObject {
public:
    explicit KitEventFilter(SApplication* app) : m_app(app) {}

    bool eventFilter(QObject* obj, QEvent* ev) override {
        auto t = ev->type();
        if (t == QEvent::KeyPress) return FilterKey(obj, static_cast<QKeyEvent*>(ev));
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseButtonDblClick &&
            t != QEvent::MouseMove && t != QEvent::Wheel)
            return false;
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w) return false;
        HostWidget* hw = HostOf(w);
        if (!hw || !hw->m_host) return false;
        auto* se = static_cast<QSinglePointEvent*>(ev);
        QPointF gp = se->globalPosition();
        if (IsPropagation(ev, w)) return false;

        SHostWnd* host = hw->m_host;
        QPoint cp = hw->mapFromGlobal(gp.toPoint());
        if (t != QEvent::Wheel && HandleResize(host, hw, static_cast<QMouseEvent*>(ev), cp)) return true;

        MSG msg;
        msg.hwnd = host->m_hWnd;
        msg.pt = POINT{int(gp.x()), int(gp.y())};
        if (t == QEvent::Wheel) {
            auto* we = static_cast<QWheelEvent*>(ev);
            msg.message = WM_MOUSEWHEEL;
            msg.wParam = MAKEWPARAM(int(KeyFlags(we->buttons(), we->modifiers())), we->angleDelta().y());
            msg.lParam = MAKELPARAM(int(gp.x()), int(gp.y()));
        } else {
            auto* me = static_cast<QMouseEvent*>(ev);
            msg.message = MouseMsg(t, me->button());
            if (!msg.message) return false;
            msg.wParam = KeyFlags(me->buttons(), me->modifiers());
            msg.lParam = MAKELPARAM(cp.x(), cp.y());
        }
        if (m_app->RunMessageFilters(&msg)) return true;
        if (IToolTip* tip = host->GetToolTip()) {
            if (tip->FilterMessage(&msg)) return true;
            tip->RelayMouseMessage(&msg);
            if (t == QEvent::MouseMove) {
                QWidget* under = hw->childAt(cp);
                SWindow* el = nullptr;
                for (QWidget* u = under; u && u != hw && !el; u = u->parentWidget()) el = dynamic_cast<SWindow*>(u);
                host->UpdateTipElement(el);
            }
        }
        QPointer<HostWidget> guard(hw);
        LRESULT r = 0;
        BOOL old = host->m_msgHandled;
        host->m_msgHandled = TRUE;
        BOOL handled = host->ProcessWindowMessage(host->m_hWnd, msg.message, msg.wParam, msg.lParam, r);
        if (guard && guard->m_host == host) host->m_msgHandled = old;
        return handled != FALSE;
    }

private:
    bool FilterKey(QObject* obj, QKeyEvent* ke) {
        auto* w = qobject_cast<QWidget*>(obj);
        HostWidget* hw = w ? HostOf(w) : nullptr;
        if (!hw || !hw->m_host || IsPropagation(ke, w)) return false;
        SAccelerator acc;
        acc.key = ke->key();
        acc.modifiers = int(ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        if (acc.key == Qt::Key_Enter) acc.key = Qt::Key_Return;
        return hw->m_host->ProcessAccelerator(acc);
    }

    // An ignored event climbs to the parents as the same object: offer it
    // once. A new event may reuse the address, but not on the parent of the
    // last receiver.
    bool IsPropagation(QEvent* ev, QWidget* w) {
        bool again = ev == m_lastEvent && m_lastWidget && m_lastWidget->parentWidget() == w;
        m_lastEvent = ev;
        m_lastWidget = w;
        return again;
    }

    // Frameless resizable hosts take their border from the kit.
    bool HandleResize(SHostWnd* host, HostWidget* hw, QMouseEvent* me, const QPoint& cp) {
        if (m_resizing) {
            if (me->type() == QEvent::MouseMove) {
                ResizeTo(me->globalPosition().toPoint());
                return true;
            }
            if (me->type() == QEvent::MouseButtonRelease) {
                m_resizing = nullptr;
                return true;
            }
            return true;
        }
        if (!host->IsResizable() || hw->isMaximized() || hw->parentWidget()) return false;
        int m = host->m_resizeMargin;
        int edge = 0;
        bool l = cp.x() < m, r = cp.x() >= hw->width() - m, tp = cp.y() < m, b = cp.y() >= hw->height() - m;
        if (tp && l)
            edge = WMSZ_TOPLEFT;
        else if (tp && r)
            edge = WMSZ_TOPRIGHT;
        else if (b && l)
            edge = WMSZ_BOTTOMLEFT;
        else if (b && r)
            edge = WMSZ_BOTTOMRIGHT;
        else if (l)
            edge = WMSZ_LEFT;
        else if (r)
            edge = WMSZ_RIGHT;
        else if (tp)
            edge = WMSZ_TOP;
        else if (b)
            edge = WMSZ_BOTTOM;
        if (me->type() == QEvent::MouseMove && !(me->buttons() & Qt::LeftButton)) {
            static const Qt::CursorShape shapes[] = {Qt::ArrowCursor,   Qt::SizeHorCursor,   Qt::SizeHorCursor,
                                                     Qt::SizeVerCursor, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
                                                     Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor};
            if (edge)
                hw->window()->setCursor(shapes[edge]);
            else
                hw->window()->unsetCursor();
            return false;
        }
        if (edge && me->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            m_resizing = hw;
            m_edge = edge;
            m_startPos = me->globalPosition().toPoint();
            m_startGeom = hw->geometry();
            return true;
        }
        return false;
    }

    void ResizeTo(const QPoint& gp) {
        HostWidget* hw = m_resizing;
        if (!hw || !hw->m_host) {
            m_resizing = nullptr;
            return;
        }
        SHostWnd* host = hw->m_host;
        QPoint d = gp - m_startPos;
        QRect g = m_startGeom;
        int left = g.left(), top = g.top(), right = g.left() + g.width(), bottom = g.top() + g.height();
        if (m_edge == WMSZ_LEFT || m_edge == WMSZ_TOPLEFT || m_edge == WMSZ_BOTTOMLEFT) left += d.x();
        if (m_edge == WMSZ_RIGHT || m_edge == WMSZ_TOPRIGHT || m_edge == WMSZ_BOTTOMRIGHT) right += d.x();
        if (m_edge == WMSZ_TOP || m_edge == WMSZ_TOPLEFT || m_edge == WMSZ_TOPRIGHT) top += d.y();
        if (m_edge == WMSZ_BOTTOM || m_edge == WMSZ_BOTTOMLEFT || m_edge == WMSZ_BOTTOMRIGHT) bottom += d.y();
        RECT rc{left, top, right, bottom};
        host->DispatchMsg(WM_SIZING, WPARAM(m_edge), reinterpret_cast<LPARAM>(&rc));
        int w = std::max(rc.right - rc.left, host->m_minSize.cx);
        int h = std::max(rc.bottom - rc.top, host->m_minSize.cy);
        // Keep the edge opposite to the dragged one where the minimum bit.
        if (rc.right - rc.left < w && (m_edge == WMSZ_LEFT || m_edge == WMSZ_TOPLEFT || m_edge == WMSZ_BOTTOMLEFT))
            rc.left = rc.right - w;
        if (rc.bottom - rc.top < h && (m_edge == WMSZ_TOP || m_edge == WMSZ_TOPLEFT || m_edge == WMSZ_TOPRIGHT))
            rc.top = rc.bottom - h;
        hw->setGeometry(rc.left, rc.top, w, h);
    }

    SApplication* m_app;
    QEvent* m_lastEvent = nullptr;
    QPointer<QWidget> m_lastWidget;
    QPointer<HostWidget> m_resizing;
    int m_edge = 0;
    QPoint m_startPos;
    QRect m_startGeom;
};

QObject* CreateKitEventFilter(SApplication* app) { return new KitEventFilter(app); }

SHostWnd::SHostWnd(const SStringW& layout) : m_layoutId(layout) {}

SHostWnd::~SHostWnd() {
    // No messages from a destructor: the derived parts are gone already.
    if (m_hWnd) handles::Unregister(m_hWnd);
    m_hWnd = 0;
    for (auto& [kid, qid] : m_timers)
        if (m_widget) m_widget->killTimer(qid);
    m_timers.clear();
    if (auto* app = SApplication::getSingletonPtr()) {
        app->PopSkinPool(m_skinPool.get());
        app->PopStylePool(m_stylePool.get());
    }
    if (m_widget) {
        m_widget->m_host = nullptr;
        m_widget->setProperty("soui_host", QVariant());
        if (m_root) DestroySubtree(m_root);
        m_widget->hide();
        m_widget->deleteLater();
        m_widget = nullptr;
    }
    delete m_moveStart;
}

HWND SHostWnd::Create(HWND owner, DWORD style, DWORD exStyle, int x, int y, int cx, int cy) {
    return CreateEx(owner, style, exStyle, x, y, cx, cy, nullptr);
}

HWND SHostWnd::CreateEx(HWND owner, DWORD style, DWORD exStyle, int x, int y, int cx, int cy, pugi::xml_node* xml) {
    auto* app = SApplication::getSingletonPtr();
    if (!app || m_hWnd) return 0;
    pugi::xml_document doc;
    pugi::xml_node root;
    if (xml) {
        root = *xml;
    } else if (!m_layoutId.empty()) {
        SStringW type, name;
        SplitResId(m_layoutId, L"LAYOUT", type, name);
        if (!app->LoadXmlDocument(doc, type, name)) return 0;
        root = doc.child("SOUI");
        if (!root) return 0;
    }
    m_style = style;
    m_exStyle = exStyle;
    if (owner == GetDesktopWindow()) owner = 0;
    SHostWnd* ownerHost = dynamic_cast<SHostWnd*>(handles::Lookup(owner));
    QWidget* ownerWidget = ownerHost ? ownerHost->GetHostWidget() : nullptr;
    bool child = (style & WS_CHILD) && ownerWidget;

    m_hWnd = handles::Register(this);
    m_widget = new HostWidget(this, child ? ownerWidget : nullptr);
    InitFromXml(root, cx, cy);

    if (!child) {
        Qt::WindowFlags f = Qt::Window | Qt::FramelessWindowHint;
        if (m_toolWindow || !m_appWnd || (exStyle & WS_EX_TOOLWINDOW)) f = Qt::Tool | Qt::FramelessWindowHint;
        if (exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
        if (exStyle & WS_EX_TRANSPARENT) f |= Qt::WindowTransparentForInput;
        m_widget->setWindowFlags(f);
        if (exStyle & WS_EX_NOACTIVATE) m_widget->setAttribute(Qt::WA_ShowWithoutActivating);
        // Translucency needs a compositor; without one the window stays opaque.
        if (m_translucent && app->HasCompositor()) m_widget->setAttribute(Qt::WA_TranslucentBackground);
        if (m_alpha < 255) m_widget->setWindowOpacity(m_alpha / 255.0);
        m_widget->setWindowTitle(ToQString(m_title));
        m_widget->winId();
        if (ownerWidget && ownerWidget->window()->windowHandle() && m_widget->windowHandle())
            m_widget->windowHandle()->setTransientParent(ownerWidget->window()->windowHandle());
    }
    int w = cx > 0 ? cx : std::max(0, m_width);
    int h = cy > 0 ? cy : std::max(0, m_height);
    m_widget->setGeometry(x, y, w, h);
    if (m_width < 0 || m_height < 0) RefitToContent();
    UpdateLayout();
    ::SOUI::SendMessage(m_hWnd, WM_CREATE, 0, 0);
    if (m_hWnd && (style & WS_VISIBLE)) m_widget->show();
    if (m_hWnd && (style & WS_DISABLED)) m_widget->setEnabled(false);
    return m_hWnd;
}

void SHostWnd::ApplyHostAttributes(const pugi::xml_node& x) {
    auto* app = SApplication::getSingletonPtr();
    auto attr = [&](const char* n) { return Utf82W(x.attribute(n).value()); };
    m_hostName = attr("name");
    m_trCtx = attr("trCtx");
    if (x.attribute("width")) m_width = ParseInt(attr("width"), 0);
    if (x.attribute("height")) m_height = ParseInt(attr("height"), 0);
    if (x.attribute("size")) {
        auto n = ParseIntList(attr("size"));
        if (n.size() == 2) m_width = n[0], m_height = n[1];
    }
    auto ms = ParseIntList(attr("minsize"));
    if (ms.size() == 2) m_minSize = CSize(ms[0], ms[1]);
    m_resizable = x.attribute("resizable") && ParseBool(attr("resizable"));
    if (x.attribute("margin")) m_resizeMargin = std::max(1, ParseRect4(attr("margin")).left);
    m_translucent = x.attribute("translucent") && ParseBool(attr("translucent"));
    if (x.attribute("alpha")) m_alpha = std::clamp(ParseInt(attr("alpha"), 255), 0, 255);
    m_toolWindow = x.attribute("toolWindow") && ParseBool(attr("toolWindow"));
    m_appWnd = !x.attribute("appWnd") || ParseBool(attr("appWnd"));
    SStringW title = app ? app->ResolveValue(attr("title")) : attr("title");
    m_title = app ? app->tr(title, GetTrCtx()) : title;
}

BOOL SHostWnd::InitFromXml(const pugi::xml_node& xmlRoot, int nWidth, int nHeight) {
    auto* app = SApplication::getSingletonPtr();
    if (xmlRoot) {
        ApplyHostAttributes(xmlRoot);
        // Private definitions stay registered until this window is destroyed.
        if (auto skins = xmlRoot.child("skin")) {
            m_skinPool = std::make_shared<SSkinPool>();
            m_skinPool->LoadSkins(skins);
            app->PushSkinPool(m_skinPool);
        }
        auto style = xmlRoot.child("style");
        auto theme = xmlRoot.child("themeStyle");
        if (style || theme) {
            m_stylePool = std::make_shared<SStylePool>();
            if (style) m_stylePool->LoadStyles(style);
            if (theme) m_stylePool->LoadThemeStyle(theme, L"default");
            app->PushStylePool(m_stylePool);
        }
    }
    m_root = new SWindow();
    m_root->setParent(m_widget);
    m_root->show();
    if (xmlRoot) {
        if (auto r = xmlRoot.child("root")) m_root->InitFromXml(r);
    }
    return TRUE;
}

BOOL SHostWnd::DestroyWindow() { return DestroyHost(false); }

BOOL SHostWnd::DestroyHost(bool widgetDying) {
    if (!m_hWnd || !m_widget || m_widget->m_destroying) return FALSE;
    HWND h = m_hWnd;
    HostWidget* widget = m_widget;
    widget->m_destroying = true;
    ::SOUI::SendMessage(h, WM_DESTROY, 0, 0);
    if (m_root) DestroySubtree(m_root);
    // Child windows die with their parent, after it.
    std::vector<QPointer<HostWidget>> kids;
    for (QWidget* w : widget->findChildren<QWidget*>())  // no meta object: cast by hand
        if (auto* k = dynamic_cast<HostWidget*>(w); k && k->m_host) kids.emplace_back(k);
    for (auto& k : kids)
        if (k && k->m_host) k->m_host->DestroyHost(false);
    handles::Unregister(h);
    m_hWnd = 0;
    for (auto& [kid, qid] : m_timers) widget->killTimer(qid);
    m_timers.clear();
    if (m_timelineTimer) widget->killTimer(m_timelineTimer);
    m_timelineTimer = 0;
    m_timeline.clear();
    if (m_toolTip) m_toolTip->ClearTip();
    m_toolTip = nullptr;
    if (auto* app = SApplication::getSingletonPtr()) {
        app->PopSkinPool(m_skinPool.get());
        app->PopStylePool(m_stylePool.get());
        if (app->GetMainWnd() == h) QCoreApplication::quit();
    }
    m_skinPool.reset();
    m_stylePool.reset();
    widget->m_host = nullptr;
    widget->setProperty("soui_host", QVariant());
    if (!widgetDying) {
        widget->hide();
        // Never delete a widget from inside its own event handler.
        widget->deleteLater();
    }
    m_widget = nullptr;
    m_root = nullptr;
    OnFinalMessage(h);
    return TRUE;
}

LRESULT SHostWnd::SendMessage(UINT msg, WPARAM wp, LPARAM lp) { return ::SOUI::SendMessage(m_hWnd, msg, wp, lp); }
BOOL SHostWnd::PostMessage(UINT msg, WPARAM wp, LPARAM lp) { return ::SOUI::PostMessage(m_hWnd, msg, wp, lp); }

LRESULT SHostWnd::DispatchMsg(UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT r = 0;
    BOOL old = m_msgHandled;
    m_msgHandled = TRUE;
    HWND h = m_hWnd;
    std::weak_ptr<int> life = m_life;
    BOOL handled = ProcessWindowMessage(h, msg, wp, lp, r);
    if (life.expired()) return r;  // the handler deleted this object
    m_msgHandled = old;
    if (handled) return r;
    return DefWindowProc(msg, wp, lp);
}

LRESULT SHostWnd::DefWindowProc(UINT msg, WPARAM wp, LPARAM) {
    if (!m_widget) return 0;
    switch (msg) {
        case WM_SYSCOMMAND:
            switch (wp & 0xFFF0) {
                case SC_CLOSE: ::SOUI::SendMessage(m_hWnd, WM_CLOSE, 0, 0); break;
                case SC_MINIMIZE: m_widget->showMinimized(); break;
                case SC_MAXIMIZE: m_widget->showMaximized(); break;
                case SC_RESTORE: m_widget->showNormal(); break;
                case SC_MOVE:
                    if (m_widget->windowHandle()) m_widget->windowHandle()->startSystemMove();
                    break;
            }
            return 0;
        case WM_CLOSE: DestroyWindow(); return 0;
    }
    return 0;
}

SWindow* SHostWnd::FindChildByName(const SStringW& name, int depth) const {
    return m_root ? m_root->FindChildByName(name, depth) : nullptr;
}
SWindow* SHostWnd::FindChildByID(int id, int depth) const {
    return m_root ? m_root->FindChildByID(id, depth) : nullptr;
}

BOOL SHostWnd::SetTimer(uintptr_t id, UINT elapse) {
    if (!m_widget) return FALSE;
    KillTimer(id);
    int qid = m_widget->startTimer(int(elapse), elapse <= 20 ? Qt::PreciseTimer : Qt::CoarseTimer);
    if (!qid) return FALSE;
    m_timers[id] = qid;
    return TRUE;
}

BOOL SHostWnd::KillTimer(uintptr_t id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end()) return FALSE;
    if (m_widget) m_widget->killTimer(it->second);
    m_timers.erase(it);
    return TRUE;
}

void SHostWnd::RequestRelayout() {
    if (!m_widget || m_layoutPending) return;
    m_layoutPending = true;
    QPointer<HostWidget> w(m_widget);
    QTimer::singleShot(0, m_widget, [this, w] {
        if (w && w->m_host == this && m_layoutPending) UpdateLayout();
    });
}

void SHostWnd::UpdateLayout() {
    m_layoutPending = false;
    if (!m_widget || !m_root || m_inLayout) return;
    m_inLayout = true;
    if (m_width < 0 || m_height < 0) RefitToContent();
    m_root->Move(CRect(0, 0, m_widget->width(), m_widget->height()));
    m_inLayout = false;
}

void SHostWnd::RefitToContent() {
    if (!m_root || !m_widget) return;
    int w = m_widget->width(), h = m_widget->height();
    CSize d = m_root->GetDesiredSize(m_width < 0 ? -1 : w, m_height < 0 ? -1 : h);
    if (m_width < 0) w = d.cx;
    if (m_height < 0) h = d.cy;
    if (w != m_widget->width() || h != m_widget->height()) m_widget->resize(w, h);
}

BOOL SHostWnd::ShowWindow(int cmd) {
    if (!m_widget) return FALSE;
    bool was = m_widget->isVisible();
    switch (cmd) {
        case SW_HIDE: m_widget->hide(); break;
        case SW_SHOWNOACTIVATE:
        case SW_SHOWNA:
            m_widget->setAttribute(Qt::WA_ShowWithoutActivating);
            m_widget->show();
            break;
        case SW_SHOWMAXIMIZED: m_widget->showMaximized(); break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED: m_widget->showMinimized(); break;
        case SW_RESTORE:
        case SW_SHOWNORMAL: m_widget->showNormal(); break;
        default: m_widget->show(); break;
    }
    return was ? TRUE : FALSE;
}

BOOL SHostWnd::IsWindowVisible() const { return m_widget && m_widget->isVisible(); }
BOOL SHostWnd::IsIconic() const { return m_widget && m_widget->isMinimized(); }
BOOL SHostWnd::IsZoomed() const { return m_widget && m_widget->isMaximized(); }

BOOL SHostWnd::MoveWindow(int x, int y, int w, int h, BOOL) {
    if (!m_widget) return FALSE;
    m_widget->setGeometry(x, y, std::max(0, w), std::max(0, h));
    // A hidden widget gets its resize event only when shown.
    UpdateLayout();
    return TRUE;
}

BOOL SHostWnd::SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) {
    if (!m_widget) return FALSE;
    if (!(flags & SWP_NOZORDER) && !m_widget->parentWidget() && (after == HWND_TOPMOST || after == HWND_NOTOPMOST)) {
        bool top = after == HWND_TOPMOST;
        if (bool(m_widget->windowFlags() & Qt::WindowStaysOnTopHint) != top) {
            bool vis = m_widget->isVisible();
            m_widget->setWindowFlag(Qt::WindowStaysOnTopHint, top);  // re-shows
            if (vis) m_widget->show();
        }
        if (top)
            m_exStyle |= WS_EX_TOPMOST;
        else
            m_exStyle &= ~WS_EX_TOPMOST;
    }
    QRect g = m_widget->geometry();
    if (!(flags & SWP_NOMOVE)) g.moveTo(x, y);
    if (!(flags & SWP_NOSIZE)) g.setSize(QSize(std::max(0, cx), std::max(0, cy)));
    if (g != m_widget->geometry()) {
        m_widget->setGeometry(g);
        UpdateLayout();
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow((flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) m_widget->hide();
    if (!(flags & SWP_NOZORDER) && after == HWND_TOP) m_widget->raise();
    return TRUE;
}

CRect SHostWnd::GetWindowRect() const {
    if (!m_widget) return CRect();
    // From the top-level's own geometry: its native window may lag behind
    // (hidden, or the window manager has not confirmed a move yet).
    QWidget* top = m_widget->window();
    QPoint p = top->geometry().topLeft() + (top == m_widget ? QPoint() : m_widget->mapTo(top, QPoint(0, 0)));
    return CRect(p.x(), p.y(), p.x() + m_widget->width(), p.y() + m_widget->height());
}

CRect SHostWnd::GetClientRect() const {
    return m_widget ? CRect(0, 0, m_widget->width(), m_widget->height()) : CRect();
}

void SHostWnd::ClientToScreen(POINT* pt) const {
    if (!m_widget || !pt) return;
    QPoint p = m_widget->mapToGlobal(QPoint(pt->x, pt->y));
    pt->x = p.x(), pt->y = p.y();
}

void SHostWnd::ScreenToClient(POINT* pt) const {
    if (!m_widget || !pt) return;
    QPoint p = m_widget->mapFromGlobal(QPoint(pt->x, pt->y));
    pt->x = p.x(), pt->y = p.y();
}

void SHostWnd::CenterWindow(HWND parent) {
    if (!m_widget || m_widget->parentWidget()) return;
    QRect area;
    auto* ph = dynamic_cast<SHostWnd*>(handles::Lookup(parent));
    if (ph && ph->m_widget && ph->m_widget->isVisible())
        area = ph->m_widget->frameGeometry();
    else if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    if (area.isEmpty()) return;
    m_widget->move(area.center() - QPoint(m_widget->width() / 2, m_widget->height() / 2));
}

void SHostWnd::SetWindowText(const SStringW& text) {
    m_title = text;
    if (m_widget) m_widget->setWindowTitle(ToQString(text));
}
SStringW SHostWnd::GetWindowText() const { return m_title; }

BOOL SHostWnd::EnableWindow(BOOL enable) {
    if (!m_widget) return FALSE;
    bool was = !m_widget->isEnabled();
    m_widget->setEnabled(enable != FALSE);
    return was ? TRUE : FALSE;
}
BOOL SHostWnd::IsWindowEnabled() const { return m_widget && m_widget->isEnabled(); }

void SHostWnd::SetForegroundWindow() {
    if (!m_widget) return;
    m_widget->raise();
    m_widget->activateWindow();
}

DWORD SHostWnd::GetStyle() const {
    DWORD s = m_style;
    if (m_widget && m_widget->isMaximized()) s |= WS_MAXIMIZE;
    if (m_widget && m_widget->isVisible()) s |= WS_VISIBLE;
    if (m_resizable) s |= WS_THICKFRAME | WS_MAXIMIZEBOX;
    return s;
}

DWORD SHostWnd::GetExStyle() const {
    DWORD s = m_exStyle;
    if (m_translucent) s |= WS_EX_LAYERED;
    return s;
}

void SHostWnd::ModifyExStyle(DWORD remove, DWORD add) {
    DWORD nw = (m_exStyle & ~remove) | add;
    if (m_widget && !m_widget->parentWidget() && ((nw ^ m_exStyle) & WS_EX_TRANSPARENT)) {
        bool vis = m_widget->isVisible();
        m_widget->setWindowFlag(Qt::WindowTransparentForInput, (nw & WS_EX_TRANSPARENT) != 0);
        if (vis) m_widget->show();
    }
    bool topChanged = ((nw ^ m_exStyle) & WS_EX_TOPMOST) != 0;
    m_exStyle = nw;
    if (topChanged)
        SetWindowPos((nw & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void SHostWnd::SetWindowAlpha(BYTE alpha) {
    m_alpha = alpha;
    if (m_widget) m_widget->setWindowOpacity(alpha / 255.0);
}

void SHostWnd::AnimateHostWindow(DWORD ms, DWORD) {
    if (!m_widget) return;
    auto* app = SApplication::getSingletonPtr();
    if (!app || !app->HasCompositor() || ms == 0) {
        m_widget->show();
        return;
    }
    m_widget->setWindowOpacity(0);
    m_widget->show();
    auto* anim = new QPropertyAnimation(m_widget, "windowOpacity", m_widget);
    anim->setDuration(int(ms));
    anim->setStartValue(0.0);
    anim->setEndValue(m_alpha / 255.0);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void SHostWnd::BeginCaptionMove(const QPoint& gp) {
    if (!m_widget || m_widget->parentWidget() || m_widget->isMaximized()) return;
    if (!m_moveStart) m_moveStart = new QPoint();
    *m_moveStart = gp;
    m_moveStartRect = GetWindowRect();
    m_moving = true;
}

void SHostWnd::CaptionMoveTo(const QPoint& gp) {
    if (!m_moving || !m_widget) return;
    QPoint d = gp - *m_moveStart;
    RECT rc = m_moveStartRect;
    rc.left += d.x(), rc.right += d.x(), rc.top += d.y(), rc.bottom += d.y();
    // The host may change the proposed rectangle (clamping, moving a crop).
    DispatchMsg(WM_MOVING, 0, reinterpret_cast<LPARAM>(&rc));
    if (m_widget) m_widget->move(rc.left, rc.top);
}

void SHostWnd::EndCaptionMove() { m_moving = false; }

void SHostWnd::SetToolTip(IToolTip* tip) {
    if (m_toolTip && m_toolTip != tip) m_toolTip->ClearTip();
    m_toolTip = tip;
    m_tipSwnd = 0;
}

void SHostWnd::UpdateTipElement(SWindow* under) {
    // The nearest element with a tip, up from the one under the mouse.
    SWindow* el = under;
    while (el && el->GetToolTipText().empty()) el = el->GetParent();
    SWND id = el ? el->GetSwnd() : 0;
    if (id == m_tipSwnd || !m_toolTip) return;
    m_tipSwnd = id;
    if (el)
        m_toolTip->SetTip(TIPID{id, 0}, el->GetWindowRect(), el->GetToolTipText(), GetScale());
    else
        m_toolTip->ClearTip();
}

void SHostWnd::OnElementTipChanged(SWindow* w) {
    if (!m_toolTip || !w || w->GetSwnd() != m_tipSwnd) return;
    if (w->GetToolTipText().empty()) {
        m_tipSwnd = 0;
        m_toolTip->ClearTip();
    } else {
        m_toolTip->SetTip(TIPID{w->GetSwnd(), 0}, w->GetWindowRect(), w->GetToolTipText(), GetScale());
    }
}

void SHostWnd::RegisterTimelineHandler(ITimelineHandler* h) {
    if (!h || std::find(m_timeline.begin(), m_timeline.end(), h) != m_timeline.end()) return;
    m_timeline.push_back(h);
    if (!m_timelineTimer && m_widget) m_timelineTimer = m_widget->startTimer(10, Qt::PreciseTimer);
}

void SHostWnd::UnregisterTimelineHandler(ITimelineHandler* h) {
    m_timeline.erase(std::remove(m_timeline.begin(), m_timeline.end(), h), m_timeline.end());
    if (m_timeline.empty() && m_timelineTimer) {
        if (m_widget) m_widget->killTimer(m_timelineTimer);
        m_timelineTimer = 0;
    }
}

SAccelerator SAccelerator::Parse(const SStringW& text) {
    SAccelerator a;
    for (auto& part0 : SplitList(text, L'+')) {
        SStringW part = part0;
        part.MakeLower();
        if (part.empty()) continue;
        if (part == L"ctrl")
            a.modifiers |= Qt::ControlModifier;
        else if (part == L"alt")
            a.modifiers |= Qt::AltModifier;
        else if (part == L"shift")
            a.modifiers |= Qt::ShiftModifier;
        else if (part == L"esc" || part == L"escape")
            a.key = Qt::Key_Escape;
        else if (part == L"enter" || part == L"return")
            a.key = Qt::Key_Return;
        else if (part == L"space")
            a.key = Qt::Key_Space;
        else if (part == L"tab")
            a.key = Qt::Key_Tab;
        else if (part == L"del" || part == L"delete")
            a.key = Qt::Key_Delete;
        else {
            QKeySequence seq(ToQString(part).toUpper());
            a.key = seq.isEmpty() ? 0 : int(seq[0].key());
        }
    }
    if (!a.key) a = SAccelerator();
    return a;
}

void SHostWnd::RegisterAccelerator(const SAccelerator& acc, IAcceleratorTarget* target) {
    if (!acc.IsValid() || !target) return;
    for (auto& e : m_accels)
        if (e.first == acc && e.second == target) return;
    m_accels.emplace_back(acc, target);
}

void SHostWnd::UnregisterAccelerator(const SAccelerator& acc, IAcceleratorTarget* target) {
    for (auto it = m_accels.begin(); it != m_accels.end(); ++it)
        if (it->first == acc && it->second == target) {
            m_accels.erase(it);
            return;
        }
}

bool SHostWnd::ProcessAccelerator(const SAccelerator& acc) {
    auto list = m_accels;  // a target may close the window
    for (auto& [a, t] : list)
        if (a == acc && t->OnAcceleratorPressed(acc)) return true;
    return false;
}

QWidget* SHostWnd::GetHostWidget() const { return m_widget; }

uintptr_t SHostWnd::GetNativeWindowId() const { return m_widget ? uintptr_t(m_widget->winId()) : 0; }

BOOL SHostWnd::HandleEvent(EventArgs* e) {
    if (OnEvent(e)) return TRUE;
    return OnDefaultEvent(e);
}

SHostDialog::~SHostDialog() {
    if (m_loop) m_loop->exit(m_result);
}

int SHostDialog::DoModal(HWND owner) {
    if (owner == GetDesktopWindow()) owner = 0;
    m_ended = false;
    m_result = 0;
    if (!m_hWnd && !Create(owner, 0, 0, 0, 0, 0, 0)) return -1;
    ::SOUI::SendMessage(m_hWnd, WM_INITDIALOG, 0, 0);
    auto* oh = dynamic_cast<SHostWnd*>(handles::Lookup(owner));
    QPointer<QWidget> ow = oh && oh->GetHostWidget() ? oh->GetHostWidget()->window() : nullptr;
    int r = m_result;
    if (!m_ended && m_hWnd) {
        CenterWindow(owner);
        ShowWindow(SW_SHOW);
        bool ownerWasEnabled = ow && ow->isEnabled();
        if (ow) ow->setEnabled(false);
        QEventLoop loop;
        m_loop = &loop;
        r = loop.exec();
        m_loop = nullptr;
        if (ow) {
            ow->setEnabled(ownerWasEnabled);
            ow->activateWindow();
            ow->raise();
        }
    }
    DestroyWindow();
    return r;
}

void SHostDialog::EndDialog(int code) {
    m_result = code;
    m_ended = true;
    if (m_loop)
        m_loop->exit(code);
    else
        ShowWindow(SW_HIDE);
}

LRESULT SHostDialog::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    // Closing a dialog means "closed" (8), whatever the caller waits for.
    if (msg == WM_CLOSE) {
        EndDialog(IDCLOSE);
        return 0;
    }
    if (msg == WM_DESTROY && m_loop) m_loop->exit(m_result);
    return SHostWnd::DefWindowProc(msg, wp, lp);
}

BOOL SHostDialog::OnDefaultEvent(EventArgs* e) {
    if (e->GetID() == EVT_CMD && (e->idFrom == IDOK || e->idFrom == IDCANCEL)) {
        EndDialog(e->idFrom);
        return TRUE;
    }
    return FALSE;
}

}  // namespace SOUI
