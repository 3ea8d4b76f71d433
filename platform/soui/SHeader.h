#pragma once
// Column header: items (text, width, user data, sort flag, visible) from an
// <items><item width text userData sortFlag visible/></items> child. A click
// on an item raises 18000; dragging a divider resizes the item on its left
// (18001, not below 0 and not when fixWidth is set).
#include "platform/soui/SWindow.h"

namespace SOUI {

class EventHeaderClick : public TplEventArgs<EVT_HEADER_CLICK> {
public:
    using TplEventArgs::TplEventArgs;
    int iItem = -1;
};
class EventHeaderItemChanging : public TplEventArgs<EVT_HEADER_ITEMCHANGING> {
public:
    using TplEventArgs::TplEventArgs;
    int iItem = -1;
    int nWidth = 0;
};

struct SHDITEM {
    SStringW text;
    int width = 50;
    intptr_t userData = 0;
    int sortFlag = 0;  // 0 none, 1 down, 2 up
    bool visible = true;
};

class SHeaderCtrl : public SWindow {
    SOUI_CLASS_NAME(SHeaderCtrl, SWindow, L"header")
public:
    SHeaderCtrl();
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    bool CreateChildren(const pugi::xml_node& node) override;
    using SWindow::CreateChildren;
    int GetItemCount() const { return int(m_items.size()); }
    const SHDITEM* GetItem(int i) const { return i >= 0 && i < GetItemCount() ? &m_items[size_t(i)] : nullptr; }
    int InsertItem(int index, const SHDITEM& item);
    BOOL DeleteItem(int index);
    virtual BOOL SetItemWidth(int index, int width);
    int GetItemWidth(int index) const;
    // In the header's own coordinates; empty for a hidden item.
    CRect GetItemRect(int index) const;
    int GetTotalWidth() const;
    int HitTest(const QPoint& pt, bool* onDivider = nullptr) const;

protected:
    void OnPaint(QPainter& p) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    std::vector<SHDITEM> m_items;
    std::shared_ptr<ISkinObj> m_itemSkin, m_sortSkin;
    bool m_fixWidth = false;
    int m_pressItem = -1, m_resizeItem = -1, m_resizeStartX = 0, m_resizeStartW = 0;
};

}  // namespace SOUI
