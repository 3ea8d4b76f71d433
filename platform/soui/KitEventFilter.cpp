#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <algorithm>

#include "platform/soui/HostWidget.h"
#include "platform/soui/SApp.h"
#include "platform/soui/SHostWnd.h"

namespace SOUI {

namespace {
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
        // From the event's own position where both share a window: Qt learns
        // late where the window manager put a newly mapped window, so mapping
        // the global position can land on another element (or the resize edge).
        QPoint cp =
            w->window() == hw->window() ? w->mapTo(hw, se->position().toPoint()) : hw->mapFromGlobal(gp.toPoint());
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
        // Tab moves the keyboard before any control sees the key.
        if ((ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) &&
            !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            SWindow::ShowKeyboardCuesIn(w->window());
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

}  // namespace SOUI
