#pragma once
// Tile view whose columns spread evenly across its width, with Ctrl+click
// multi-selection and an event for every tile that loses its selection.
#include "platform/soui/SAdapterBase.h"
#include "platform/soui/SItemPanel.h"
#include "platform/soui/SPanel.h"

#include <pugixml.hpp>

#include <map>
#include <memory>
#include <vector>

namespace SOUI {

enum : int { EVT_TV_LOSESEL = 10030002 };

class EventTvLoseSel : public TplEventArgs<EVT_TV_LOSESEL> {
public:
    using TplEventArgs::TplEventArgs;
    static const wchar_t* GetEventName() { return L"on_event_tv_loseSel"; }
    int iItem = -1;
};

// Places tile (row, column) at ((w + margin) x column + margin, (h + margin) x row + margin).
class STileViewItemLocatorEx {
public:
    STileViewItemLocatorEx(int itemWidth, int itemHeight, int margin)
        : m_width(itemWidth), m_height(itemHeight), m_margin(margin) {}
    void SetViewWidth(int w) { m_viewWidth = w; }
    void SetMargin(int m) { m_margin = m; }
    int GetMargin() const { return m_margin; }
    int GetItemWidth() const { return m_width; }
    int GetItemHeight() const { return m_height; }
    int GetColumns() const;
    CRect GetItemRect(int index) const;
    int GetTotalHeight(int count) const;

private:
    int m_width, m_height, m_margin;
    int m_viewWidth = 0;
};

class STileViewEx;

class STileViewDataSetObserverEx : public TObjRefImpl<ILvDataSetObserver> {
public:
    explicit STileViewDataSetObserverEx(STileViewEx* view) : m_view(view) {}
    void onChanged() override;
    void onInvalidated() override;
    void OnItemChanged(int) override;

private:
    STileViewEx* m_view;
};

class STileViewEx : public SPanel {
    SOUI_CLASS_NAME(STileViewEx, SPanel, L"tileviewex")
public:
    STileViewEx();
    ~STileViewEx() override;
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    bool CreateChildren(const pugi::xml_node& node) override;
    using SWindow::CreateChildren;
    void OnDestroy() override;

    BOOL SetAdapter(ILvAdapter* adapter);
    ILvAdapter* GetAdapter() const { return m_adapter; }
    STileViewItemLocatorEx* GetLocator() const { return m_locator.get(); }
    int GetSel() const { return m_iSelItem; }
    // The kit's select: clears the others.
    void SetSel(int iItem, BOOL bNotify = FALSE) { Select(iItem, true, bNotify != FALSE); }
    void Select(int iItem, bool clearOthers, bool notify);
    void Deselect(int iItem, bool removeEntry);
    bool IsSelected(int iItem) const;
    std::vector<int> GetSelection() const;
    SItemPanel* GetItemPanel(int iItem) const;
    std::vector<SItemPanel*> GetVisibleItems() const;
    bool IsHorizontalCenter() const { return m_horzCenter; }

    void OnDataSetChanged();
    void OnDataSetInvalidated();
    void UpdateChildrenPosition() override;
    BOOL OnScroll(BOOL bVertical, UINT uCode, int nPos) override;

protected:
    void OnItemClick(int iItem, bool ctrl);
    void SpreadColumns();
    void UpdateScrollBar();
    void UpdateVisibleItems();
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

    ILvAdapter* m_adapter = nullptr;
    STileViewDataSetObserverEx* m_observer = nullptr;
    std::unique_ptr<STileViewItemLocatorEx> m_locator;
    pugi::xml_document m_tmpl;
    bool m_hasTmpl = false;
    int m_marginSize = 0;  // declared, in pixels at scale 100
    bool m_horzCenter = true;
    std::map<int, bool> m_sel;
    bool m_ctrlHeld = false;
    int m_iSelItem = -1;
    int m_iPressItem = -1;
    std::vector<SItemPanel*> m_visible, m_cache;
};

}  // namespace SOUI
