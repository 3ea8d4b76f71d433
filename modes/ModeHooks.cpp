#include "modes/ModeHooks.h"

#include "modes/ModeRecordHost.h"

#include <atomic>

#include "platform/soui/SApp.h"
#include "platform/soui/SMessage.h"

namespace ombrilo::modes {

namespace {
std::atomic<SOUI::HWND> g_mainWindow{0};
IModeRecordHost* g_recordHost = nullptr;
}  // namespace

void SetModeRecordHost(IModeRecordHost* host) { g_recordHost = host; }
IModeRecordHost* ModeRecordHost() { return g_recordHost; }

std::wstring TrText(const wchar_t* text) {
    SOUI::SApplication* app = SOUI::SApplication::getSingletonPtr();
    if (!app) return text;
    return app->tr(SOUI::SStringW(text), SOUI::SStringW(L"text")).c_str();
}

void SetMainWindow(SOUI::HWND window) { g_mainWindow.store(window); }

SOUI::HWND MainWindow() {
    if (SOUI::HWND h = g_mainWindow.load()) return h;
    SOUI::SApplication* app = SOUI::SApplication::getSingletonPtr();
    return app ? app->GetMainWnd() : 0;
}

bool PostToMainWindow(SOUI::UINT msg, SOUI::WPARAM wp, SOUI::LPARAM lp) {
    SOUI::HWND h = MainWindow();
    return h && SOUI::PostMessage(h, msg, wp, lp);
}

}  // namespace ombrilo::modes
