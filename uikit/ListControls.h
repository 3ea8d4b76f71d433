#pragma once
// Registers the program's list, header, tab, tile, combo and list-box
// controls and its screen controls with the window kit (done once at start-up).
namespace SOUI {
class SApplication;
}

namespace ombrilo::uikit {

void RegisterListControls(SOUI::SApplication& app);

}  // namespace ombrilo::uikit
