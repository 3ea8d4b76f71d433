#pragma once
// The hint laid over the watermark preview ("Double-click for full
// screen"). Clicks pass through it to the preview underneath, so the user
// still selects, moves and double-clicks the watermarks through it.
#include "uikit/SDlgBaseWnd.h"

class SFlowMaxsize : public SOUI::SDlgBaseWnd {
public:
    explicit SFlowMaxsize(SOUI::HWND target);
    ~SFlowMaxsize() override;
    // Creates the window owned by owner, input passing through.
    void CreateOver(SOUI::HWND owner);
    void SetTipText(const SOUI::SStringW& text);
    SOUI::SStringW GetTipText() const;
    // Centred on a screen rectangle (the preview's).
    void PlaceOver(const SOUI::CRect& screenRect);
    SOUI::HWND GetTarget() const { return m_target; }

private:
    SOUI::HWND m_target;
    SOUI::SWindow* m_tip = nullptr;
};
