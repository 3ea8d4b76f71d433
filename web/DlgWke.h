#pragma once
// The modal dialog that shows one page of the web service; kind 5 is the
// About page. Results: 2 closed by the user, 8 closed by the page
// ("jsAboutDlgNotify"(-1)), or the code that message 0x485 brought.
#include "web/DlgWebBase.h"

namespace SOUI {

enum : UINT { UM_WKE_PAGE_CMD = 0x485 };

class SDlgWke : public SDlgWebBase {
public:
    void SetPageKind(int kind) { m_pageKind = kind; }
    int GetPageKind() const { return m_pageKind; }
    // Page sizes by kind in layout units; unknown kinds get 400 x 400.
    static CSize GetPageSize(int kind);

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD msgMapID = 0) override;

protected:
    void OnLoadResult(int code) override;
    void BindPageFunctions() override;
    std::wstring ResolvePageUrl() override;
    CSize GetReloadSize() const override { return GetPageSize(m_pageKind); }

private:
    void OnPageCommand(int code);
    int m_pageKind = 1;
};

}  // namespace SOUI
