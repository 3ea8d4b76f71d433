#include "uikit/DlgColorSel.h"

#include "platform/soui/SMessage.h"
#include "uikit/ModalWndStack.h"

// The custom boxes start white, a neutral choice the user fills.
CDlgColorSel::CDlgColorSel() { m_custom.fill(0x00FFFFFF); }

int CDlgColorSel::DoModal(SOUI::HWND owner) {
    m_owner = owner;
    m_cancelled = false;
    SOUI::SColorDialog dlg;
    dlg.SetColor(m_color);
    dlg.SetCustomColors(m_custom);
    m_shown = &dlg;
    CModalWndStack::Instance()->Push(this);
    bool chosen = dlg.Show(owner);
    CModalWndStack::Instance()->Remove(this);
    CModalWndStack::Instance()->HandBack(owner);
    m_shown = nullptr;
    m_custom = dlg.GetCustomColors();
    if (m_cancelled) return 0;
    if (chosen) m_color = dlg.GetColor();
    return chosen ? 1 : 0;
}

int CDlgColorSel::CloseDialog() {
    m_cancelled = true;
    if (m_shown) SOUI::SendMessage(m_shown->GetHwnd(), SOUI::WM_CLOSE, 0, 0);
    return 100;
}
