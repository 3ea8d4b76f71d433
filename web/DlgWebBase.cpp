#include "web/DlgWebBase.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

#include "common/FileIni.h"
#include "platform/soui/SApp.h"
#include "platform/soui/SMessage.h"
#include "web/AccountModule.h"
#include "web/WkeWebkit.h"

namespace SOUI {

namespace {
constexpr int kLoadingSize = 140;
constexpr int kErrorSize = 160;
// The error view's inset in the window (shadow padding and its own margin),
// and the room kept on each side of its texts.
constexpr int kErrorInset = 10;
constexpr int kErrorTextMargin = 14;
constexpr DWORD kAwBlend = 0x80000;
}  // namespace

SDlgWebBase::SDlgWebBase() : SDlgBase(L"LAYOUTGLOBAL:XML_WKEDLG") {}
SDlgWebBase::~SDlgWebBase() = default;

ombrilo::web::IWebView* SDlgWebBase::GetWebView() const { return m_wke ? m_wke->GetWebView() : nullptr; }
bool SDlgWebBase::IsErrorShown() const { return m_error && m_error->IsVisible(); }

BOOL SDlgWebBase::ProcessWindowMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT& lResult, DWORD id) {
    switch (msg) {
        case WM_INITDIALOG:
            SDlgBase::ProcessWindowMessage(h, msg, wp, lp, lResult, id);
            OnInitDialog();
            lResult = 1;
            return TRUE;
        case UM_WKE_LOADED:
            if (m_hWnd) OnLoadNotify(static_cast<int>(static_cast<intptr_t>(wp)));
            return TRUE;
        case WM_CLOSE:
            if (m_closeAllowed) EndDialog(2);
            return TRUE;
        default: return SDlgBase::ProcessWindowMessage(h, msg, wp, lp, lResult, id);
    }
}

BOOL SDlgWebBase::OnEvent(EventArgs* e) {
    if (e->GetID() != EVT_CMD) return FALSE;
    if (e->nameFrom == L"btn_close") {
        if (m_closeAllowed) EndDialog(2);
        return TRUE;
    }
    if (e->nameFrom == L"btn_flush") {
        OnFlush();
        return TRUE;
    }
    if (e->nameFrom == L"btn_fail_cutomer") {
        ombrilo::web::OpenWebUrl(CAccountModule::Instance()->GetConfig()->GetValue(L"kfurl"));
        return TRUE;
    }
    return FALSE;
}

void SDlgWebBase::OnInitDialog() {
    m_root = FindChildByName(L"wnd_root");
    m_error = FindChildByName(L"wnd_error");
    m_caption = FindChildByName(L"caption_wke");
    m_loading = FindChildByName(L"wnd_loading");
    m_wke = FindChildByName2<SWkeWebkit>(L"wke_test");
    m_title = FindChildByName(L"title_name");
    if (m_error) m_error->SetVisible(FALSE);
    ShowCaption(false);
    ApplyPageStyle(4);
    LoadPage(true);
    m_initialised = true;
}

void SDlgWebBase::BindPageFunctions() {
    ombrilo::web::IWebView* view = GetWebView();
    if (!view) return;
    view->BindFunction(L"jsCopyTextData", [](const std::vector<std::wstring>& args) {
        if (QClipboard* cb = QGuiApplication::clipboard())
            cb->setText(QString::fromStdWString(args.empty() ? std::wstring() : args[0]));
    });
    HWND self = m_hWnd;
    // The view is this dialog's own, so its host is this dialog.
    view->BindFunction(L"jsCommonTipDlg",
                       [self](const std::vector<std::wstring>&) { SOUI::PostMessage(self, WM_CLOSE, 0, 0); });
    view->BindValue(L"jsGetSystemInfo", CAccountModule::Instance()->GetWebPage()->GetSystemInfo());
}

void SDlgWebBase::LoadPage(bool reload) {
    if (reload) {
        ShowLoading(true);
        CenterWindow(0);
    }
    BindPageFunctions();
    m_lastResult = -9999;
    m_closeAllowed = true;
    m_pageUrl = ResolvePageUrl();
    if (m_wke) m_wke->SetAttribute(L"url", m_pageUrl.c_str());
    if (m_pageUrl.empty() || !GetWebView()) {
        ShowLoading(false);
        ShowCaption(false);
        ShowError(true);
    }
}

