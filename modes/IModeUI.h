#pragma once
// The user-interface part of a mode builder: which tools the mode offers and
// its companion window.
#include "platform/soui/SouiTypes.h"

class IModeUI {
public:
    virtual bool CanShowFlow() = 0;
    virtual bool CanScreenshot() = 0;
    virtual bool CanPaint() = 0;
    // 1: the main view collapses its preview for this mode.
    virtual int HidePreview() = 0;
    // Toggles the paint tool while recording; whether its tool bar shows.
    virtual int SwitchPaint() = 0;
    // Creates and shows, or hides and drops, the companion window; `show`.
    virtual int ShowModeWindow(int reserved, bool show) = 0;
    // The companion window, 0 when there is none.
    virtual SOUI::HWND GetModeWindow() = 0;

protected:
    ~IModeUI() = default;
};
