#pragma once
// Gives "obsPlayer" elements a scene player, as the program's real-window
// handler does. (The shell still installs an interim handler of the same
// class name as the modes' one, so a program linking both cannot name the
// modes' handler.)
#include "modes/ObsPlayer.h"
#include "platform/soui/SApp.h"
#include "platform/soui/SControls.h"

namespace ombrilo::dialogs::test {

class PlayerHandler : public SOUI::IRealWndHandler {
public:
    SOUI::HWND OnRealWndCreate(SOUI::SRealWnd* wnd) override {
        if (wnd->GetWndClass() != L"obsPlayer" || !wnd->GetContainer()) return 0;
        auto* player = new CObsPlayer(wnd);
        SOUI::HWND hwnd = player->Create(wnd->GetContainer()->m_hWnd, SOUI::WS_CHILD | SOUI::WS_VISIBLE, 0, 0, 0, 0, 0);
        if (!hwnd)
            delete player;
        else
            wnd->SetData(player);
        return hwnd;
    }
    SOUI::BOOL OnRealWndInit(SOUI::SRealWnd* wnd) override {
        if (auto* player = static_cast<CObsPlayer*>(wnd->GetData())) player->SendMessage(SOUI::WM_INITDIALOG);
        return FALSE;
    }
    void OnRealWndDestroy(SOUI::SRealWnd* wnd) override {
        auto* player = static_cast<CObsPlayer*>(wnd->GetData());
        wnd->SetData(nullptr);
        if (!player) return;
        player->DestroyWindow();
        delete player;
    }
    SOUI::BOOL OnRealWndSize(SOUI::SRealWnd*) override { return FALSE; }
};

}  // namespace ombrilo::dialogs::test
