#pragma once
// Multi-column list whose selection lives in its adapter: Ctrl and Shift
// clicks, a rubber band that scrolls the list while it is dragged past an
// edge, an optional drag of the selected rows with a drop line, and switches
// for each scroll bar. Rows are real item windows built from the template.
#include "platform/soui/SItemPanel.h"
#include "platform/soui/SListViewItemLocator.h"
#include "platform/soui/SPanel.h"
#include "uikit/SMcAdapterBaseEx.h"

#include <QEvent>
#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace SOUI {

class SHeaderCtrl;
class SMCListViewEx;

class SMCListViewDataSetObserverEx : public TObjRefImpl<ILvDataSetObserver> {
public:
    explicit SMCListViewDataSetObserverEx(SMCListViewEx* view) : m_view(view) {}
    void onChanged() override;
    void onInvalidated() override;
    void OnItemChanged(int iItem) override;

private:
    SMCListViewEx* m_view;
};

class SMCListViewEx : public SPanel, public IItemLocatorHost {
    SOUI_CLASS_NAME(SMCListViewEx, SPanel, L"mclistviewex")
public:
    enum : char { kTimerAutoScroll = 110 };

    SMCListViewEx();
    ~SMCListViewEx() override;
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    bool CreateChildren(const pugi::xml_node& node) override;
    using SWindow::CreateChildren;
    void OnDestroy() override;

    // Refused without a row template. Takes a reference to the adapter.
    BOOL SetAdapter(IMcAdapterEx* adapter);
    IMcAdapterEx* GetAdapter() const { return m_adapter; }
    SHeaderCtrl* GetHeaderCtrl() const { return m_header; }
    int GetSel() const { return m_iSelItem; }
    // The single current selection, kept in step with the adapter.
    void SetSel(int iItem, BOOL bNotify = FALSE);
    BOOL EnsureVisible(int iItem, BOOL bVertical = TRUE, BOOL bAlignTop = FALSE);
    // The client area below the header (this element's coordinates).
    CRect GetListRect() const override;
    const SListViewItemLocator* GetItemLocator() const override { return m_locator.get(); }
    // The visible row under a point (this element's coordinates), or null.
    SItemPanel* HitTest(const QPoint& pt) const;
    SItemPanel* GetItemPanel(int iItem) const;
    std::vector<SItemPanel*> GetVisibleItems() const;

    bool IsBandActive() const { return m_bandActive; }
    bool IsDragActive() const { return m_dragActive; }
    bool IsAutoScrolling() const { return m_autoScroll; }
    CRect GetBandRect() const;
    int GetHeaderHeight() const { return m_headerHeight; }
    COLORREF GetSwapLineColor() const { return m_crSwapLine; }
    COLORREF GetDropBkColor() const { return m_crDropBk; }

    // Data-set notifications.
    void OnDataSetChanged();
    void OnDataSetInvalidated();

    void UpdateChildrenPosition() override;
    BOOL OnScroll(BOOL bVertical, UINT uCode, int nPos) override;
    int GetScrollLineSize(BOOL bVertical) override;
    // Paints the band and the drop line above the rows.
    void PaintOverlay(QPainter& p);

protected:
    // The mouse logic for one message at a point in this element's
    // coordinates; true when the message ends here (the row never sees it).
    virtual bool OnMouseMsg(UINT msg, WPARAM keys, const QPoint& pt);
    // A row whose child holds the mouse gets the message before any list
    // handling; none in this class.
    virtual SItemPanel* RowHoldingCapture(QWidget* target, QEvent::Type type) { return nullptr; }
    // After the list handled a message that reached target inside a row.
    virtual void AfterRowMouseMsg(QWidget* target, QEvent::Type type) {}
    virtual void OnReleaseItemCapture() {}

    void OnItemClick(int iItem);
    void UpdateVisibleItems();
    void UpdateScrollBar();
    void RelayoutColumns();
    void LayoutRow(SItemPanel* row);
    void ExtendBandTo(SItemPanel* row);
    void EndGestures();
    void SetHover(int iItem, const QPoint& pt);
    void InstallRowFilter(QObject* o);
    SItemPanel* RowOf(QObject* o) const;

    bool eventFilter(QObject* watched, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void OnTimer(char id) override;
    void OnPaint(QPainter& p) override;
    bool HandleQtMouse(QMouseEvent* e, const QPoint& listPt);

    IMcAdapterEx* m_adapter = nullptr;
    SMCListViewDataSetObserverEx* m_observer = nullptr;
    std::unique_ptr<SListViewItemLocator> m_locator;
    pugi::xml_document m_tmpl;
    bool m_hasTmpl = false;
    SHeaderCtrl* m_header = nullptr;
    QWidget* m_overlay = nullptr;

    struct ItemInfo {
        SItemPanel* panel = nullptr;
        int type = 0;
    };
    std::vector<ItemInfo> m_visible;
    std::vector<std::vector<SItemPanel*>> m_cache;
    int m_iFirstVisible = -1;
    int m_iSelItem = -1;
    int m_iHoverItem = -1;
    int m_iPressItem = -1;  // the row that got the last press

    // Attributes.
    int m_headerHeight = 0;
    int m_dividerSize = 0;
    int m_hotTrack = 0;
    std::shared_ptr<ISkinObj> m_dividerSkin;
    bool m_wantTab = false;
    bool m_canSwapItem = true;
    COLORREF m_crSwapLine = 0xFF000000;
    COLORREF m_crDropBk = 0x00FF0000;
    int m_dropBkAlpha = 88;
    bool m_hscrollShow = true, m_vscrollShow = true;
    int m_dropLineHeight = 1;

    // Gestures.
    bool m_bandActive = false, m_dragActive = false, m_dragMoved = false, m_dropAbove = false;
    bool m_beyondLeft = false, m_beyondRight = false, m_beyondAbove = false, m_beyondBelow = false;
    bool m_autoScroll = false;
    CPoint m_bandStart, m_bandEnd;
    uint64_t m_pressTime = 0, m_bandTime = 0;
    bool m_dataSetInvalidated = true;
};

// Milliseconds since an arbitrary start, never 0.
uint64_t ListTickCount();

}  // namespace SOUI
