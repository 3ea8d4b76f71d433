// The shell's small windows run on the program's own resources, set up as
// the start-up does it, with window messages carried by the kit.
#include "uikit/tests/ProgramUi.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    SOUI::SApplication app(argc, argv, L"ClsOmbrilo");
    auto globals = ombrilo::uikit::test::SetupProgramUi(app);
    return RUN_ALL_TESTS();
}
