#pragma once
// "Split-screen Recording": one monitor capture per monitor, laid out as the
// monitors lie on the desktop, on a canvas of their bounding box.
#include <functional>

#include "modes/ModeBuilderFullscreen.h"

class CModeBuilderVarious : public CModeBuilderFullscreen {
public:
    CModeBuilderVarious();
    int ApplyMemo(IMemoRec* memo) override;
    int GetModeType() override { return kModeVarious; }
    int ResizeCanvas(int width, int height) override;
    // The bounding box of every monitor and of the origin.
    CRecRect GetCaptureRect(CRecRect& rect, const MonitorRectMap& monitors) override;
    // Stores the size of the monitors' bounding box as the canvas size.
    void ComputeCanvas();
    // The whole desktop, recording or not.
    void Screenshot() override { SaveScreenshot(nullptr); }

    // Sets up every source of a scene from the settings (cursor, clicks,
    // audio); installed by the recording controller.
    using SourceConfigurer = std::function<void(IRecTask*)>;
    static void SetSourceConfigurer(SourceConfigurer configure);

    static CRecRect BoundingBox(const MonitorRectMap& monitors);
};
