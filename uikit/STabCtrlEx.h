#pragma once
// Tab control whose pages are all stacked in one scroll view beside a
// vertical strip of tabs: choosing a tab scrolls its page to the top, and
// scrolling selects the tab of the page now at the top.
#include "platform/soui/STabCtrl.h"
#include "platform/soui/SWindow.h"

#include <pugixml.hpp>

#include <memory>
#include <vector>

namespace SOUI {

class SScrollView;
class ISkinObj;

enum : int { EVT_TAB_ITEMHOVER = 11002, EVT_TAB_ITEMLEAVE = 11003 };

class EventTabItemHover : public TplEventArgs<EVT_TAB_ITEMHOVER> {
public:
    using TplEventArgs::TplEventArgs;
    int iHover = -1;
};
class EventTabItemLeave : public TplEventArgs<EVT_TAB_ITEMLEAVE> {
public:
    using TplEventArgs::TplEventArgs;
    int iLeave = -1;
};

class STabPageEx : public SWindow {
    SOUI_CLASS_NAME(STabPageEx, SWindow, L"pageex")
public:
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    const SStringW& GetTitle() const { return m_title; }
    void SetTitle(const SStringW& t) { m_title = t; }
    int GetIconIndex() const { return m_iconIndex; }
    // The height this page takes in the column (the wanted size when set).
    int GetPageHeight(int areaWidth);

protected:
    SStringW m_title;
    int m_iconIndex = -1;
    int m_wantW = -1, m_wantH = -1;
};

class STabCtrlEx : public SWindow {
    SOUI_CLASS_NAME(STabCtrlEx, SWindow, L"tabctrlex")
public:
    STabCtrlEx();
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    bool CreateChildren(const pugi::xml_node& node) override;
    using SWindow::CreateChildren;
    void UpdateChildrenPosition() override;

    // False for a bad index, a cancel, or the current tab without reselect.
    bool SetCurSel(int index, bool scroll = true);
    int GetCurSel() const { return m_curSel; }
    int GetItemCount() const { return int(m_pages.size()); }
    STabPageEx* GetItem(int index) const;
    int InsertItem(const pugi::xml_node& node, int index = -1, bool loading = false);
    int InsertItem(const SStringW& xml, int index = -1);
    bool RemoveItem(int index, int selectNext = 0);
    void RemoveAllItems();
    void SetItemTitle(int index, const SStringW& title);
    SScrollView* GetScrollView() const { return m_view; }
    CRect GetTabRect(int index) const;  // this element's coordinates
    CRect GetTitleRect() const;         // the strip
    int GetTabWidth() const { return m_tabWidth; }
    int GetTabHeight() const { return m_tabHeight; }
    bool IsVerticalText() const { return m_vertText != 0; }
    int GetHoverTab() const { return m_hover; }

protected:
    void OnInitFinished(const pugi::xml_node& node) override;
    void OnPaint(QPainter& p) override;
    void DrawItem(QPainter& p, int index, const QRect& rc, int state);
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void SetHover(int tab);
    int HitTab(const QPoint& pt) const;
    bool OnViewOriginChanged(EventArgs* e);
    int PageTop(int index) const;

    int m_hover = -1;
    int m_curSel = 0;
    int m_tabGap = 0;
    int m_tabWidth = -1, m_tabHeight = -1;
    int m_tabWidthBase = -1, m_tabHeightBase = -1;
    bool m_reselect = false;
    int m_tabPos = 0;
    std::shared_ptr<ISkinObj> m_tabSkin, m_iconSkin, m_gapSkin, m_frameSkin;
    CPoint m_iconPos{0, 0}, m_textPos{-1, -1};
    int m_vertText = 0;
    std::vector<STabPageEx*> m_pages;
    SScrollView* m_view = nullptr;
};

}  // namespace SOUI
