#include "platform/soui/SWindowShape.h"

#include <QWidget>

namespace SOUI {

void SetWindowShape(QWidget* w, QRegion shape) {
    if (!w) return;
    // One pixel outside the window: a mask, yet nothing of it on screen.
    if (shape.isEmpty()) shape = QRegion(-1, -1, 1, 1);
    // Setting the same mask again still costs a round trip to the X server.
    if (shape != w->mask()) w->setMask(shape);
}

void ClearWindowShape(QWidget* w) {
    if (w && !w->mask().isEmpty()) w->clearMask();
}

}  // namespace SOUI
