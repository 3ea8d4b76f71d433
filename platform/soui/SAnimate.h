#pragma once
// Frame animation over an image-list skin: speed is the time of one frame in
// ms, repeat the number of passes (0 or less: endless), autoStart starts it
// when it is shown. Start raises 22100, the end 22101.
#include "platform/soui/SWindow.h"

namespace SOUI {

using EventAniStart = TplEventArgs<EVT_ANI_START>;
using EventAniStop = TplEventArgs<EVT_ANI_STOP>;

class SAnimateImgWnd : public SWindow {
    SOUI_CLASS_NAME(SAnimateImgWnd, SWindow, L"animateimg")
public:
    SAnimateImgWnd();
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    virtual void Start();
    virtual void Stop();
    BOOL IsPlaying() const { return m_playing; }
    int GetCurFrame() const { return m_frame; }

protected:
    void OnTimer(char id) override;
    void OnPaint(QPainter& p) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    int m_speed = 50, m_repeat = -1, m_frame = 0, m_passes = 0;
    bool m_autoStart = true, m_playing = false;
};

}  // namespace SOUI
