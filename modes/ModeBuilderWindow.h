#pragma once
// "Window Recording": one application window through the engine's window
// capture, picked in the window picker, on a canvas of the window's size
// (frame included), watched while recording.
#include "modes/IModeBuilderBase.h"

class CModeBuilderWindow : public IModeBuilderBase {
public:
    ~CModeBuilderWindow() override;
    int ApplyMemo(IMemoRec* memo) override;
    int GetModeType() override { return kModeWindow; }
    int ResizeCanvas(int width, int height) override;
    // The picker for 0 and 1 alike.
    int PrepareRecord(int flag) override;
    // The tip about resizing comes first while its setting is on.
    int SetRecord(int start) override;
    // While recording: the window into the output folder, flashed.
    void Screenshot() override;

    bool CanShowFlow() override { return true; }
    bool CanScreenshot() override { return true; }
    bool CanPaint() override { return false; }
    int HidePreview() override { return 0; }
    int SwitchPaint() override { return 0; }
    int ShowModeWindow(int reserved, bool show) override;
    SOUI::HWND GetModeWindow() override { return m_watcher; }

private:
    // The recorded window exists, is mapped and not minimised.
    bool IsSourceWindowShown();

    SOUI::HWND m_watcher = 0;
};
