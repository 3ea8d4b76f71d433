#pragma once
// The common tooltip window: shown 300 ms after the mouse rests over an
// element with a tip, 24 px below the cursor, kept on the monitor, hidden
// after 5 s, on a click or when the mouse leaves the element.
#include "uikit/SDlgBaseWnd.h"

namespace SOUI {

class STooltipCmn : public IToolTip, public SDlgBaseWnd {
public:
    STooltipCmn();

    BOOL FilterMessage(MSG* msg) override;
    void SetTip(const TIPID& id, const CRect& rc, const SStringW& text, int scale) override;
    void ClearTip() override;
    void RelayMouseMessage(const MSG* msg) override;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD msgMapID = 0) override;
    void ShowTip(bool show);
    const SStringW& GetTipText() const { return m_text; }

    // Creates the hidden, non-activating topmost window (as the manager does).
    bool CreateTipWindow();

    int m_showDelay = 300;
    int m_displayTime = 5000;
    static constexpr int kOffsetY = 24;
    static constexpr int kMaxWidth = 600;

protected:
    void OnFinalMessage(HWND hWnd) override;
    void OnTimer(uintptr_t id);
    void Hide();

    SStringW m_text;
    CRect m_toolRect;
    // Where the tip goes; the window's own geometry may still report an
    // older place while the window manager catches up.
    CPoint m_anchor;
    TIPID m_tipId;
    SWindow* m_txtTip = nullptr;
};

}  // namespace SOUI
