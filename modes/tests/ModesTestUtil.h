#pragma once
// Shared pieces of the modes' session tests: the kit application, the one
// engine on the test display, a main-window double and event pumping.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/CaptureEngine.h"
#include "common/MgrMainThreadTask.h"
#include "engine/EngineHelpers.h"
#include "modes/ModeHooks.h"
#include "platform/soui/soui.h"

namespace ombrilo::modes::test {

inline bool PumpUntil(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

inline void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Stands in for the shell's main window: records what is posted to it.
class MainWindowDouble : public SOUI::SHostWnd {
public:
    std::vector<SOUI::UINT> messages;
    SOUI::BOOL ProcessWindowMessage(SOUI::HWND, SOUI::UINT msg, SOUI::WPARAM, SOUI::LPARAM, SOUI::LRESULT& res,
                                    SOUI::DWORD) override {
        if (msg < 0x400) return FALSE;
        messages.push_back(msg);
        res = 0;
        return TRUE;
    }
    int Count(SOUI::UINT msg) const {
        int n = 0;
        for (auto m : messages) n += m == msg;
        return n;
    }
};

// A folder of the running test's own, inside the test's temporary HOME.
inline std::filesystem::path TestFolder() {
    std::filesystem::path dir =
        std::filesystem::path(std::getenv("HOME")) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
    return dir;
}

// The process engine on the test display, with the build's modules and the
// test-pattern camera.
inline int RunModesTests(int argc, char** argv, int width = 640, int height = 360) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("OMBRILO_CAMERA_BACKEND", "testpattern", 1);
    SOUI::SApplication app(argc, argv, L"ClsModesTest");
    SetEngineProgramDir(OMBRILO_BIN_DIR);
    CCaptureEngine* engine = CCaptureEngine::Instance();
    engine->GetVideoConfig()->baseWidth = width;
    engine->GetVideoConfig()->baseHeight = height;
    engine->Init(0, true, true);
    // Hand-overs to the main thread need their target window, as in the
    // program once its main window exists.
    SOUI::SHostWnd taskWindow;
    taskWindow.Create(0);
    CMainThreadDispatcher::Instance().SetWindow(taskWindow.m_hWnd);
    CMainThreadDispatcher::Instance().FlushPending();
    int rc = RUN_ALL_TESTS();
    CMainThreadDispatcher::Instance().SetWindow(0);
    taskWindow.DestroyWindow();
    engine->Shutdown();
    return rc;
}

}  // namespace ombrilo::modes::test
