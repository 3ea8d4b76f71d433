#pragma once
// The modal dialog that shows one page of the web service (the About page
// is kind 5): a loading view first, then the page at its content size, or an
// error view with a reload link. The page talks back through script
// functions; message 0x485 carries its commands.
#include <string>

#include "platform/soui/SHostWnd.h"
#include "web/IWebView.h"

namespace SOUI {

class SWkeWebkit;

enum : UINT { UM_WKE_PAGE_CMD = 0x485 };

class SDlgWke : public SHostDialog {
public:
    SDlgWke();
    ~SDlgWke() override;

    void SetPageKind(int kind) { m_pageKind = kind; }
    int GetPageKind() const { return m_pageKind; }
    // The address to load; kind 5 takes the About page's address instead.
    void SetPageUrl(const std::wstring& url) { m_pageUrl = url; }
    const std::wstring& GetPageUrl() const { return m_pageUrl; }
    ombrilo::web::IWebView* GetWebView() const;
    int GetLastResult() const { return m_lastResult; }
    bool IsLoadingShown() const { return m_loadingShown; }
    bool IsErrorShown() const;

    // Page sizes by kind in layout units; unknown kinds get 400 x 400.
    static CSize GetPageSize(int kind);

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD msgMapID = 0) override;
    BOOL OnEvent(EventArgs* e) override;

private:
    void OnInitDialog();
    void LoadPage();
    void OnLoadNotify(int result);
    void OnPageCommand(int code);
    void OnFlush();
    void ShowLoading(bool show);
    void ShowError(bool show);
    void ShowCaption(bool show);
    void ApplyStyle(int radius);
    void ResizeClient(int width, int height);
    CRect RootPadding() const;
    void BindCommonFunctions();

    SWindow* m_root = nullptr;
    SWindow* m_error = nullptr;
    SWindow* m_caption = nullptr;
    SWindow* m_loading = nullptr;
    SWkeWebkit* m_wke = nullptr;
    SWindow* m_title = nullptr;
    int m_pageKind = 1;
    int m_lastResult = -9999;
    bool m_closeAllowed = true;
    bool m_loadingShown = false;
    bool m_initialised = false;
    std::wstring m_pageUrl;
};

}  // namespace SOUI
