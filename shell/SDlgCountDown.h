#pragma once
// The three-second countdown between the preparation of a recording and the
// start of its output, with the four hot keys that matter while recording.
// 1 when the animation has run out; 8 when the modal-window stack closed it.
#include "uikit/SDlgBase.h"

class CFileSetting;
class SAnimateImgWndEx;

namespace SOUI {

class SDlgCountDown : public SOUI::SDlgBase {
public:
    // settings null: the business object's settings.
    explicit SDlgCountDown(CFileSetting* settings = nullptr);

    // Centres the dialog on that monitor of the engine's monitor list.
    SDlgCountDown& SetCenterMonitor(int monitorIndex);
    // The modes' use: modal over the mode's companion window when there is
    // one, else centred on that monitor with no owner. False when the
    // countdown was closed before its end.
    static bool Run(HWND owner, int monitorIndex, CFileSetting* settings = nullptr);
    // Ends the dialog with 8 and destroys its window.
    void Close();
    int CloseDialog() override;

    // Where a dialog of that size goes to be centred on the monitor (integer
    // halves).
    static SOUI::CPoint CenteredOn(const SOUI::CRect& monitor, int width, int height);

    static constexpr int kResultDone = 1;

protected:
    BOOL OnInitDialog(SOUI::HWND focus, SOUI::LPARAM lp);
    void OnAnimationStop(SOUI::EventArgs*);
    void PlaceOnMonitor();

    EVENT_MAP_BEGIN()
    EVENT_NAME_HANDLER(L"animate_timing", SOUI::EVT_ANI_STOP, OnAnimationStop)
    CHAIN_EVENT_MAP(SOUI::SDlgBase)
    EVENT_MAP_END()

    // The modal run centres a dialog after its initialisation; the monitor
    // placement comes after that.
    static constexpr SOUI::UINT kMsgPlaceOnMonitor = SOUI::WM_USER + 0x114;
    SOUI::LRESULT OnPlaceOnMonitor(SOUI::UINT, SOUI::WPARAM, SOUI::LPARAM);

    BEGIN_MSG_MAP_EX(SDlgCountDown)
    MSG_WM_INITDIALOG(OnInitDialog)
    MESSAGE_HANDLER_EX(kMsgPlaceOnMonitor, OnPlaceOnMonitor)
    CHAIN_MSG_MAP(SOUI::SDlgBase)
    END_MSG_MAP()

private:
    CFileSetting* m_settings;
    SAnimateImgWndEx* m_animation = nullptr;
    int m_centerOnMonitor = 0;
    int m_monitorIndex = 0;
};

}  // namespace SOUI
