#pragma once
// Animated image ("animateimgex"): plays the states of a skin as frames
// timed by a steady clock (a late tick skips frames rather than slowing the
// animation), fitted into the control with the aspect ratio kept.
#include "platform/soui/SAnimate.h"

#include <cstdint>
#include <functional>

class SAnimateImgWndEx : public SOUI::SAnimateImgWnd {
    SOUI_CLASS_NAME(SAnimateImgWndEx, SOUI::SAnimateImgWnd, L"animateimgex")
public:
    using Clock = std::function<int64_t()>;  // milliseconds

    SAnimateImgWndEx();
    void Start() override;
    void Stop() override;
    SOUI::CSize GetDesiredSize(int wHint = -1, int hHint = -1) override;
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    int GetTimerPeriod() const;
    // Where the frame is drawn, element coordinates.
    QRect FrameRect() const;
    void OnDestroy() override;

protected:
    void OnTimer(char id) override;
    void OnPaint(QPainter& p) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    int64_t Now() const;

    int64_t m_startClock = 0;
    Clock m_clock;
};
