#include "shell/SPartBottom.h"

#include "shell/WebLinks.h"
#include "uikit/ThemeName.h"
#include "web/AccountModule.h"
#include "web/UpdateCheck.h"

namespace SOUI {

namespace {
constexpr const wchar_t* kProductPath = L"/screen-recorder";
constexpr const wchar_t* kContactPath = L"/contact";

}  // namespace

SPartBottom::SPartBottom(SHostWnd* host, SCtrlPart* part) : ISCtrlPartHandler(host, part) {}

SPartBottom::~SPartBottom() {
    if (m_btnWeb) m_btnWeb->GetEventSet()->unsubscribeEvent(EVT_CMD, Subscriber(&SPartBottom::OnWebClick, this));
    if (m_btnSupport)
        m_btnSupport->GetEventSet()->unsubscribeEvent(EVT_CMD, Subscriber(&SPartBottom::OnSupportClick, this));
    if (m_btnUpdate)
        m_btnUpdate->GetEventSet()->unsubscribeEvent(EVT_CMD, Subscriber(&SPartBottom::OnUpdateClick, this));
}

SPartBottomOvs::SPartBottomOvs(SHostWnd* host, SCtrlPart* part) : SPartBottom(host, part) {
    const SStringW theme = ombrilo::uikit::GetThemeName();
    if (theme == L"dark" || theme == L"panda")
        SetButtonSkins(L"gs_os_btn_web_black", L"gs_os_btn_customer_black", L"gs_os_btn_update_black");
    else
        SetButtonSkins(L"gs_os_btn_web", L"gs_os_btn_customer", L"gs_os_btn_update");
    m_requestAd = false;
}

bool SPartBottom::IsNewerVersion(const SStringW& latest, const SStringW& current) {
    // Numbers compared part by part: "4.0.10" is newer than "4.0.9".
    return !latest.empty() && ombrilo::web::CompareVersion(latest, current) > 0;
}

void SPartBottom::SetButtonSkins(const SStringW& web, const SStringW& support, const SStringW& update) {
    if (!web.empty()) m_skinWeb = web;
    if (!support.empty()) m_skinSupport = support;
    if (!update.empty()) m_skinUpdate = update;
    if (m_initialised) ApplySkins();
}

void SPartBottom::ApplySkins() {
    if (m_btnWeb && !m_skinWeb.empty()) m_btnWeb->SetAttribute(SStringW(L"skin"), m_skinWeb);
    if (m_btnSupport && !m_skinSupport.empty()) m_btnSupport->SetAttribute(SStringW(L"skin"), m_skinSupport);
    if (m_btnUpdate && !m_skinUpdate.empty()) m_btnUpdate->SetAttribute(SStringW(L"skin"), m_skinUpdate);
}

void SPartBottom::OnInit() {
    m_btnWeb = FindChildByName(L"btn_web");
    m_btnSupport = FindChildByName(L"btn_customer");
    m_btnUpdate = FindChildByName(L"btn_update");
    m_version = FindChildByName(L"version");
    ApplySkins();
    if (m_btnWeb) m_btnWeb->GetEventSet()->subscribeEvent(EVT_CMD, &SPartBottom::OnWebClick, this);
    if (m_btnSupport) m_btnSupport->GetEventSet()->subscribeEvent(EVT_CMD, &SPartBottom::OnSupportClick, this);
    if (m_btnUpdate) m_btnUpdate->GetEventSet()->subscribeEvent(EVT_CMD, &SPartBottom::OnUpdateClick, this);

    IAccountProduct* product = CAccountModule::Instance()->GetProductInfo();
    const SStringW current = product ? product->GetVersion() : SStringW();
    if (m_version) m_version->SetWindowText(m_version->tr(L"版本号：v") + current);
    if (m_btnUpdate) {
        bool show = false;
        if (m_checkLatest)
            if (IAccountConfig* config = CAccountModule::Instance()->GetConfig())
                show = IsNewerVersion(config->GetLatestVersion(), current);
        m_btnUpdate->SetVisible(show ? TRUE : FALSE);
    }
    m_initialised = true;
}

bool SPartBottom::OpenUrl(HWND, const SStringW& url, const SStringW& fallback) {
    const SStringW target = url.empty() ? fallback : url;
    return ombrilo::shell::OpenSitePage(target.c_str());
}

bool SPartBottom::OpenSupport() {
    IAccountConfig* config = CAccountModule::Instance()->GetConfig();
    return OpenUrl(GetHost()->m_hWnd, config ? config->GetValue(L"kfurl") : SStringW(),
                   ombrilo::shell::SiteUrl(kContactPath));
}

bool SPartBottom::RequestUpdate() {
    GetHost()->PostMessage(WM_COMMAND, 4, 0);
    return true;
}

bool SPartBottom::OnWebClick(EventArgs*) {
    IAccountConfig* config = CAccountModule::Instance()->GetConfig();
    OpenUrl(GetHost()->m_hWnd, config ? config->GetHomePageUrl() : SStringW(), ombrilo::shell::SiteUrl(kProductPath));
    return true;
}

bool SPartBottom::OnSupportClick(EventArgs*) {
    OpenSupport();
    return true;
}

bool SPartBottom::OnUpdateClick(EventArgs*) {
    RequestUpdate();
    return true;
}

}  // namespace SOUI
