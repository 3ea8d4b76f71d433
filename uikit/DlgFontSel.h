#pragma once
// Picks a font through the desktop's font dialog, under the modal-window
// stack: non-zero when a font was chosen, 0 when cancelled or closed by the
// stack (the font then stays). When it ends, the dialog that opened it gets
// the keyboard back.
#include "platform/soui/SCommonDialogs.h"
#include "uikit/CommonDlgSel.h"

#include <QFont>

class CDlgFontSel : public CCommonDlgSel<SOUI::SFontDialog> {
public:
    void SetFont(const QFont& f) { m_font = f; }
    const QFont& GetFont() const { return m_font; }
    int DoModal(SOUI::HWND owner);

private:
    QFont m_font;
};
