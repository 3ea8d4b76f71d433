#pragma once
#include "platform/soui/soui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <pugixml.hpp>

#include <functional>
#include <ostream>

namespace uikittest {

// A host built from an inline layout.
template <class Host>
SOUI::HWND CreateFromXml(Host& host, const char* xml, SOUI::DWORD style = 0, SOUI::HWND owner = 0) {
    pugi::xml_document doc;
    if (!doc.load_string(xml)) return 0;
    pugi::xml_node root = doc.child("SOUI");
    return host.CreateEx(owner, style, 0, 0, 0, 0, 0, &root);
}

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(local), w->mapToGlobal(QPointF(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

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

}  // namespace uikittest

inline std::ostream& operator<<(std::ostream& os, const SOUI::CRect& r) {
    return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
