#pragma once
// What the business object needs of the windows above it: the main window,
// its record bar and view, the floating ball, the paint tool, the keyboard
// overlay, the tip dialog, the toast and the settings dialogs. Those live in
// the shell and the recording dialogs, a layer above the core; the shell
// installs its implementation before the business object is first made.
// Without one, the business object works without windows (tips answer 100,
// as when the modal stack closes them).
#include <string>
#include <vector>

#include "platform/soui/SouiTypes.h"

#include "modes/ModeRecordHost.h"

class CFileSetting;
class CModeList;
class IModeBuilder;
namespace SOUI {
class SPartRecordBar;
}
using SOUI::SPartRecordBar;

namespace ombrilo::core {

// The region dialog, its frame, the window picker, the window watcher and the
// screenshot flash come through the modes' dialog interface.
class IBllMainUI : public IModeDialogs {
public:
    virtual ~IBllMainUI() = default;

    // The keyboard-and-mouse overlay, created hidden when the business object
    // is built.
    virtual void CreateKeyboardOverlay() = 0;
    // The paint toolbar and the floating ball (hidden), then the main window;
    // the main window's record bar.
    virtual SPartRecordBar* CreateWindows() = 0;
    // The keyboard overlay, the main window, the floating ball and the paint
    // toolbar, in that order.
    virtual void DestroyWindows() = 0;

    // The tip dialog, modal over the top owner of the modal stack; texts are
    // already translated. 1, 2 or 8 for the pressed button, 100 when the
    // modal stack closed it. An empty cancel text shows one button.
    virtual int ShowTip(const std::wstring& title, const std::vector<std::wstring>& lines, const std::wstring& ok,
                        const std::wstring& cancel) = 0;
    virtual void ShowToast(const std::wstring& text) = 0;
    // The settings dialog and the keyboard-overlay settings dialog, modal
    // over the top owner; their results.
    virtual int RunOptionsDialog() = 0;
    virtual int RunKeyboardOptions() = 0;

    // The main view for the current mode.
    virtual void UpdateView(CModeList* modes, CFileSetting* setting) = 0;
    // The record bar, the mode view and the floating ball's buttons from the
    // output's state of the current builder (may be null).
    virtual void UpdateRecordState(IModeBuilder* builder, CFileSetting* setting) = 0;
    // The record bar's audio switches, mutes and volumes.
    virtual void UpdateAudio(SPartRecordBar* bar, CFileSetting* setting) = 0;
    // Page 1 is the recorded-file page.
    virtual void SetViewPage(int page) = 0;
    // The main window hides itself for exit (the settings are saved there).
    virtual void CloseToExit() = 0;

    // Around a recording (the modes' start and stop).
    virtual void MinimizeMainWindow() = 0;
    virtual void ActivateMainWindow() = 0;
    virtual void ShowLoading(const std::wstring& text) = 0;
    virtual void UpdateFlow(bool show, bool force) = 0;
    // False when the countdown was closed before its end.
    virtual bool RunCountdown(SOUI::HWND owner, int monitor) = 0;
    // The tip before a window recording; 1 when confirmed.
    virtual int RunWindowTip() = 0;
    // The recording has ended: the loading window hidden, the elapsed time of
    // the record bar and the floating ball back to 0, the paint tool hidden
    // and cleared.
    virtual void ResetAfterRecording() = 0;
};

}  // namespace ombrilo::core
