#pragma once
// Windows that must show only part of themselves where no compositor draws
// their see-through parts.
#include <QRegion>

class QWidget;

namespace SOUI {

// Shows only `shape` (in w's own coordinates) of the top-level window w; the
// rest is neither drawn nor clicked. An empty shape shows nothing at all,
// where Qt would take an empty mask for none, the whole window.
void SetWindowShape(QWidget* w, QRegion shape);

// Shows the whole window again.
void ClearWindowShape(QWidget* w);

}  // namespace SOUI
