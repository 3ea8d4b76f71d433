#pragma once
// The program's caption element.
#include "platform/soui/soui.h"

class QMouseEvent;

namespace SOUI {

// The kit caption under the program's own class name. In caption mode (the
// only one used) it notes the drag and leaves the mouse to the kit caption:
// dragging moves the host, a double click maximises or restores it.
class SCaptionEx : public SCaption {
    SOUI_CLASS_NAME(SCaptionEx, SCaption, L"captionex")
public:
    enum : int { kModeCaption = 1 };
    int GetMode() const { return m_mode; }
    bool IsDragging() const { return m_dragging; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

    int m_mode = kModeCaption;
    CPoint m_lastCursor;
};

}  // namespace SOUI
