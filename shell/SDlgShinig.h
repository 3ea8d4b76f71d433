#pragma once
// The screenshot flash: a pale veil laid over the captured area that fades
// out in about 100 ms. One window for the process.
#include "core/Singleton.h"

#include <cstdint>
#include "uikit/SDlgBaseWnd.h"

namespace SOUI {

class SDlgShinig : public SOUI::SDlgBaseWnd, public CSingleton<SDlgShinig> {
public:
    // Creates the window hidden when it does not exist yet.
    void CreateHidden();
    // Lays the veil over the rectangle (screen coordinates) and starts the fade.
    void Flash(const SOUI::CRect& rcScreen);

    float GetLevel() const { return m_level; }
    int GetAlpha() const { return m_alpha; }

    static constexpr uintptr_t kFlashTimer = 1;

protected:
    void OnTimer(uintptr_t id);

    BEGIN_MSG_MAP_EX(SDlgShinig)
    MSG_WM_TIMER(OnTimer)
    CHAIN_MSG_MAP(SOUI::SDlgBaseWnd)
    END_MSG_MAP()

private:
    friend class CSingleton<SDlgShinig>;
    SDlgShinig();

    float m_level = 255;
    float m_step = 10;
};

}  // namespace SOUI
