#pragma once
// Drop-down list without an edit field: items (text, icon, data), the
// current selection, a pop-up list below the box. A choice made in the list
// raises 19000 (nCurSel); opening it raises 19001. Items come from an
// <items><item text data icon/></items> child in layouts.
#include "platform/soui/STextItems.h"
#include "platform/soui/SWindow.h"

class QWidget;

namespace SOUI {

class EventCBSelChange : public TplEventArgs<EVT_CB_SELCHANGE> {
public:
    using TplEventArgs::TplEventArgs;
    int nCurSel = -1;
};
using EventCBDropdown = TplEventArgs<EVT_CB_DROPDOWN>;

using SComboItem = STextItem;

class SComboBox : public SWindow {
    SOUI_CLASS_NAME(SComboBox, SWindow, L"combobox")
public:
    SComboBox();
    ~SComboBox() override;
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    bool CreateChildren(const pugi::xml_node& node) override;
    using SWindow::CreateChildren;

    int GetCount() const { return int(m_items.size()); }
    int GetCurSel() const { return m_curSel; }
    // No event: only a choice in the list raises one. -1 clears.
    virtual BOOL SetCurSel(int index);
    // index -1 (or past the end) appends; returns the item's index.
    virtual int InsertItem(int index, const SStringW& text, int icon = -1, intptr_t data = 0);
    virtual BOOL DeleteString(int index);
    virtual void ResetContent();
    intptr_t GetItemData(int index) const;
    // The first item holding data, or -1.
    int FindItemByData(intptr_t data) const;
    SStringW GetLBText(int index) const;
    const SComboItem* GetItem(int index) const;
    SStringW GetWindowText(BOOL bRawText = FALSE) const override;

    virtual void DropDown();
    virtual void CloseUp();
    BOOL IsDropdown() const;
    int GetItemHeight() const { return m_itemHeight; }
    QWidget* GetDropDownWidget() const { return m_popup; }
    // Called by the list: a choice was made.
    virtual void OnSelChosen(int index);

protected:
    void OnClick() override;
    void OnPaint(QPainter& p) override;
    int m_curSel = -1, m_pendingSel = -1;
    int m_dropHeight = 200, m_itemHeight = 30;
    std::vector<SComboItem> m_items;
    std::shared_ptr<ISkinObj> m_btnSkin, m_iconSkin;
    QWidget* m_popup = nullptr;
};

}  // namespace SOUI
