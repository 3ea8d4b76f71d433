#pragma once
// Tab control with stacked pages: only the current page is shown. Headers
// take tabHeight pixels at the top (the program's layouts use 0).
#include "platform/soui/SWindow.h"

namespace SOUI {

class EventTabSelChanging : public TplEventArgs<EVT_TAB_SELCHANGING> {
public:
    using TplEventArgs::TplEventArgs;
    int uOldSel = -1, uNewSel = -1;
    bool bCancel = false;
};
class EventTabSelChanged : public TplEventArgs<EVT_TAB_SELCHANGED> {
public:
    using TplEventArgs::TplEventArgs;
    int uNewSel = -1, uOldSel = -1;
};

class STabPage : public SWindow {
    SOUI_CLASS_NAME(STabPage, SWindow, L"page")
public:
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    const SStringW& GetTitle() const { return m_title; }

private:
    SStringW m_title;
};

class STabCtrl : public SWindow {
    SOUI_CLASS_NAME(STabCtrl, SWindow, L"tabctrl")
public:
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    bool CreateChildren(const pugi::xml_node& node) override;
    using SWindow::CreateChildren;
    // Raises 11000 (may cancel) then 11001; false for a bad index or a cancel.
    virtual BOOL SetCurSel(int index);
    int GetCurSel() const { return m_curSel; }
    int GetItemCount() const { return int(Pages().size()); }
    STabPage* GetItem(int index) const;
    void UpdateChildrenPosition() override;

protected:
    void OnInitFinished(const pugi::xml_node& node) override;
    std::vector<STabPage*> Pages() const;
    void ShowOnly(int index);
    int m_curSel = 0;
    int m_tabHeight = 0;
};

}  // namespace SOUI
