#pragma once
// "Full Screen": one monitor capture, the canvas of the monitor's size. Base
// of the region and split-screen modes.
#include "modes/DisplayEnum.h"
#include "modes/IModeBuilderBase.h"

class CModeBuilderFullscreen : public IModeBuilderBase {
public:
    int ApplyMemo(IMemoRec* memo) override;
    int GetModeType() override { return kModeFullscreen; }
    int ResizeCanvas(int width, int height) override;
    int PrepareRecord(int flag) override { return m_scene ? kModeDone : kModeNotDone; }
    // While recording: the captured area into the output folder, flashed.
    void Screenshot() override;
    // The captured desktop rectangle: the monitor less the item's crop.
    virtual CRecRect GetCaptureRect(CRecRect& rect, const MonitorRectMap& monitors);

    bool CanShowFlow() override { return true; }
    bool CanScreenshot() override { return true; }
    bool CanPaint() override { return true; }
    int HidePreview() override { return 0; }
    int SwitchPaint() override;
    int ShowModeWindow(int reserved, bool show) override { return show; }
    SOUI::HWND GetModeWindow() override { return 0; }
};
