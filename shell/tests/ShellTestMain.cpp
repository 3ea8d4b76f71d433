// The shell's kit tests run on the program's own resources, set up as the
// start-up does it.
#include "resources/UiResources.h"
#include "uikit/Controls.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    SOUI::SApplication app(argc, argv, L"ClsOmbrilo");
    ombrilo::uikit::RegisterControls(app);
    ombrilo::resources::SetupUiResources(app);
    return RUN_ALL_TESTS();
}
