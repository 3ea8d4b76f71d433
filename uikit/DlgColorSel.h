#pragma once
// Picks a colour through the desktop's colour dialog, under the modal-window
// stack: non-zero when a colour was chosen, 0 when cancelled or closed by the
// stack (the colour then stays).
#include "platform/soui/SCommonDialogs.h"
#include "uikit/CommonDlgSel.h"

#include <array>

class CDlgColorSel : public CCommonDlgSel<SOUI::SColorDialog> {
public:
    enum : uint32_t { CC_RGBINIT = 0x1, CC_FULLOPEN = 0x2 };

    CDlgColorSel();
    void SetColor(SOUI::COLORREF c) { m_color = c; }
    // 0x00BBGGRR; callers add full opacity before storing it.
    SOUI::COLORREF GetColor() const { return m_color; }
    void SetFullOpen(bool b) { b ? m_flags |= CC_FULLOPEN : m_flags &= ~CC_FULLOPEN; }
    uint32_t GetFlags() const { return m_flags; }
    const std::array<SOUI::COLORREF, 16>& GetCustomColors() const { return m_custom; }
    int DoModal(SOUI::HWND owner);

private:
    std::array<SOUI::COLORREF, 16> m_custom;
    SOUI::COLORREF m_color = 0;
    uint32_t m_flags = CC_RGBINIT;
    SOUI::HWND m_owner = 0;
};
