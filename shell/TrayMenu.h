#pragma once
// The entries of the tray menu by the recording state.
#include "platform/soui/SMenu.h"

class IModeBuilder;

namespace ombrilo::shell {

struct TrayMenuState {
    bool active = false;  // the output records (a paused one too)
    bool paused = false;
    bool ballAllowed = false;  // active and the mode offers the floating ball
    bool ballVisible = false;
};

// Command ids the main window carries out.
enum TrayCommand : int {
    kTraySettings = 101,
    kTrayPauseContinue = 102,
    kTrayStop = 103,
    kTrayFloatingBall = 105,
    kTrayOpenMain = 106,
    kTrayExit = 107,
};

TrayMenuState TrayMenuStateOf(IModeBuilder* builder, bool ballVisible);
// Appends the entries to the loaded menu; each text passes the translator.
void FillTrayMenu(SOUI::SMenu& menu, const TrayMenuState& state);

}  // namespace ombrilo::shell
