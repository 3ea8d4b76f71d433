#pragma once
// Elapsed-time readout ("timerWnd"): counts wall-clock seconds with start,
// pause, resume and stop, shows them as hh:mm:ss and raises 10030001 once per
// counted second.
#include "platform/soui/SAnimate.h"
#include "platform/soui/SWindow.h"

#include <cstdint>
#include <functional>

namespace SOUI {

enum : int { EVT_TW_TIMING = 10030001 };

class EventTwTiming : public TplEventArgs<EVT_TW_TIMING> {
public:
    using TplEventArgs::TplEventArgs;
    static const wchar_t* GetName() { return L"on_event_tw_timing"; }
    int nSeconds = 0;  // elapsed whole seconds
};

class STimerWnd : public SWindow {
    SOUI_CLASS_NAME(STimerWnd, SWindow, L"timerWnd")
public:
    // Milliseconds of a steady clock; tests put a fake one in its place.
    using Clock = std::function<int64_t()>;

    STimerWnd();
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;

    void Start();
    void Pause();
    void Resume();
    void Stop();
    BOOL IsRunning() const { return m_running; }
    BOOL IsPaused() const { return m_paused; }
    void SetSeconds(int seconds);
    int GetSeconds() const { return m_seconds; }
    void SetSpace(bool space);
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    int GetTimerPeriod() const;

    static SStringW FormatTime(int seconds, bool spaced);
    void OnDestroy() override;

protected:
    void OnTimer(char id) override;
    void showEvent(QShowEvent* e) override;
    void UpdateText();
    int64_t Now() const;

    int64_t m_startClock = 0;
    int64_t m_pauseClock = 0;
    int64_t m_counted = 0;
    int64_t m_pausedTotal = 0;
    int m_seconds = 0;
    int m_speed = 1000;
    int m_autoStart = 1;
    bool m_running = false;
    bool m_paused = false;
    bool m_space = true;
    Clock m_clock;
};

}  // namespace SOUI
