#pragma once
// Timing of a transient notice: shown for a while, fading out over the last
// fifth (only where a compositor can show it), then hidden.
#include "uikit/SDlgBaseWnd.h"

class SDlgToastBase : public SOUI::SDlgBaseWnd {
public:
    SDlgToastBase(const SOUI::SStringW& layout, const SOUI::SStringW& themeName) : SDlgBaseWnd(layout, themeName) {}

    // Creates the hidden window (no owner, empty rectangle) once.
    bool CreateHidden();
    // Fills the window and shows it topmost without activating it.
    void Popup();
    virtual void UpdateContent() = 0;

    SOUI::BOOL ProcessWindowMessage(SOUI::HWND hWnd, SOUI::UINT uMsg, SOUI::WPARAM wParam, SOUI::LPARAM lParam,
                                    SOUI::LRESULT& lResult, SOUI::DWORD msgMapID = 0) override;

    // The opacity the fade has reached (255 while not fading).
    int GetFadeAlpha() const { return m_fadeAlpha; }
    float GetRemaining() const { return m_remaining; }
    float m_duration = 1000.0f;

    static constexpr uintptr_t kTimer = 1;

protected:
    void OnTick();
    float m_remaining = 0;
    float m_step = 0;
    int m_fadeAlpha = 255;
};
