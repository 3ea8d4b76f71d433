#pragma once
// The application's main window as the modes see it: the window that gets
// their posted notices (0x69A when a camera is back, the exit request). The
// shell's main window lives a layer above; it names itself here, and without
// that the kit's message-loop window is used.
#include "platform/soui/SouiTypes.h"

namespace ombrilo::modes {

void SetMainWindow(SOUI::HWND window);
SOUI::HWND MainWindow();
// False when there is no main window (or it is gone).
bool PostToMainWindow(SOUI::UINT msg, SOUI::WPARAM wp, SOUI::LPARAM lp);

}  // namespace ombrilo::modes
