#pragma once
// The first-run check that graphics work for the capture engine: the
// recorder's own EGL/libobs helper runs on a worker while the user sees a
// waiting tip. No elevation, no installer.
#include <memory>
#include <string>

#include "modes/GraphicsCheck.h"

namespace SOUI {
class SDlgTipChina;
}

// Start-up results shared with the start-up code.
constexpr int kStartGoOn = 0;
constexpr int kStartDeclined = -1;
constexpr int kStartCustomerService = -9998;
constexpr int kStartEnd = -9999;

class CD3dRuntimeCheck {
public:
    CD3dRuntimeCheck();
    ~CD3dRuntimeCheck();
    CD3dRuntimeCheck(const CD3dRuntimeCheck&) = delete;
    CD3dRuntimeCheck& operator=(const CD3dRuntimeCheck&) = delete;

    // kStartGoOn, kStartDeclined or kStartCustomerService; runs only while
    // the settings file does not exist yet.
    int Run();
    // The helper to run instead of the one beside the program (tests).
    void SetProgram(const std::wstring& program) { m_ctx.program = program; }
    int GetCheckResult() const { return m_ctx.result.load(); }

private:
    bool StartSetup();

    CGraphicsCheckContext m_ctx;
    std::unique_ptr<std::thread> m_thread;
    std::unique_ptr<SOUI::SDlgTipChina> m_waitDialog;
};
