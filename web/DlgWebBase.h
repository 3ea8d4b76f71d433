#pragma once
// The base of the dialogs that host a web page: a caption, the page, a
// loading view and an error view with a reload link, on the layout
// "LAYOUTGLOBAL:XML_WKEDLG". The page gets "jsCopyTextData",
// "jsCommonTipDlg" and "jsGetSystemInfo"; subclasses bind more and hear every
// load result through OnLoadResult.
#include <string>

#include "uikit/SDlgBase.h"
#include "web/IWebView.h"

namespace SOUI {

class SWkeWebkit;

class SDlgWebBase : public SDlgBase {
public:
    SDlgWebBase();
    ~SDlgWebBase() override;

    // The address to load, set before the dialog runs.
    void SetPageUrl(const std::wstring& url) { m_pageUrl = url; }
    const std::wstring& GetPageUrl() const { return m_pageUrl; }
    ombrilo::web::IWebView* GetWebView() const;
    int GetLastResult() const { return m_lastResult; }
    bool IsLoadingShown() const { return m_loadingShown; }
    bool IsErrorShown() const;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD msgMapID = 0) override;
    BOOL OnEvent(EventArgs* e) override;

    void ShowLoading(bool show);
    void ShowError(bool show);
    // The window's width for the error view: 160, or what its texts need.
    int ErrorViewWidth();
    void ShowCaption(bool show);
    void ApplyPageStyle(int corner);
    // With reload the loading view shows first.
    void LoadPage(bool reload);

protected:
    // 0 loaded, -9999 failed, -9998 timed out.
    virtual void OnLoadResult(int code) = 0;
    // Binds the page functions before each load; the base binds its three.
    virtual void BindPageFunctions();
    // The address to load now (the stored one unless a subclass knows better).
    virtual std::wstring ResolvePageUrl() { return m_pageUrl; }
    // The size the window takes for a reload, in layout units.
    virtual CSize GetReloadSize() const { return CSize(400, 400); }
    void OnInitDialog();
    void OnLoadNotify(int result);
    void OnFlush();
    void ResizeClient(int width, int height);
    CRect RootPadding() const;

    SWindow* m_root = nullptr;
    SWindow* m_error = nullptr;
    SWindow* m_caption = nullptr;
    SWindow* m_loading = nullptr;
    SWkeWebkit* m_wke = nullptr;
    SWindow* m_title = nullptr;
    int m_lastResult = -9999;
    bool m_closeAllowed = true;
    bool m_loadingShown = false;
    bool m_initialised = false;
    std::wstring m_pageUrl;
};

}  // namespace SOUI
