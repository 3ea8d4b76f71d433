#pragma once
// Hot-key field ("hotkeyex") that reports when it starts (1) and stops (0)
// taking a key combination (10000099), and ends the entry on a click outside.
#include "platform/soui/SHotKey.h"

namespace SOUI {

enum : int { EVT_HK_STATE_CHANGED = 10000099 };

class SEvtHkStateChanged : public TplEventArgs<EVT_HK_STATE_CHANGED> {
public:
    using TplEventArgs::TplEventArgs;
    static const wchar_t* GetName() { return L"on_hk_state_change"; }
    int nState = 0;
};

class SCtrlHotkeyEx : public SHotKeyCtrl {
    SOUI_CLASS_NAME(SCtrlHotkeyEx, SHotKeyCtrl, L"hotkeyex")
public:
    SCtrlHotkeyEx();
    int IsFocusedState() const { return m_focused; }
    // The stored form: (virtual-key << 16) | modifier bits.
    int GetHotKeyValue() const { return (m_vk << 16) | m_mods; }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void Report(int state);

    int m_focused = 0;
    bool m_grabbing = false;
};

}  // namespace SOUI
