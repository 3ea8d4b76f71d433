#pragma once
// The shell's side of the business object: the main window, its record bar
// and view, the floating ball, the paint tool, the keystroke overlay, the
// tips and the region and window dialogs, as the core and the modes ask for
// them. It also fills the main window's context and hooks from the business
// object, so that every button, hot key and tray command reaches the core.
#include <memory>

#include "core/BllMainUI.h"

class CBllMain;
class SDlgCropView;
class SDlgDShow;

namespace SOUI {
class SDlgTipWindowChange;
}

namespace ombrilo::shell {

class CShellMainUI : public core::IBllMainUI {
public:
    CShellMainUI();
    ~CShellMainUI() override;

    // The main window's context and hooks, from the business object (before
    // its Start, which creates the windows).
    static void Connect(CBllMain* bll);

    void ShowMainWindow(bool show) override;
    int RunRegionDialog(IRecTask* scene, CRegionChoice& choice) override;
    SOUI::HWND ShowRegionFrame(bool show, int monitor, const CRecRect& insets) override;
    int RunWindowPicker(IRecTask* scene, CWindowInfo& chosen) override;
    SOUI::HWND WatchWindow(bool start, IRecSrcWindow* source) override;
    void Flash(const CRecRect& area) override;

    void CreateKeyboardOverlay() override;
    SPartRecordBar* CreateWindows() override;
    void DestroyWindows() override;
    int ShowTip(const std::wstring& title, const std::vector<std::wstring>& lines, const std::wstring& ok,
                const std::wstring& cancel) override;
    void ShowToast(const std::wstring& text) override;
    int RunOptionsDialog() override;
    int RunKeyboardOptions() override;
    void UpdateView(CModeList* modes, CFileSetting* setting) override;
    void UpdateRecordState(IModeBuilder* builder, CFileSetting* setting) override;
    void UpdateAudio(SPartRecordBar* bar, CFileSetting* setting) override;
    void SetViewPage(int page) override;
    void CloseToExit() override;
    void MinimizeMainWindow() override;
    void ActivateMainWindow() override;
    void ShowLoading(const std::wstring& text) override;
    void UpdateFlow(bool show, bool force) override;
    bool RunCountdown(SOUI::HWND owner, int monitor) override;
    int RunWindowTip() override;
    void ResetAfterRecording() override;

    int SwitchPaintTool(const CRecRect& monitor, const CRecRect& capture) override;
    SOUI::HWND ShowCameraWindow(bool show, IRecTask* scene) override;

private:
    std::unique_ptr<SDlgCropView> m_regionFrame;
    std::unique_ptr<SOUI::SDlgTipWindowChange> m_watcher;
    // The camera mode's recording window, and the last one dropped, which
    // closes itself on a later turn of the loop and is freed after that.
    std::unique_ptr<SDlgDShow> m_cameraWindow;
    std::unique_ptr<SDlgDShow> m_closedCameraWindow;
};

}  // namespace ombrilo::shell
