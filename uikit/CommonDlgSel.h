#pragma once
// One of the kit's desktop pickers (font, colour) run under the modal-window
// stack, which may cancel it through WM_CLOSE on its window. When it ends, the
// dialog that opened it gets the keyboard back.
#include "platform/soui/SMessage.h"
#include "uikit/IDlgRecall.h"
#include "uikit/ModalWndStack.h"

template <class Dlg>
class CCommonDlgSel : public IDlgRecall {
public:
    Dlg* GetShownDialog() { return m_shown; }
    // Cancels the open dialog through WM_CLOSE on its window; 100.
    int CloseDialog() override {
        m_cancelled = true;
        if (m_shown) SOUI::SendMessage(m_shown->GetHwnd(), SOUI::WM_CLOSE, 0, 0);
        return 100;
    }
    SOUI::HWND GetHwnd() override { return m_shown ? m_shown->GetHwnd() : 0; }

protected:
    // Shows the picker until it ends: true when the user chose, false when
    // the user or the stack cancelled it.
    bool ShowUnderStack(Dlg& dlg, SOUI::HWND owner) {
        m_cancelled = false;
        m_shown = &dlg;
        CModalWndStack::Instance()->Push(this);
        const bool chosen = dlg.Show(owner);
        CModalWndStack::Instance()->Remove(this);
        CModalWndStack::Instance()->HandBack(owner);
        m_shown = nullptr;
        return chosen && !m_cancelled;
    }

private:
    Dlg* m_shown = nullptr;
    bool m_cancelled = false;
};
