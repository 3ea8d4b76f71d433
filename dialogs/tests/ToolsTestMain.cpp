// The on-screen tools' window tests run on the program's own resources with
// its controls registered, as the start-up does.
#include "dialogs/ToolControls.h"
#include "resources/UiResources.h"
#include "uikit/Controls.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    SOUI::SApplication app(argc, argv, L"ClsOmbrilo");
    ombrilo::resources::SetupUiResources(app);
    ombrilo::resources::InstallLanguage(L"lang", L"en", L"en", L"LANGGLOBAL");
    ombrilo::uikit::RegisterControls(app);
    ombrilo::dialogs::RegisterToolControls(app);
    return RUN_ALL_TESTS();
}
