// The start-up graphics check: the real helper on the test display, and the
// runner's answers for helpers that fail or cannot start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "common/StrConv.h"
#include "modes/GraphicsCheck.h"
#include "platform/soui/soui.h"

namespace {

// Counts the WM_CLOSE that ends the user's wait.
class WaitDialog : public SOUI::SHostWnd {
public:
    int closes = 0;
    SOUI::BOOL ProcessWindowMessage(SOUI::HWND, SOUI::UINT msg, SOUI::WPARAM, SOUI::LPARAM, SOUI::LRESULT& res,
                                    SOUI::DWORD) override {
        if (msg != SOUI::WM_CLOSE) return FALSE;
        ++closes;
        res = 0;
        return TRUE;
    }
};

bool PumpUntil(const std::function<bool()>& done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(GraphicsCheck, ResultIsTheHelpersExitCodeOrNotRunAndTheWaitEnds) {
    struct Case {
        std::wstring program;
        int result;
    } cases[] = {
        {L"" OMBRILO_BIN_DIR "/ombrilo-graphics-check", kGfxCheckOk},
        {L"/bin/false", 1},
        {L"/nonexistent/ombrilo-graphics-check", kGfxCheckNotRun},
    };
    for (const auto& c : cases) {
        WaitDialog dlg;
        ASSERT_TRUE(dlg.Create(0));
        CGraphicsCheckContext ctx;
        ctx.program = c.program;
        ctx.waitDialog = dlg.m_hWnd;
        std::thread runner(RunGraphicsCheck, &ctx);
        ctx.thread = &runner;
        EXPECT_TRUE(PumpUntil([&] { return dlg.closes == 1; })) << std::string(c.program.begin(), c.program.end());
        runner.join();
        EXPECT_EQ(ctx.result.load(), c.result) << std::string(c.program.begin(), c.program.end());
        dlg.DestroyWindow();
    }
}

// A helper that hangs (a driver that never answers) is ended after the
// limit, and the check counts as failed instead of waiting for ever.
TEST(GraphicsCheck, AHangingHelperIsEndedAtTheLimitAndTheCheckFails) {
    const std::string script = std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/hanging-check.sh";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\nexec sleep 600\n";
    }
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    WaitDialog dlg;
    ASSERT_TRUE(dlg.Create(0));
    CGraphicsCheckContext ctx;
    ctx.program = StrU82W(script);
    ctx.waitDialog = dlg.m_hWnd;
    ctx.timeoutMs = 500;
    std::thread runner(RunGraphicsCheck, &ctx);
    ctx.thread = &runner;
    EXPECT_TRUE(PumpUntil([&] { return dlg.closes == 1; }));
    runner.join();
    EXPECT_EQ(ctx.result.load(), kGfxCheckTimedOut);
    EXPECT_FALSE(ombrilo::modes::GraphicsCheckTip(kGfxCheckTimedOut).empty());
    dlg.DestroyWindow();
}

TEST(GraphicsCheck, HelperReportsAMissingDisplay) {
    std::string cmd = "env -u DISPLAY " OMBRILO_BIN_DIR "/ombrilo-graphics-check >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kGfxCheckNoDisplay);
}

TEST(GraphicsCheck, EveryFailureHasATip) {
    EXPECT_TRUE(ombrilo::modes::GraphicsCheckTip(kGfxCheckOk).empty());
    for (int r : {kGfxCheckNoDisplay, kGfxCheckNoEgl, kGfxCheckNoVideo, kGfxCheckNotRun, 77})
        EXPECT_FALSE(ombrilo::modes::GraphicsCheckTip(r).empty()) << r;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    SOUI::SApplication app(argc, argv, L"ClsModesTest");
    return RUN_ALL_TESTS();
}
