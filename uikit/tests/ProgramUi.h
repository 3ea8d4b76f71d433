#pragma once
// The program's UI as the start-up sets it up (its own controls, resources,
// global definitions, English tables, window messages carried by the kit),
// for tests and preview tools. Keep the returned holder until the end.
#include "common/kit/KitAdapters.h"
#include "resources/UiResources.h"
#include "uikit/Controls.h"
#include "uikit/ThemeName.h"

#include <memory>

namespace ombrilo::uikit::test {

inline std::shared_ptr<resources::GlobalUiDefinitions> SetupProgramUi(SOUI::SApplication& app) {
    RegisterControls(app);
    resources::SetupUiResources(app);
    auto globals = resources::LoadGlobalUiDefinitions(resources::kProgramResIndex, GetThemeName());
    resources::InstallLanguage(L"lang", L"en", L"en", L"LANGGLOBAL");
    InstallKitWndMessagePort();
    return globals;
}

}  // namespace ombrilo::uikit::test
