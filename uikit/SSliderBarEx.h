#pragma once
// Slider with a value tip ("sliderbarEx2"): while the mouse is over it, a
// small tip above the thumb shows the current value.
#include "platform/soui/SSlider.h"

#include <memory>

namespace SOUI {

class SDlgTipSlider;

class SSliderBarEx : public SSliderBar {
    SOUI_CLASS_NAME(SSliderBarEx, SSliderBar, L"sliderbarEx2")
public:
    SSliderBarEx();
    ~SSliderBarEx() override;
    SDlgTipSlider* GetTip() const { return m_tip.get(); }
    void OnDestroy() override;

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void HideTip();

    std::unique_ptr<SDlgTipSlider> m_tip;
};

}  // namespace SOUI
