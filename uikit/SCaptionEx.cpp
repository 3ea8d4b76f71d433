#include "uikit/SCaptionEx.h"

#include <QMouseEvent>

namespace SOUI {

void SCaptionEx::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        m_lastCursor = CPoint(int(e->globalPosition().x()), int(e->globalPosition().y()));
    SCaption::mousePressEvent(e);
}
void SCaptionEx::mouseMoveEvent(QMouseEvent* e) {
    if (m_dragging) m_lastCursor = CPoint(int(e->globalPosition().x()), int(e->globalPosition().y()));
    SCaption::mouseMoveEvent(e);
}
void SCaptionEx::mouseReleaseEvent(QMouseEvent* e) { SCaption::mouseReleaseEvent(e); }
void SCaptionEx::mouseDoubleClickEvent(QMouseEvent* e) { SCaption::mouseDoubleClickEvent(e); }

}  // namespace SOUI
