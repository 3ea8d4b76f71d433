#include "modes/GraphicsCheck.h"

#include "common/ChildProcess.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "platform/soui/SMessage.h"

void RunGraphicsCheck(CGraphicsCheckContext* ctx) {
    int result = kGfxCheckNotRun;
    std::wstring program = ctx->program;
    std::wstring dir;
    GetExeDir(dir);
    if (program.empty()) program = dir + L"/ombrilo-graphics-check";
    CChildProcess child;
    if (child.Create(program, {dir}, true) == 0) {
        int code = kGfxCheckNotRun;
        if (child.WaitFor(ctx->timeoutMs, &code)) {
            result = code;
        } else {
            ombrilo::LogFormat(ombrilo::LogLevel::Warning, "graphics",
                               "the graphics check did not end within %d ms and was stopped", ctx->timeoutMs);
            child.Terminate();
            child.Wait(true, &code);
            result = kGfxCheckTimedOut;
        }
    } else {
        ombrilo::LogLine(ombrilo::LogLevel::Warning, "graphics", "the graphics check could not be started");
    }
    ctx->result.store(result);
    SOUI::PostMessage(ctx->waitDialog, SOUI::WM_CLOSE, 0, 0);
}

namespace ombrilo::modes {

std::wstring GraphicsCheckTip(int result) {
    switch (result) {
        case kGfxCheckOk: return {};
        case kGfxCheckNoDisplay: return L"Cannot connect to the X display; recording is unavailable.";
        case kGfxCheckNoEgl:
            return L"The graphics driver does not support EGL; recording is unavailable. Please install or update the "
                   L"graphics driver.";
        case kGfxCheckNoVideo:
            return L"Graphics could not be initialised; recording is unavailable. Please install or update the "
                   L"graphics driver.";
        case kGfxCheckTimedOut:
            return L"图形检查超时，显卡驱动可能无响应，录屏功能可能无法使用。请安装或更新显卡驱动程序。";
        default: return L"The graphics check could not run; recording may be unavailable.";
    }
}

}  // namespace ombrilo::modes
