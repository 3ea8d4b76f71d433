#pragma once
// The record bar: start, pause, continue and stop, the two volume sliders,
// the recorded size against the free space, and the elapsed time whose
// per-second event drives the automatic split and stop checks.
#include "uikit/SCtrlPart.h"

class CFileSetting;
class IModeBuilder;

namespace SOUI {

class STimerWnd;
class SSliderBar;

class SPartRecordBar : public ISCtrlPartHandler {
public:
    using ISCtrlPartHandler::ISCtrlPartHandler;
    ~SPartRecordBar() override;

    void OnInit() override;

    void UpdateState(IModeBuilder* builder, CFileSetting* setting);
    void UpdateAudio(CFileSetting* setting);
    void UpdateFileSize(IModeBuilder* builder, CFileSetting* setting);
    // The paint toolbar hosts a compact variant of the bar.
    void SetCompact(bool compact) { m_compact = compact; }

    // "(recorded/free)" as the bar shows it.
    static SStringW FormatSizeText(uint64_t recorded, uint64_t freeBytes);

private:
    bool OnStartClick(EventArgs* e);
    bool OnStopClick(EventArgs* e);
    bool OnVolumeChanged(EventArgs* e);
    bool OnTick(EventArgs* e);
    void ShowVolumes(float mic, float sys);
    SStringW HotkeyTip(const wchar_t* fmt, int hotkeyId, CFileSetting* setting);

    SWindow* m_wndStart = nullptr;
    SWindow* m_btnStart = nullptr;
    SWindow* m_btnPause = nullptr;
    SWindow* m_btnContinue = nullptr;
    SWindow* m_btnStop = nullptr;
    SWindow* m_txtMic = nullptr;
    SWindow* m_btnMic = nullptr;
    SSliderBar* m_sliderMic = nullptr;
    SWindow* m_txtSys = nullptr;
    SWindow* m_btnSys = nullptr;
    SSliderBar* m_sliderSys = nullptr;
    SWindow* m_txtFileSize = nullptr;
    STimerWnd* m_timer = nullptr;
    bool m_compact = false;
};

}  // namespace SOUI
