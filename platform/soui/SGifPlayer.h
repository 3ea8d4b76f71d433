#pragma once
// Plays an animated skin ("gif" or "apng") at the frame delays the file
// gives, for the passes the file asks (0: endless) unless repeat overrides
// them. Events as the frame animation: 22100 on start, 22101 at the end.
#include "platform/soui/SAnimate.h"

namespace SOUI {

class SSkinAni;

class SGifPlayer : public SAnimateImgWnd {
    SOUI_CLASS_NAME(SGifPlayer, SAnimateImgWnd, L"gifplayer")
public:
    SGifPlayer();
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    void Start() override;
    // Shows another animated skin; the running state is kept.
    bool ShowSkin(const std::shared_ptr<ISkinObj>& skin);

protected:
    void OnTimer(char id) override;
    const SSkinAni* Ani() const;
    bool m_repeatSet = false;
};

}  // namespace SOUI
