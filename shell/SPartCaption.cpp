#include "shell/SPartCaption.h"

#include "common/StrConv.h"
#include "common/WindowHelpers.h"
#include "core/ProductInfo.h"
#include "shell/AppStartup.h"
#include "shell/LoadingPipeServer.h"
#include "shell/MessageHandlers.h"
#include "shell/WebLinks.h"
#include "uikit/ModalWndStack.h"
#include "uikit/SDlgTipChina.h"
#include "web/AccountModule.h"
#include "web/DlgWke.h"
#include "web/UpdateCheck.h"

namespace SOUI {

namespace {
constexpr const wchar_t* kHelpPath = L"/screen-recorder/help.html";
constexpr const wchar_t* kCommunityPath = L"/community";

SStringW ConfigValue(const wchar_t* key) {
    IAccountConfig* config = CAccountModule::Instance()->GetConfig();
    return config ? config->GetValue(key) : SStringW();
}

}  // namespace

SPartCaption::SPartCaption(SHostWnd* host, SCtrlPart* part) : ISCtrlPartHandler(host, part) {}

SPartCaption::~SPartCaption() {
    if (m_btnMenu) m_btnMenu->GetEventSet()->unsubscribeEvent(EVT_CMD, Subscriber(&SPartCaption::OnMenuClick, this));
}

SPartCaptionOvs::SPartCaptionOvs(SHostWnd* host, SCtrlPart* part) : SPartCaption(host, part) {
    m_menuRes = L"LAYOUTGLOBAL:menu_caption_ovs";
}

SStringW SPartCaption::HelpUrl() {
    SStringW url = ConfigValue(L"jcurl");
    return url.empty() ? ombrilo::shell::SiteUrl(kHelpPath) : url;
}

SStringW SPartCaption::CommunityUrl() {
    SStringW url = ConfigValue(L"squrl");
    return url.empty() ? ombrilo::shell::SiteUrl(kCommunityPath) : url;
}

void SPartCaption::OnInit() {
    SHostWnd* host = GetHost();
    CModalWndStack::Instance()->AddTopWnd(host->m_hWnd);
    m_title = FindChildByName(L"text_title");
    m_btnMenu = FindChildByName(L"btn_menu");
    if (m_btnMenu) m_btnMenu->GetEventSet()->subscribeEvent(EVT_CMD, &SPartCaption::OnMenuClick, this);
    if (m_title) m_title->SetWindowText(kProductTitle);
    host->SetWindowText(kProductTitle);

    auto& splash = CLoadingPipeServer::Instance();
    splash.SendState("The program is launching...");
    splash.SendProgress(30);
    splash.SendProgress(60);
    host->PostMessage(kMsgStartupComplete, 0, 0);
}

LRESULT SPartCaption::OnMessage(UINT msg, WPARAM, LPARAM) {
    if (msg == kMsgStartupComplete)
        StartupComplete();
    else
        SetMsgHandled(FALSE);
    return 0;
}

void SPartCaption::StartupComplete() {
    auto& splash = CLoadingPipeServer::Instance();
    splash.SendProgress(80);
    splash.SendProgress(100);
    splash.SendExit();
    ombrilo::shell::MarkStartupStep("splash ended");
    // With a splash up, the start-up's first show (without activation) waits
    // until the splash is gone.
    if (!GetHost()->IsWindowVisible()) GetHost()->ShowWindow(SW_SHOWNA);
    GetHost()->ShowWindow(SW_SHOWNORMAL);
    ombrilo::shell::MarkStartupStep("main window shown");
    if (m_checkUpdate && RunUpdateCheck(false)) {
        m_exiting = true;
        GetHost()->PostMessage(WM_CLOSE);
    }
    CModalWndStack::Instance()->MakeDialogsTopmost();
}

bool SPartCaption::RunUpdateCheck(bool interactive) {
    CUpdateCheck check;
    check.SetTipRunner([](HWND owner, const ombrilo::web::UpdateTip& tip) {
        SDlgTipChina dlg(tip.title, tip.okText, tip.cancelText);
        dlg.AddLine(tip.line);
        return dlg.DoModal(owner);
    });
    return check.CheckUpdate(GetDesktopWindow(), CAccountModule::Instance()->GetHost(), interactive);
}

bool SPartCaption::OnMenuClick(EventArgs*) {
    if (!m_btnMenu) return true;
    SMenuEx menu;
    if (!menu.LoadMenu(m_menuRes)) return true;
    CRect rc = m_btnMenu->GetWindowRect();
    POINT pt{rc.left, rc.bottom + ScalePercent(10, GetHost()->GetScale())};
    GetHost()->ClientToScreen(&pt);
    menu.TrackPopupMenu(0, pt.x, pt.y, GetHost()->m_hWnd);
    return true;
}

void SPartCaption::OnCommand(UINT notifyCode, int id, HWND) {
    if (notifyCode != 0) {
        SetMsgHandled(FALSE);
        return;
    }
    switch (id) {
        case 1: ombrilo::shell::OpenSitePage(HelpUrl().c_str()); break;
        case 3: ombrilo::shell::OpenSitePage(CommunityUrl().c_str()); break;
        case 4:
            if (m_checkUpdate && RunUpdateCheck(true)) {
                m_exiting = true;
                GetHost()->PostMessage(WM_CLOSE);
            }
            break;
        case 6: {
            // Without a web address the page could only show its error view.
            if (CAccountModule::Instance()->GetAboutPageUrl().empty()) {
                ombrilo::shell::ShowFailureTip(L"提示", {L"未配置网站地址，无法打开该页面。"});
                break;
            }
            SDlgWke about;
            about.SetPageKind(5);
            about.DoModal(CModalWndStack::Instance()->GetTopOwner());
            break;
        }
        default: SetMsgHandled(FALSE); break;
    }
}

}  // namespace SOUI
