#pragma once
#include "platform/soui/soui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QMouseEvent>
#include <QWidget>

#include <functional>

namespace kittest {

// Runs the event loop until pred holds or ms pass.
inline bool WaitFor(const std::function<bool()>& pred, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QPointF gp = w->mapToGlobal(QPointF(local));
    QMouseEvent e(type, QPointF(local), gp, button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

inline void Click(QWidget* w, QPoint local = QPoint(3, 3)) {
    SendMouse(w, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
}

inline SOUI::CRect Rect(SOUI::SWindow* w) { return w ? w->GetWindowRect() : SOUI::CRect(-1, -1, -1, -1); }

}  // namespace kittest

namespace SOUI {
// Beside CRect, so that gtest finds it by argument-dependent lookup wherever
// gtest itself was included.
inline std::ostream& operator<<(std::ostream& os, const CRect& r) {
    return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
}  // namespace SOUI
