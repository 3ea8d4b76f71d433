#pragma once
// Registers the program's own element classes with the kit (start-up step 2).
namespace SOUI {
class SApplication;
}

namespace ombrilo::uikit {
void RegisterUikitControls(SOUI::SApplication& app);
}  // namespace ombrilo::uikit
