#include "uikit/DlgColorSel.h"

// The custom boxes start white, a neutral choice the user fills.
CDlgColorSel::CDlgColorSel() { m_custom.fill(0x00FFFFFF); }

int CDlgColorSel::DoModal(SOUI::HWND owner) {
    m_owner = owner;
    SOUI::SColorDialog dlg;
    dlg.SetColor(m_color);
    dlg.SetCustomColors(m_custom);
    const bool chosen = ShowUnderStack(dlg, owner);
    // Custom colours the user made are kept even when no colour was chosen.
    m_custom = dlg.GetCustomColors();
    if (!chosen) return 0;
    m_color = dlg.GetColor();
    return 1;
}
