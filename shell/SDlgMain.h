#pragma once
// The program's main window: routes the user's input on the main view to
// the business object, owns the global hot keys' handling, the tray
// commands, and decides closing, hiding and exiting.
#include <functional>

#include "common/StateUtil.h"
#include "shell/SViewMain.h"

namespace SOUI {

// Messages other windows post to the main window.
constexpr UINT kMsgExitRequest = 0x479;
constexpr UINT kMsgRefreshView = 0x69A;

// Commands of the tray menu and the tips.
enum : int {
    kCmdOptions = 101,
    kCmdToggleRecord = 102,
    kCmdStopRecord = 103,
    kCmdToggleFlow = 105,
    kCmdShowMain = 106,
    kCmdExit = 107,
};

class SDlgMain : public SViewMain, public CStateUtil {
public:
    static SDlgMain* Instance();
    // Destroys the window if it is still there and frees the object.
    static void DestroyInstance();

    // Creates the window hidden, initialises it, centres it and applies the
    // layout corrections.
    BOOL Create();
    // The last step of an exit: saves the settings and destroys the window,
    // which ends the message loop.
    void CloseToExit();
    bool IsInitialised() const { return m_initialised; }

    // The close button and WM_CLOSE: prompt, hide to the tray, or exit.
    void OnCloseRequest();
    // Hides to the tray; where no tray exists, minimises instead so that the
    // program can still be reached.
    void HideToTray();
    void OnHotkey(int id);
    // Shows the webcam window with the last or first camera, or closes it.
    void OnCameraHotkey(IModeBuilder* builder);
    void OnCommandId(int id);

    // Hooks of the windows around the main window (floating ball, close
    // prompt, tray); unset hooks fall back to the plain behaviour.
    struct Hooks {
        // The close prompt: 1 exit, 2 hide, anything else nothing.
        std::function<int()> closePrompt;
        std::function<bool()> isFlowVisible;
        std::function<void(bool)> showFlow;
        std::function<bool()> hasTray;
    };
    Hooks& GetHooks() { return m_hooks; }

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD msgMapID = 0) override;
    BOOL OnEvent(EventArgs* e) override;

private:
    SDlgMain();
    ~SDlgMain() override;
    LRESULT OnInitDialog();
    void OnSize(WPARAM kind);
    void ApplyLayoutCorrections();
    void Refresh();

    bool m_initialised = false;
    Hooks m_hooks;
};

}  // namespace SOUI
