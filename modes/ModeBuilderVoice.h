#pragma once
// "Audio": sound only. The scene holds no picture; the audio sources come and
// go with each recording.
#include "modes/IModeBuilderBase.h"

class CModeBuilderVoice : public IModeBuilderBase {
public:
    int ApplyMemo(IMemoRec* memo) override;
    int GetModeType() override { return kModeVoice; }
    // The canvas stays as the previous mode left it.
    int ResizeCanvas(int width, int height) override { return 0; }
    int PrepareRecord(int flag) override { return kModeNotDone; }
    void Screenshot() override {}

    bool CanShowFlow() override { return true; }
    bool CanScreenshot() override { return false; }
    bool CanPaint() override { return false; }
    int HidePreview() override { return 1; }
    int SwitchPaint() override { return 0; }
    int ShowModeWindow(int reserved, bool show) override { return show; }
    SOUI::HWND GetModeWindow() override { return 0; }
};
