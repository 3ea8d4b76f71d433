#include "uikit/DlgFontSel.h"

#include "platform/soui/SMessage.h"
#include "uikit/ModalWndStack.h"

int CDlgFontSel::DoModal(SOUI::HWND owner) {
    m_cancelled = false;
    SOUI::SFontDialog dlg;
    dlg.SetFont(m_font);
    m_shown = &dlg;
    CModalWndStack::Instance()->Push(this);
    bool chosen = dlg.Show(owner);
    CModalWndStack::Instance()->Remove(this);
    CModalWndStack::Instance()->HandBack(owner);
    m_shown = nullptr;
    if (m_cancelled) return 0;
    if (chosen) m_font = dlg.GetFont();
    return chosen ? 1 : 0;
}

int CDlgFontSel::CloseDialog() {
    m_cancelled = true;
    if (m_shown) SOUI::SendMessage(m_shown->GetHwnd(), SOUI::WM_CLOSE, 0, 0);
    return 100;
}
