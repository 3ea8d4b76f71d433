#pragma once
// Shared pieces of the modes' session tests: the kit application, the one
// engine on the test display, a main-window double and event pumping.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/CaptureEngine.h"
#include "common/MgrMainThreadTask.h"
#include "common/StrConv.h"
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

// What ffprobe sees of a file: stream kinds, picture size, duration.
struct Probe {
    std::vector<std::string> kinds;
    int width = 0, height = 0;
    double duration = -1;
};

inline Probe FfProbe(const std::wstring& path) {
    Probe p;
    // Quoted for the shell whatever the name holds.
    std::string quoted = "'";
    for (char c : StrW2U8(path)) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    std::string cmd =
        "ffprobe -v error -show_entries stream=codec_type,width,height:format=duration -of default=nw=1 " + quoted;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return p;
    char line[256];
    while (fgets(line, sizeof line, f)) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        auto eq = s.find('=');
        if (eq == std::string::npos) continue;
        std::string k = s.substr(0, eq), v = s.substr(eq + 1);
        if (k == "codec_type") p.kinds.push_back(v);
        if (k == "width") p.width = std::atoi(v.c_str());
        if (k == "height") p.height = std::atoi(v.c_str());
        if (k == "duration" && v != "N/A") p.duration = std::atof(v.c_str());
    }
    pclose(f);
    return p;
}

}  // namespace ombrilo::modes::test
