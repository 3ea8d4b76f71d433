#include "uikit/SCtrlHotkeyEx.h"

#include <QMouseEvent>

namespace SOUI {

SCtrlHotkeyEx::SCtrlHotkeyEx() = default;

void SCtrlHotkeyEx::Report(int state) {
    SEvtHkStateChanged e(this);
    e.nState = state;
    FireEvent(e);
}

void SCtrlHotkeyEx::focusInEvent(QFocusEvent* e) {
    m_focused = 1;
    SHotKeyCtrl::focusInEvent(e);
    SetCheck(TRUE);
    Report(1);
}

void SCtrlHotkeyEx::focusOutEvent(QFocusEvent* e) {
    m_focused = 0;
    SHotKeyCtrl::focusOutEvent(e);
    // A grab without the focus would keep every click of the desktop.
    if (m_grabbing) releaseMouse(), m_grabbing = false;
    SetCheck(FALSE);
    Report(0);
}

void SCtrlHotkeyEx::mouseReleaseEvent(QMouseEvent* e) {
    bool inside = rect().contains(e->position().toPoint());
    SHotKeyCtrl::mouseReleaseEvent(e);
    if (inside) {
        // The next click anywhere comes here, so one outside ends the entry.
        if (m_focused && !m_grabbing) grabMouse(), m_grabbing = true;
        return;
    }
    if (m_grabbing) releaseMouse(), m_grabbing = false;
    KillFocus();
}

}  // namespace SOUI
