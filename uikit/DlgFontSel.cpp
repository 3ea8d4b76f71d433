#include "uikit/DlgFontSel.h"

int CDlgFontSel::DoModal(SOUI::HWND owner) {
    SOUI::SFontDialog dlg;
    dlg.SetFont(m_font);
    if (!ShowUnderStack(dlg, owner)) return 0;
    m_font = dlg.GetFont();
    return 1;
}
