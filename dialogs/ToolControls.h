#pragma once
// Registers the on-screen tools' own controls with the kit (start-up and
// tests), and the watermark list's factory with the application core.
namespace SOUI {
class SApplication;
}

namespace ombrilo::dialogs {
void RegisterToolControls(SOUI::SApplication& app);
}
