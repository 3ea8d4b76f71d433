#pragma once
// Registers the on-screen tools' own controls with the kit (start-up and
// tests), and the watermark list and its dialog with the application core.
#include "platform/soui/SouiTypes.h"

namespace SOUI {
class SApplication;
}

namespace ombrilo::dialogs {
void RegisterToolControls(SOUI::SApplication& app);
// Start-up: the core's watermark holder makes the list from
// "data-wtmrks.xml" and opens the list dialog through these, and the
// settings dialogs reach the keystroke overlay's switch through the dialog
// services.
void InstallToolServices();
// The keystroke overlay's options, modal over owner (the stack's top owner
// for 0); what the shell runs for the business object's request.
int RunKeyboardOptions(SOUI::HWND owner);
}  // namespace ombrilo::dialogs
