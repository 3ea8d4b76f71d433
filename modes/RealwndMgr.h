#pragma once
// The program's real-window handler: layouts' real windows of class
// "obsPlayer" get a scene preview; other classes get nothing.
#include "platform/soui/SApp.h"

class CObsPlayer;

class CRealwndMgr : public SOUI::IRealWndHandler {
public:
    SOUI::HWND OnRealWndCreate(SOUI::SRealWnd* wnd) override;
    void OnRealWndDestroy(SOUI::SRealWnd* wnd) override;
    // Sends the player its WM_INITDIALOG: on X the child window has its
    // final parent only once create returned, and the display is made on it.
    SOUI::BOOL OnRealWndInit(SOUI::SRealWnd* wnd) override;
    SOUI::BOOL OnRealWndSize(SOUI::SRealWnd* wnd) override { return FALSE; }

    // The player of a real window (its user data), or null.
    static CObsPlayer* GetPlayer(SOUI::SRealWnd* wnd);
};
