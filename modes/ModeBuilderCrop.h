#pragma once
// "Custom": the full-screen mode's monitor capture cropped to a region the
// user draws in the region dialog, a canvas of the region's size, and a frame
// marking the region on the screen while recording.
#include "modes/ModeBuilderFullscreen.h"
#include "modes/ModeRecordHost.h"

class CModeBuilderCrop : public CModeBuilderFullscreen {
public:
    // Closes a frame still shown.
    ~CModeBuilderCrop() override;
    int GetModeType() override { return kModeCrop; }
    // 0: the region dialog; 1 (a re-check): 100 without a dialog.
    int PrepareRecord(int flag) override;
    int ShowModeWindow(int reserved, bool show) override;
    SOUI::HWND GetModeWindow() override { return m_frame; }

    // The dialog's region made recordable: clamped to its monitor, with an
    // even width and height (4:2:0 encoders need them). False when nothing of
    // it is left.
    static bool NormalizeRegion(CRegionChoice& choice);
    // Crops the monitor item to an accepted region and sizes the canvas;
    // 101, or 102 (with a tip) for a region that is empty on its monitor.
    int ApplyRegion(CRegionChoice choice);

private:
    SOUI::HWND m_frame = 0;
};
