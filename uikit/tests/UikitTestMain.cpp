// The controls' tests run on the program's own resources with its controls
// registered, as the start-up does.
#include "resources/UiResources.h"
#include "uikit/Controls.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    SOUI::SApplication app(argc, argv, L"ClsOmbrilo");
    ombrilo::resources::SetupUiResources(app);
    ombrilo::uikit::RegisterControls(app);
    return RUN_ALL_TESTS();
}
