#pragma once
// Picks a font through the desktop's font dialog, under the modal-window
// stack: non-zero when a font was chosen, 0 when cancelled or closed by the
// stack (the font then stays). When it ends, the dialog that opened it gets
// the keyboard back.
#include "platform/soui/SCommonDialogs.h"
#include "uikit/IDlgRecall.h"

#include <QFont>

class CDlgFontSel : public IDlgRecall {
public:
    void SetFont(const QFont& f) { m_font = f; }
    const QFont& GetFont() const { return m_font; }
    int DoModal(SOUI::HWND owner);
    SOUI::SFontDialog* GetShownDialog() { return m_shown; }

    // Cancels the open dialog through WM_CLOSE on its window; 100.
    int CloseDialog() override;
    SOUI::HWND GetHwnd() override { return m_shown ? m_shown->GetHwnd() : 0; }

private:
    QFont m_font;
    SOUI::SFontDialog* m_shown = nullptr;
    bool m_cancelled = false;
};
