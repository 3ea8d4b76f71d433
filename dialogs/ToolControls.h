#pragma once
// Registers the on-screen tools' own controls with the kit (start-up and
// tests), and the watermark list and its dialog with the application core.
namespace SOUI {
class SApplication;
}

namespace ombrilo::dialogs {
void RegisterToolControls(SOUI::SApplication& app);
// Start-up: the core's watermark holder makes the list from
// "data-wtmrks.xml" and opens the list dialog through these, and the
// settings dialogs reach the keystroke overlay's switch and options and
// the watermark list through the dialog services.
void InstallToolServices();
}  // namespace ombrilo::dialogs
