#include "modes/RealwndMgr.h"

#include "modes/ObsPlayer.h"
#include "platform/soui/SControls.h"

using namespace SOUI;

namespace {
bool IsPlayerClass(SRealWnd* wnd) { return wnd && wnd->GetWndClass() == L"obsPlayer"; }
}  // namespace

HWND CRealwndMgr::OnRealWndCreate(SRealWnd* wnd) {
    if (!IsPlayerClass(wnd) || !wnd->GetContainer()) return 0;
    auto* player = new CObsPlayer(wnd);
    HWND hwnd = player->Create(wnd->GetContainer()->m_hWnd, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, 0);
    if (!hwnd) {
        delete player;
        return 0;
    }
    wnd->SetData(player);
    return hwnd;
}

BOOL CRealwndMgr::OnRealWndInit(SRealWnd* wnd) {
    if (CObsPlayer* player = GetPlayer(wnd)) player->SendMessage(WM_INITDIALOG);
    return FALSE;
}

void CRealwndMgr::OnRealWndDestroy(SRealWnd* wnd) {
    CObsPlayer* player = GetPlayer(wnd);
    if (!player) return;
    wnd->SetData(nullptr);
    player->DestroyWindow();
    delete player;
}

CObsPlayer* CRealwndMgr::GetPlayer(SRealWnd* wnd) {
    return IsPlayerClass(wnd) ? static_cast<CObsPlayer*>(wnd->GetData()) : nullptr;
}
