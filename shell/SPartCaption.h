#pragma once
// The caption strip of the main window: title, menu and window buttons. It
// also ends the start-up: progress to the loading splash, the splash's exit,
// showing the main window and the automatic update check.
#include "uikit/SCtrlPart.h"

namespace SOUI {

// Posted to the main window by the caption's initialisation; comes back to
// the caption as the start-up completion.
constexpr UINT kMsgStartupComplete = 0x482;

class SPartCaption : public ISCtrlPartHandler {
public:
    SPartCaption(SHostWnd* host, SCtrlPart* part);
    ~SPartCaption() override;

    void OnInit() override;
    void OnCommand(UINT notifyCode, int id, HWND ctl) override;
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    LRESULT OnCopyData(WPARAM, LPARAM) override { return 0; }

    bool IsExiting() const { return m_exiting; }
    void SetUpdateCheck(bool on) { m_checkUpdate = on; }

    // The addresses of the menu's help and community entries.
    static SStringW HelpUrl();
    static SStringW CommunityUrl();

protected:
    bool OnMenuClick(EventArgs* e);
    void StartupComplete();
    // True when the updater was started.
    bool RunUpdateCheck(bool interactive);

    SWindow* m_title = nullptr;
    SWindow* m_btnMenu = nullptr;
    SStringW m_menuRes = L"SMENUEX:menu";
    bool m_exiting = false;
    bool m_checkUpdate = true;
};

class SPartCaptionOvs : public SPartCaption {
public:
    SPartCaptionOvs(SHostWnd* host, SCtrlPart* part);
};

}  // namespace SOUI
