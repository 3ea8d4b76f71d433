#include "web/DlgWke.h"

#include "common/FileIni.h"
#include "platform/soui/SMessage.h"
#include "web/AccountModule.h"
#include "web/BLLEventReport.h"

namespace SOUI {

CSize SDlgWke::GetPageSize(int kind) { return kind == 5 ? CSize(750, 470) : CSize(400, 400); }

BOOL SDlgWke::ProcessWindowMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT& lResult, DWORD id) {
    if (msg == UM_WKE_PAGE_CMD) {
        OnPageCommand(static_cast<int>(static_cast<intptr_t>(wp)));
        return TRUE;
    }
    return SDlgWebBase::ProcessWindowMessage(h, msg, wp, lp, lResult, id);
}

std::wstring SDlgWke::ResolvePageUrl() {
    return m_pageKind == 5 ? CAccountModule::Instance()->GetAboutPageUrl() : GetPageUrl();
}

void SDlgWke::BindPageFunctions() {
    SDlgWebBase::BindPageFunctions();
    ombrilo::web::IWebView* view = GetWebView();
    if (!view || m_pageKind != 5) return;
    HWND self = m_hWnd;
    view->BindFunction(L"jsAboutDlgNotify", [self](const std::vector<std::wstring>& args) {
        int code = args.empty() ? 0 : WToI(args[0]);
        if (code == -1) SOUI::PostMessage(self, UM_WKE_PAGE_CMD, static_cast<WPARAM>(-1), 0);
        // Only web addresses: never a local program or document.
        if (code == 2 && args.size() > 1) ombrilo::web::OpenWebUrl(args[1]);
    });
}

void SDlgWke::OnLoadResult(int code) {
    if (code == -9999 || code == -9998) CBLLEventReport::Instance()->ReportPageLoadFail(GetPageUrl());
}

void SDlgWke::OnPageCommand(int code) {
    if (code == -1)
        EndDialog(8);
    else if (code == 0 || code == 1 || (code <= -2 && code >= -5))
        EndDialog(code);
}

}  // namespace SOUI
