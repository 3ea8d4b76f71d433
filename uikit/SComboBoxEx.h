#pragma once
// The program's drop-down selector: its list is an extended list box in a
// drop-down window whose width and offset follow the layout's rules, long
// item texts show in full as tips, and a choice made in the list raises the
// selection-changing event after the kit's selection-changed one.
#include "platform/soui/SComboBox.h"

#include <QImage>

namespace SOUI {

class SListBoxEx;
class SMgrTooltip;

enum : int { EVT_CB_SELCHANGING = 10001010 };

class EventCBSelChanging : public TplEventArgs<EVT_CB_SELCHANGING> {
public:
    using TplEventArgs::TplEventArgs;
    static const wchar_t* GetEventName() { return L"on_combobox_sel_changing"; }
    int nOldSel = -1, nNewSel = -1;
};

class SComboBoxEx : public SComboBox {
    SOUI_CLASS_NAME(SComboBoxEx, SComboBox, L"comboboxEx")
public:
    enum : int { kListId = -200 };

    SComboBoxEx();
    ~SComboBoxEx() override;
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    bool CreateChildren(const pugi::xml_node& node) override;
    using SWindow::CreateChildren;

    BOOL SetCurSel(int index) override;
    int InsertItem(int index, const SStringW& text, int icon = 0, intptr_t data = 0) override;
    int InsertItemWithIcon(int index, const SStringW& text, const QImage& icon, intptr_t data = 0);
    BOOL DeleteString(int index) override;
    void ResetContent() override;
    BOOL SetItemData(int index, intptr_t data);

    void DropDown() override;
    void CloseUp() override;
    SListBoxEx* GetListBox() const { return m_listBox; }
    // Where the drop-down opens, in screen coordinates.
    CRect GetDropDownRect();
    int GetListHeight();
    // The drop-down's own tooltip ("cusToolTip", on by default), or null.
    SMgrTooltip* GetDropDownTooltip() const;

protected:
    void OnPaint(QPainter& p) override;
    bool OnListSelChanged(EventArgs* e);
    bool OnListClick(EventArgs* e);
    void EnsureDropWnd();

    bool m_cusToolTip = true;
    SListBoxEx* m_listBox = nullptr;
    QWidget* m_dropWnd = nullptr;
    int m_offsetX = 0, m_offsetY = 0;
    int m_minWidth = -1, m_maxWidth = -1;
    bool m_wrapContent = false;
    int m_textOffsetX = 0, m_textOffsetY = 0, m_spacing = 0;
    SStringW m_dottedMode = L"right";
};

}  // namespace SOUI
