#include "dialogs/SDlgSelectVolume.h"

#include "common/WindowHelpers.h"
#include "core/BllMain.h"
#include "core/FileSetting.h"
#include "core/RecordCtrl.h"
#include "dialogs/MutedEvents.h"
#include "platform/soui/SSlider.h"

using namespace SOUI;

SDlgSelectVolume::SDlgSelectVolume(SWindow* anchor, bool microphone)
    : SDlgHoverBase(L"LAYOUT:dlg_flow_volume"), m_anchor(anchor), m_microphone(microphone) {
    m_useMask = false;
}

void SDlgSelectVolume::OnInitDialog() {
    const CSourceSetting& s = CBllMain::Instance()->GetSetting()->source;
    if (auto* slider = FindChildByName2<SSliderBar>(L"sldr_volume")) {
        ombrilo::dialogs::MutedEvents muted(slider);
        slider->SetValue(PositionOfVolume(m_microphone ? s.microphone.volume : s.system.volume));
    }
    PlaceOverAnchor();
}

void SDlgSelectVolume::PlaceOverAnchor() {
    if (!m_anchor) return;
    // Centred over the button, its lower edge a little above the button.
    CRect a = m_anchor->GetWindowRect();
    POINT topLeft{a.left, a.top};
    if (SHostWnd* host = m_anchor->GetContainer()) host->ClientToScreen(&topLeft);
    CRect me = GetWindowRect();
    const int left = topLeft.x + (a.Width() - me.Width()) / 2;
    const int top = topLeft.y - ScalePercent(5, GetScale()) - me.Height();
    MoveWindow(left, top, me.Width(), me.Height(), TRUE);
}

BOOL SDlgSelectVolume::OnEvent(EventArgs* e) {
    if (e->GetID() == EVT_SLIDER_POS && e->nameFrom == L"sldr_volume") {
        const float n = VolumeOfPosition(static_cast<SSliderBar*>(e->sender)->GetValue());
        CBllMain* bll = CBllMain::Instance();
        const CSourceSetting& s = bll->GetSetting()->source;
        if (m_microphone)
            bll->GetRecordCtrl()->SetVolumes(n, s.system.volume);
        else
            bll->GetRecordCtrl()->SetVolumes(s.microphone.volume, n);
        return TRUE;
    }
    return SDlgHoverBase::OnEvent(e);
}

BOOL SDlgSelectVolume::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                            DWORD msgMapID) {
    if (uMsg == WM_INITDIALOG) {
        BOOL handled = SDlgHoverBase::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID);
        OnInitDialog();
        return handled;
    }
    // The modal run centres a dialog on its owner once it is initialised;
    // the pop-up belongs over its button.
    if (uMsg == WM_SHOWWINDOW && wParam) PlaceOverAnchor();
    return SDlgHoverBase::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID);
}
