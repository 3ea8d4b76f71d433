#pragma once
// Base of the long-lived, non-modal windows: theme style per window, the
// program's own tooltip, forwarding to listener elements, the display-change
// rule, and the receiving end of the main-thread hand-over (0x7933).
#include "uikit/DlgBaseCore.h"

namespace SOUI {

class SDlgBaseWnd : public SHostWnd {
public:
    explicit SDlgBaseWnd(const SStringW& layout);
    SDlgBaseWnd(const SStringW& layout, const SStringW& themeName);
    ~SDlgBaseWnd() override;

    BOOL InitFromXml(const pugi::xml_node& xmlRoot, int nWidth, int nHeight) override;
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD msgMapID = 0) override;

    void AddMsgListener(SWindow* element) { m_core.AddMsgListener(element); }
    void ClearMsgListeners() { m_core.ClearMsgListeners(); }
    SStylePool* GetDlgStylePool() const { return m_core.GetStylePool(); }
    const SStringW& GetThemeName() const { return m_core.GetThemeName(); }

protected:
    // Windows without a tooltip of their own (the tooltip window) clear it
    // before their window is created.
    void SetOwnTooltip(bool own) { m_core.m_ownTooltip = own; }
    ombrilo::uikit::DlgBaseCore m_core;
};

}  // namespace SOUI
