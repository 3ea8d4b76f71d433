#pragma once
// The business object under the test session: a stand-in for the shell's
// windows that records what it was asked, a main-window double that records
// posted messages (hot keys included), and a power service stub.
#include <string>
#include <vector>

#include "common/StrConv.h"
#include "core/BllMain.h"
#include "core/BllMainUI.h"
#include "modes/DisplayEnum.h"
#include "platform/desktop/Power.h"
#include "platform/soui/soui.h"

namespace ombrilo::core::test {

class UiDouble : public IBllMainUI {
public:
    int tipAnswer = 1;
    std::vector<std::vector<std::wstring>> tips;
    std::vector<std::wstring> toasts;
    int windowsCreated = 0, windowsDestroyed = 0, overlays = 0, views = 0, states = 0, audio = 0, exits = 0, resets = 0,
        minimised = 0, loading = 0, options = 0;
    std::vector<int> pages;

    void CreateKeyboardOverlay() override { ++overlays; }
    SPartRecordBar* CreateWindows() override {
        ++windowsCreated;
        return reinterpret_cast<SPartRecordBar*>(this);
    }
    void DestroyWindows() override { ++windowsDestroyed; }
    int ShowTip(const std::wstring&, const std::vector<std::wstring>& lines, const std::wstring&,
                const std::wstring&) override {
        tips.push_back(lines);
        return tipAnswer;
    }
    void ShowToast(const std::wstring& text) override { toasts.push_back(text); }
    int RunOptionsDialog() override { return ++options, 1; }
    int RunKeyboardOptions() override { return 1; }
    void UpdateView(CModeList*, CFileSetting*) override { ++views; }
    void UpdateRecordState(IModeBuilder*, CFileSetting*) override { ++states; }
    void UpdateAudio(SPartRecordBar*, CFileSetting*) override { ++audio; }
    void SetViewPage(int page) override { pages.push_back(page); }
    void CloseToExit() override { ++exits; }
    void MinimizeMainWindow() override { ++minimised; }
    void ActivateMainWindow() override {}
    void ShowLoading(const std::wstring&) override { ++loading; }
    void UpdateFlow(bool, bool) override {}
    bool RunCountdown(SOUI::HWND, int) override { return true; }
    int windowTipAnswer = 1;
    int RunWindowTip() override { return ++windowTips, windowTipAnswer; }
    std::vector<bool> mainWindowShown;
    void ShowMainWindow(bool show) override { mainWindowShown.push_back(show); }
    // The region dialog's answer and choice.
    int regionAnswer = 100;
    CRegionChoice region;
    int RunRegionDialog(IRecTask*, CRegionChoice& choice) override {
        ++regionDialogs;
        choice = region;
        return regionAnswer;
    }
    std::vector<std::pair<bool, CRecRect>> frames;
    SOUI::HWND ShowRegionFrame(bool show, int, const CRecRect& insets) override {
        frames.push_back({show, insets});
        return show ? 1 : 0;
    }
    // The picker's answer and window.
    int pickerAnswer = 100;
    CWindowInfo picked;
    int RunWindowPicker(IRecTask*, CWindowInfo& chosen) override {
        ++pickers;
        chosen = picked;
        return pickerAnswer;
    }
    std::vector<bool> watches;
    SOUI::HWND WatchWindow(bool start, IRecSrcWindow*) override {
        watches.push_back(start);
        return start ? 2 : 0;
    }
    std::vector<CRecRect> flashes;
    void Flash(const CRecRect& area) override { flashes.push_back(area); }
    int windowTips = 0, regionDialogs = 0, pickers = 0;
    void ResetAfterRecording() override { ++resets; }
};

// The shell's main window as far as the core posts to it.
class ShellWindowDouble : public SOUI::SHostWnd {
public:
    std::vector<std::pair<SOUI::UINT, SOUI::WPARAM>> messages;
    SOUI::BOOL ProcessWindowMessage(SOUI::HWND, SOUI::UINT msg, SOUI::WPARAM wp, SOUI::LPARAM, SOUI::LRESULT& res,
                                    SOUI::DWORD) override {
        if (msg != 0x479 && msg != 0x69A && msg != SOUI::WM_HOTKEY) return FALSE;
        messages.push_back({msg, wp});
        res = 0;
        return TRUE;
    }
    int Count(SOUI::UINT msg, int wp = -1) const {
        int n = 0;
        for (auto& [m, w] : messages) n += m == msg && (wp < 0 || int(w) == wp);
        return n;
    }
};

class PowerStub : public ombrilo::desktop::IPowerService {
public:
    int hibernates = 0, powerOffs = 0;
    int InhibitSleep(const std::string&, const std::string&) override { return -1; }
    bool Hibernate() override { return ++hibernates, true; }
    bool PowerOff() override { return ++powerOffs, true; }
    bool Reboot() override { return false; }
    bool LogOut() override { return false; }
};

}  // namespace ombrilo::core::test
