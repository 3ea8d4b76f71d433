#pragma once
// Registers the program's own controls with the kit's element factory under
// the names the layouts use.
namespace SOUI {
class SApplication;
}

namespace ombrilo::uikit {

void RegisterControls(SOUI::SApplication& app);

}  // namespace ombrilo::uikit
