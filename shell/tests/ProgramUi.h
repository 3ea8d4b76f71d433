#pragma once
// The program's UI as the start-up sets it up (controls, resources, global
// definitions, English tables, window messages through the kit), for the
// shell's tests and preview tool. Keep the returned holder until the end.
#include "common/kit/KitAdapters.h"
#include "shell/UiResources.h"
#include "uikit/Controls.h"

#include <memory>

namespace ombrilo::shell::test {

inline std::shared_ptr<GlobalUiDefinitions> SetupProgramUi(SOUI::SApplication& app) {
    ombrilo::uikit::RegisterControls(app);
    SetupUiResources(app);
    auto globals = LoadGlobalUiDefinitions(kProgramResIndex, GetThemeName());
    InstallLanguage(L"lang", L"en", L"en", L"LANGGLOBAL");
    InstallKitWndMessagePort();
    return globals;
}

}  // namespace ombrilo::shell::test
