// The on-screen tools' window tests run on the program's own resources,
// global definitions and controls, as the start-up sets them up.
#include "dialogs/ToolControls.h"
#include "uikit/tests/ProgramUi.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    SOUI::SApplication app(argc, argv, L"ClsOmbrilo");
    auto globals = ombrilo::uikit::test::SetupProgramUi(app);
    ombrilo::dialogs::RegisterToolControls(app);
    return RUN_ALL_TESTS();
}
