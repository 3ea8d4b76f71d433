#pragma once
// The UI theme and the dialog theme the windows take their theme styles from.
// Both are "default" unless the shell sets others at start-up.
#include "platform/soui/SString.h"

namespace ombrilo::uikit {

SOUI::SStringW GetThemeName();
// The dialog theme; the UI theme when no separate one was set.
SOUI::SStringW GetDlgThemeName();
// Main thread, before the first window is built. An empty dialog theme
// follows the UI theme.
void SetThemeNames(const SOUI::SStringW& theme, const SOUI::SStringW& dlgTheme = SOUI::SStringW());

}  // namespace ombrilo::uikit
