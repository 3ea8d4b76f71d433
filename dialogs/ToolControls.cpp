#include "dialogs/ToolControls.h"

#include "dialogs/SPaintBoard.h"
#include "platform/soui/SApp.h"

namespace ombrilo::dialogs {
void RegisterToolControls(SOUI::SApplication& app) { app.RegisterWindowClass<SOUI::SPaintBoard>(); }
}  // namespace ombrilo::dialogs