CRect SDlgWebBase::RootPadding() const { return GetRoot() ? GetRoot()->GetStyle().padding : CRect(); }

void SDlgWebBase::ResizeClient(int width, int height) {
    CRect rc = GetWindowRect();
    SetWindowPos(0, rc.left, rc.top, width, height, SWP_NOZORDER | SWP_NOMOVE);
}

void SDlgWebBase::ShowLoading(bool show) {
    if (m_loading) m_loading->SetVisible(show ? TRUE : FALSE);
    if (show) {
        CRect pad = RootPadding();
        ResizeClient(kLoadingSize + pad.left + pad.right, kLoadingSize + pad.top + pad.bottom);
        if (m_wke) m_wke->SetAttribute(L"size", L"0,0");
    } else if (m_wke) {
        m_wke->SetAttribute(L"size", L"-2,-2");
    }
    m_loadingShown = show;
    UpdateLayout();
}

void SDlgWebBase::ShowError(bool show) {
    if (m_error) m_error->SetVisible(show ? TRUE : FALSE);
    if (show) {
        ResizeClient(ErrorViewWidth(), kErrorSize);
        CenterWindow(0);
        ApplyPageStyle(4);
    }
    if (m_wke) m_wke->SetVisible(show ? FALSE : TRUE);
    UpdateLayout();
}

int SDlgWebBase::ErrorViewWidth() {
    if (!m_error) return kErrorSize;
    auto width = [this](const wchar_t* name) {
        SWindow* w = m_error->FindChildByName(name);
        return w ? w->MeasureText(w->GetWindowText()).cx : 0;
    };
    // The sentence and its link share a line (3 pixels apart).
    const int text = std::max(width(L"txt_fail") + 3 + width(L"btn_flush"), width(L"btn_fail_cutomer"));
    return std::max(kErrorSize, text + 2 * (kErrorInset + kErrorTextMargin));
}

void SDlgWebBase::ShowCaption(bool show) {
    if (!m_caption) return;
    m_caption->SetAttribute(L"pos", show ? L"0,0,-0,41" : L"0,0,0,0");
    m_caption->SetVisible(show ? TRUE : FALSE);
}

void SDlgWebBase::ApplyPageStyle(int radius) {
    if (m_wke) {
        m_wke->SetAttribute(L"corner", std::to_wstring(radius).c_str());
        m_wke->SetAttribute(L"class", L"gts_wke_bkgnd_page");
    }
    if (m_root) m_root->SetAttribute(L"class", radius ? L"gts_wke_bkgnd_round" : L"gts_wke_bkgnd_normal");
    if (GetRoot()) GetRoot()->SetAttribute(L"skin", radius ? L"gs_bg_round_shadow" : L"gs_bg_border_shadow");
}

void SDlgWebBase::OnLoadNotify(int result) {
    if (result == 0) {
        m_lastResult = 0;
        ShowError(false);
        CSize content = m_wke ? m_wke->GetContentSize() : CSize(0, 0);
        CRect pad = RootPadding();
        int captionHeight = (m_caption && m_caption->IsVisible()) ? m_caption->GetWindowRect().Height() : 0;
        ApplyPageStyle(0);
        ShowCaption(false);
        bool wasLoading = m_loadingShown;
        ResizeClient(content.cx + pad.left + pad.right, content.cy + pad.top + pad.bottom + captionHeight);
        CenterWindow(0);
        ShowLoading(false);
        if (wasLoading) AnimateHostWindow(80, kAwBlend);
        CenterWindow(0);
        if (m_wke) m_wke->SetFocus();
        OnLoadResult(0);
        return;
    }
    if (result == -9999 || result == -9998) {
        m_lastResult = result;
        ShowCaption(false);
        ShowLoading(false);
        ShowError(true);
        AnimateHostWindow(80, kAwBlend);
        OnLoadResult(result);
    }
}

void SDlgWebBase::OnFlush() {
    CSize size = GetReloadSize();
    CRect pad = RootPadding();
    ResizeClient(size.cx + pad.left + pad.right, size.cy + pad.top + pad.bottom);
    // The retry keeps its time-out, so a hanging page ends in the error view again.
    if (m_wke) m_wke->SetLoadWatch(true);
    if (m_error) m_error->SetVisible(FALSE);
    ShowCaption(false);
    LoadPage(true);
}

}  // namespace SOUI
