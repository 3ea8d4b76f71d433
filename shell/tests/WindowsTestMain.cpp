// The shell's small windows run on the program's own resources, set up as
// the start-up does it, with window messages carried by the kit.
#include "common/kit/KitAdapters.h"
#include "shell/UiResources.h"
#include "uikit/Controls.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    SOUI::SApplication app(argc, argv, L"ClsOmbrilo");
    ombrilo::uikit::RegisterControls(app);
    ombrilo::shell::SetupUiResources(app);
    auto globals =
        ombrilo::shell::LoadGlobalUiDefinitions(ombrilo::shell::kProgramResIndex, ombrilo::shell::GetThemeName());
    ombrilo::shell::InstallLanguage(L"lang", L"en", L"en", L"LANGGLOBAL");
    InstallKitWndMessagePort();
    return RUN_ALL_TESTS();
}
