#include "platform/soui/HostWidget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>

#include "platform/soui/SApp.h"
#include "platform/soui/SHostWnd.h"

namespace SOUI {

HostWidget::HostWidget(SHostWnd* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setMouseTracking(true);
    setProperty("soui_host", QVariant::fromValue<void*>(host));
}

HostWidget::~HostWidget() {
    // Deleted with a parent widget while the window lives: the window dies
    // with it. Children widgets (the elements) still exist here.
    if (m_host) m_host->DestroyHost(true);
}

void HostWidget::resizeEvent(QResizeEvent*) {
    if (!m_host) return;
    m_host->UpdateLayout();
    WPARAM state = isMaximized() ? SIZE_MAXIMIZED : isMinimized() ? SIZE_MINIMIZED : SIZE_RESTORED;
    m_host->DispatchMsg(WM_SIZE, state, MAKELPARAM(width(), height()));
}

void HostWidget::moveEvent(QMoveEvent*) {
    if (m_host) m_host->DispatchMsg(WM_MOVE, 0, MAKELPARAM(x(), y()));
}

void HostWidget::showEvent(QShowEvent*) {
    if (isWindow()) {
        // Shown (again): our own windows go back into their order.
        if (auto* app = SApplication::getSingletonPtr()) app->ScheduleRestack();
        // Qt may miss where the window manager placed a new window; checked
        // while the placement settles. Under a compositor the first paint can
        // land before the window's off-screen picture exists and be lost
        // (the paint toolbar stayed blank): painted again as it settles.
        for (int ms : {200, 700, 1500, 3000})
            QTimer::singleShot(ms, this, [this, ms] {
                if (auto* app = SApplication::getSingletonPtr()) app->SyncWindowPosition(this);
                if (ms <= 700 && isVisible()) update();
            });
    }
    if (m_host) m_host->DispatchMsg(WM_SHOWWINDOW, 1, 0);
}

void HostWidget::hideEvent(QHideEvent*) {
    // What stayed below this window goes back to its own place.
    if (isWindow())
        if (auto* app = SApplication::getSingletonPtr()) app->ScheduleRestack();
    if (m_host) m_host->DispatchMsg(WM_SHOWWINDOW, 0, 0);
}

void HostWidget::changeEvent(QEvent* e) {
    if (m_host && e->type() == QEvent::WindowStateChange && isMinimized())
        m_host->DispatchMsg(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(width(), height()));
    QWidget::changeEvent(e);
}

void HostWidget::closeEvent(QCloseEvent* e) {
    // A close request from the window manager is the system menu's close.
    if (m_host && !m_destroying) {
        e->ignore();
        m_host->DispatchMsg(WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    e->accept();
}

void HostWidget::timerEvent(QTimerEvent* e) {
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

void HostWidget::keyPressEvent(QKeyEvent* e) {
    // What the focused element left climbs to its window: the dialog keys.
    if (m_host && isWindow() && HandleDialogKey(m_host, e->key(), int(e->modifiers()))) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

HostWidget* HostOf(QWidget* w) {
    for (; w; w = w->parentWidget()) {
        if (auto* h = dynamic_cast<HostWidget*>(w)) return h;
        // A window of its own over a host (a picker): its keys and clicks
        // are not the host's.
        if (w->isWindow()) return nullptr;
    }
    return nullptr;
}

}  // namespace SOUI
