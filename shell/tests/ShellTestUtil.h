#pragma once
#include "platform/soui/soui.h"

#include <QApplication>
#include <QMouseEvent>
#include <pugixml.hpp>

namespace shelltest {

// A host built from an inline layout.
template <class Host>
SOUI::HWND CreateFromXml(Host& host, const char* xml, SOUI::DWORD style = 0) {
    pugi::xml_document doc;
    if (!doc.load_string(xml)) return 0;
    pugi::xml_node root = doc.child("SOUI");
    return host.CreateEx(0, style, 0, 0, 0, 0, 0, &root);
}

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(local), w->mapToGlobal(QPointF(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace shelltest
