#pragma once
// The start-up check that libobs can render on this machine. A helper
// program of the recorder ("ombrilo-graphics-check", beside the recorder) tries EGL and a
// libobs video reset; the runner thread waits for it and closes the dialog
// the user watches meanwhile.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/soui/SouiTypes.h"

// Exit codes of the helper; the runner adds kGfxCheckNotRun.
constexpr int kGfxCheckOk = 0;
constexpr int kGfxCheckNoDisplay = 1;
constexpr int kGfxCheckNoEgl = 2;
constexpr int kGfxCheckNoVideo = 3;
constexpr int kGfxCheckNotRun = -9999;
// The helper did not end within the limit (a hanging driver): it is ended
// and the check counts as failed.
constexpr int kGfxCheckTimedOut = -9997;

// Shared by the start-up code and the runner thread.
struct CGraphicsCheckContext {
    std::atomic<int32_t> result{kGfxCheckNotRun};
    std::thread* thread = nullptr;
    SOUI::HWND waitDialog = 0;
    // The helper to run; empty: the one beside the running program.
    std::wstring program;
    // How long the helper may take before it counts as hanging.
    int timeoutMs = 20000;
};

// The runner thread's body: result = the helper's exit code, kGfxCheckNotRun
// when it cannot be started, kGfxCheckTimedOut when it had to be ended; then
// WM_CLOSE to the dialog.
void RunGraphicsCheck(CGraphicsCheckContext* ctx);

namespace ombrilo::modes {
// The tip text for a failed check (passed through the translator by the caller); empty for
// kGfxCheckOk.
std::wstring GraphicsCheckTip(int result);
}  // namespace ombrilo::modes
