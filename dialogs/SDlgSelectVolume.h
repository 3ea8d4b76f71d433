#pragma once
// The volume pop-up of the camera recording window: one vertical slider for
// the microphone or the system sound, over the button that opened it; it
// closes when a mouse button is released outside it.
#include "uikit/SDlgHoverBase.h"

class SDlgSelectVolume : public SDlgHoverBase {
public:
    SDlgSelectVolume(SOUI::SWindow* anchor, bool microphone);

    // Slider value <-> volume 0.0 to 1.0. The top stands for full volume; the
    // kit's vertical slider grows upwards, so its value is the volume itself.
    static int PositionOfVolume(float volume) { return int(100 * volume); }
    static float VolumeOfPosition(int position) { return float(position) / 100.0f; }

    SOUI::BOOL ProcessWindowMessage(SOUI::HWND hWnd, SOUI::UINT uMsg, SOUI::WPARAM wParam, SOUI::LPARAM lParam,
                                    SOUI::LRESULT& lResult, SOUI::DWORD msgMapID = 0) override;
    SOUI::BOOL OnEvent(SOUI::EventArgs* e) override;

private:
    void OnInitDialog();
    void PlaceOverAnchor();

    SOUI::SWindow* m_anchor = nullptr;
    bool m_microphone = true;
};
