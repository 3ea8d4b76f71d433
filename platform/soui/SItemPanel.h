#pragma once
// One item window of a kit list (a row of a list view, a tile of a tile
// view), built from the list's item template. It keeps the item's index and
// state (hover, check) and paints the template's state colours and skin.
#include "platform/soui/SWindow.h"

namespace SOUI {

// Selection events of the kit's list view and tile view.
class EventLVSelChanging : public TplEventArgs<EVT_LV_SELCHANGING> {
public:
    using TplEventArgs::TplEventArgs;
    int iOldSel = -1, iNewSel = -1;
    bool bCancel = false;
};
class EventLVSelChanged : public TplEventArgs<EVT_LV_SELCHANGED> {
public:
    using TplEventArgs::TplEventArgs;
    int iOldSel = -1, iNewSel = -1;
};
class EventTVSelChanging : public TplEventArgs<EVT_TILE_SELCHANGING> {
public:
    using TplEventArgs::TplEventArgs;
    int iOldSel = -1, iNewSel = -1;
    bool bCancel = false;
};
class EventTVSelChanged : public TplEventArgs<EVT_TILE_SELCHANGED> {
public:
    using TplEventArgs::TplEventArgs;
    int iOldSel = -1, iNewSel = -1;
};

class SItemPanel : public SWindow {
    SOUI_CLASS_NAME(SItemPanel, SWindow, L"itempanel")
public:
    SItemPanel();
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    void SetItemIndex(int index) { m_index = index; }
    int GetItemIndex() const { return m_index; }
    // WndState_* bits.
    void ModifyItemState(DWORD add, DWORD remove);
    DWORD GetItemState() const { return m_itemState; }
    // The child that had the focus when the list lost it.
    void SaveFocusChild();
    void RestoreFocusChild();

protected:
    void OnPaint(QPainter& p) override;
    int m_index = -1;
    DWORD m_itemState = 0;
    COLORREF m_crNormal = CR_INVALID, m_crHover = CR_INVALID, m_crSelected = CR_INVALID;
    QWidget* m_focusChild = nullptr;
};

}  // namespace SOUI
