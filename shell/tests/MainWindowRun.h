#pragma once
// Tests that drive the program's main window in their own process: the whole
// UI, the shell's message handlers, the engine on a 640x360 canvas and the
// business object wired to the shell's windows, started as the program does.
#include <gtest/gtest.h>

#include <functional>

#include "core/BllMain.h"
#include "engine/CaptureEngine.h"
#include "engine/EngineHelpers.h"
#include "platform/soui/tests/KitTestUtil.h"
#include "shell/MessageHandlers.h"
#include "shell/SDlgMain.h"
#include "shell/ShellMainUI.h"
#include "uikit/tests/ProgramUi.h"

namespace ombrilo::shell::test {

// Runs the program's tests once the main window shows; 1 when it never does.
// `install` wires what the tests need beyond the shell's handlers; `release`
// undoes it once the business object is gone, before the engine stops.
inline int RunTestsOverMainWindow(SOUI::SApplication& app, const std::function<void()>& install = {},
                                  const std::function<void()>& release = {}) {
    auto globals = ombrilo::uikit::test::SetupProgramUi(app);
    InstallMessageHandlers();
    if (install) install();
    SetEngineProgramDir(OMBRILO_BIN_DIR);
    CCaptureEngine* engine = CCaptureEngine::Instance();
    engine->GetVideoConfig()->baseWidth = 640;
    engine->GetVideoConfig()->baseHeight = 360;
    engine->Init(0, true, true);
    CShellMainUI ui;
    CBllMain::SetUI(&ui);
    CBllMain* bll = CBllMain::Instance();
    CShellMainUI::Connect(bll);
    bll->Start();
    int rc = 1;
    if (SOUI::SDlgMain::Instance()->m_hWnd) {
        SOUI::SDlgMain::Instance()->ShowWindow(SOUI::SW_SHOWNORMAL);
        kittest::WaitFor([] { return SOUI::SDlgMain::Instance()->IsWindowVisible(); });
        rc = RUN_ALL_TESTS();
    }
    CBllMain::Release();
    CBllMain::SetUI(nullptr);
    if (release) release();
    RemoveMessageHandlers();
    engine->Shutdown();
    return rc;
}

}  // namespace ombrilo::shell::test
