#pragma once
// The program's own controls, resources, global definitions and English
// tables on a kit application, as the start-up sets them up, with window
// messages carried by the kit.
#include "common/kit/KitAdapters.h"
#include "shell/UiResources.h"
#include "uikit/Controls.h"

namespace ombrilo::uikit::test {

// Keep the result alive while the tests run.
inline auto SetupProgramUi(SOUI::SApplication& app) {
    RegisterControls(app);
    ombrilo::shell::SetupUiResources(app);
    auto globals =
        ombrilo::shell::LoadGlobalUiDefinitions(ombrilo::shell::kProgramResIndex, ombrilo::shell::GetThemeName());
    ombrilo::shell::InstallLanguage(L"lang", L"en", L"en", L"LANGGLOBAL");
    InstallKitWndMessagePort();
    return globals;
}

}  // namespace ombrilo::uikit::test
