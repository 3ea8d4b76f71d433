#pragma once
// A list of text items (text, icon index, data) with one current selection,
// an optional hover highlight that follows the mouse ("hotTrack"), item
// colours and skins, and scrolling. A choice made with the mouse raises
// 12000 (may cancel) and 12001; a click on an item raises 12002.
#include "platform/soui/SPanel.h"
#include "platform/soui/STextItems.h"

#include <vector>

namespace SOUI {

enum : int { EVT_LB_SELCHANGING = 12000, EVT_LB_SELCHANGED = 12001, EVT_LB_CLICK = 12002 };

class EventLBSelChanging : public TplEventArgs<EVT_LB_SELCHANGING> {
public:
    using TplEventArgs::TplEventArgs;
    int nOldSel = -1, nNewSel = -1;
    bool bCancel = false;
};
class EventLBSelChanged : public TplEventArgs<EVT_LB_SELCHANGED> {
public:
    using TplEventArgs::TplEventArgs;
    int nOldSel = -1, nNewSel = -1;
};
class EventLBClick : public TplEventArgs<EVT_LB_CLICK> {
public:
    using TplEventArgs::TplEventArgs;
    int nItem = -1;
};

using LBITEM = STextItem;

class SListBox : public SPanel {
    SOUI_CLASS_NAME(SListBox, SPanel, L"listbox")
public:
    SListBox();
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    bool CreateChildren(const pugi::xml_node& node) override;
    using SWindow::CreateChildren;

    int GetCount() const { return int(m_items.size()); }
    int GetCurSel() const { return m_curSel; }
    // No event. False for an index outside -1 .. count - 1.
    virtual BOOL SetCurSel(int index);
    virtual int InsertString(int index, const SStringW& text, int icon = -1, intptr_t data = 0);
    virtual BOOL DeleteString(int index);
    virtual void DeleteAll();
    SStringW GetText(int index) const;
    const LBITEM* GetItem(int index) const;
    intptr_t GetItemData(int index) const;
    BOOL SetItemData(int index, intptr_t data);
    int GetItemHeight() const { return m_itemHeight; }
    int GetHoverItem() const { return m_hover; }
    BOOL IsHotTrack() const { return m_hotTrack; }
    // The item under a point of this element, or -1.
    virtual int HitTest(const QPoint& pt) const;
    virtual QRect GetItemRect(int index) const;
    BOOL EnsureVisible(int index);
    // The list area: the client rectangle less the padding.
    QRect ListArea() const;
    void UpdateScrollBar();
    std::shared_ptr<ISkinObj> GetIconSkin() const { return m_iconSkin; }

protected:
    // Chooses an item as a mouse choice does: changing, then changed.
    void ChooseItem(int index);
    virtual void SetHover(int index);
    virtual void DrawItem(QPainter& p, const QRect& rc, int index);
    void OnPaint(QPainter& p) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    BOOL OnScroll(BOOL bVertical, UINT uCode, int nPos) override;

    std::vector<LBITEM> m_items;
    int m_curSel = -1, m_hover = -1, m_pendingSel = -1;
    int m_itemHeight = 30;
    BOOL m_hotTrack = FALSE;
    COLORREF m_crItemBg = CR_INVALID, m_crItemBg2 = CR_INVALID, m_crItemSelBg = CR_INVALID, m_crItemHotBg = CR_INVALID,
             m_crSelText = CR_INVALID;
    std::shared_ptr<ISkinObj> m_itemSkin, m_iconSkin;
};

}  // namespace SOUI
