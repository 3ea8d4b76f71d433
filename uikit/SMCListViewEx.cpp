#include "uikit/SMCListViewEx.h"

#include "common/kit/KitAdapters.h"
#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SHeader.h"
#include "platform/soui/SSkin.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <chrono>

namespace SOUI {
namespace {

// Paints the band and drop line over the rows; takes no input.
class ListOverlay : public QWidget {
public:
    explicit ListOverlay(SMCListViewEx* list) : QWidget(list), m_list(list) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.translate(-pos());
        m_list->PaintOverlay(p);
    }

private:
    SMCListViewEx* m_list;
};

WPARAM KeyState(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
    WPARAM k = 0;
    if (b & Qt::LeftButton) k |= MK_LBUTTON;
    if (b & Qt::RightButton) k |= MK_RBUTTON;
    if (b & Qt::MiddleButton) k |= MK_MBUTTON;
    if (m & Qt::ShiftModifier) k |= MK_SHIFT;
    if (m & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

UINT MsgOf(const QMouseEvent* e) {
    switch (e->type()) {
        case QEvent::MouseMove: return WM_MOUSEMOVE;
        case QEvent::MouseButtonPress:
            return e->button() == Qt::LeftButton    ? WM_LBUTTONDOWN
                   : e->button() == Qt::RightButton ? WM_RBUTTONDOWN
                                                    : WM_MBUTTONDOWN;
        case QEvent::MouseButtonRelease:
            return e->button() == Qt::LeftButton    ? WM_LBUTTONUP
                   : e->button() == Qt::RightButton ? WM_RBUTTONUP
                                                    : WM_MBUTTONUP;
        case QEvent::MouseButtonDblClick: return e->button() == Qt::LeftButton ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
        default: return WM_NULL;
    }
}

CRect Normalized(const CPoint& a, const CPoint& b) {
    return CRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

QRect ToQ(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

}  // namespace

uint64_t ListTickCount() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()) + 1;
}

void SMCListViewDataSetObserverEx::onChanged() { m_view->OnDataSetChanged(); }
void SMCListViewDataSetObserverEx::onInvalidated() { m_view->OnDataSetInvalidated(); }
void SMCListViewDataSetObserverEx::OnItemChanged(int) { m_view->OnDataSetChanged(); }

SMCListViewEx::SMCListViewEx() {
    m_observer = new SMCListViewDataSetObserverEx(this);
    m_overlay = new ListOverlay(this);
    setFocusPolicy(Qt::StrongFocus);
    m_evtSet.addEvent(EVT_LV_SELCHANGING);
    m_evtSet.addEvent(EVT_LV_SELCHANGED);
}

SMCListViewEx::~SMCListViewEx() {
    OnDestroy();
    m_observer->Release();
}

void SMCListViewEx::OnDestroy() {
    KillTimer(kTimerAutoScroll);
    if (m_adapter) {
        m_adapter->unregisterDataSetObserver(m_observer);
        m_adapter->Release();
        m_adapter = nullptr;
    }
}

HRESULT SMCListViewEx::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    auto is = [&](const wchar_t* n) { return EqualNoCase(name.c_str(), n); };
    auto* app = SApplication::getSingletonPtr();
    auto size = [&](int def) {
        auto ls = ParseLayoutSize(value);
        return ls ? ls->ToPixels(GetScale()) : def;
    };
    if (is(L"headerHeight")) {
        m_headerHeight = std::max(0, size(0));
    } else if (is(L"hotTrack")) {
        m_hotTrack = ParseInt(value, 0);
    } else if (is(L"dividerSkin")) {
        m_dividerSkin = app ? app->GetSkin(value) : nullptr;
        if (!bLoading) update();
    } else if (is(L"dividerSize")) {
        m_dividerSize = std::max(0, size(0));
    } else if (is(L"wantTab")) {
        m_wantTab = ParseInt(value, 0) != 0;
    } else if (is(L"canSwapItem")) {
        m_canSwapItem = ParseInt(value, 1) != 0;
    } else if (is(L"colorSwapLine") || is(L"colorDropBk")) {
        auto c = ParseColor(value);
        if (!c) return E_FAIL;
        (is(L"colorSwapLine") ? m_crSwapLine : m_crDropBk) = *c;
    } else if (is(L"dropBkAlpha")) {
        m_dropBkAlpha = std::clamp(ParseInt(value, 88), 0, 255);
    } else if (is(L"hscrollshow")) {
        m_hscrollShow = ParseBool(value);
    } else if (is(L"vscrollshow")) {
        m_vscrollShow = ParseBool(value);
    } else if (is(L"droplineheight")) {
        m_dropLineHeight = std::max(0, ParseInt(value, 1));
        if (!bLoading) update();
    } else {
        return SPanel::SetAttribute(name, value, bLoading);
    }
    return S_OK;
}

bool SMCListViewEx::CreateChildren(const pugi::xml_node& node) {
    // The template is no element: the factory knows no "template" tag.
    if (!SPanel::CreateChildren(node)) return false;
    if (pugi::xml_node t = node.child("template")) {
        m_tmpl.reset();
        m_tmpl.append_copy(t);
        m_hasTmpl = true;
        int itemHeight = 0;
        if (auto ls = ParseLayoutSize(Utf82W(t.attribute("itemHeight").value()))) itemHeight = ls->ToPixels();
        if (itemHeight > 0) {
            m_locator = std::make_unique<SListViewItemLocator>(itemHeight, m_dividerSize, true);
        } else {
            int def = 30;
            if (auto a = t.attribute("defHeight"))
                if (auto ls = ParseLayoutSize(Utf82W(a.value()))) def = ls->ToPixels();
            m_locator = std::make_unique<SListViewItemLocator>(def, m_dividerSize, false);
        }
    }
    for (SWindow* c : GetChildren())
        if (c->IsClass(SHeaderCtrl::GetClassName())) {
            m_header = static_cast<SHeaderCtrl*>(c);
            break;
        }
    if (!m_header) return false;
    m_header->SetAttribute(L"pos", SStringW(L"0,0,-0,") + SStringW(std::to_wstring(m_headerHeight)), TRUE);
    auto relayout = [this](EventArgs*) {
        RelayoutColumns();
        return true;
    };
    m_header->GetEventSet()->subscribeEvent(EVT_HEADER_ITEMCHANGING, Subscriber(relayout));
    m_header->GetEventSet()->subscribeEvent(EVT_HEADER_ITEMSWAP, Subscriber(relayout));
    m_header->GetEventSet()->subscribeEvent(EVT_HEADER_CLICK, Subscriber([this](EventArgs* e) {
                                                if (!m_adapter || !m_header) return true;
                                                std::vector<UINT> flags;
                                                for (int i = 0; i < m_header->GetItemCount(); ++i)
                                                    flags.push_back(UINT(m_header->GetItem(i)->sortFlag));
                                                int col = static_cast<EventHeaderClick*>(e)->iItem;
                                                if (m_adapter->OnSort(col, flags.data(), int(flags.size())))
                                                    OnDataSetChanged();
                                                return true;
                                            }));
    return true;
}

BOOL SMCListViewEx::SetAdapter(IMcAdapterEx* adapter) {
    if (!m_hasTmpl || !m_locator) return FALSE;
    if (m_adapter) {
        m_adapter->unregisterDataSetObserver(m_observer);
        m_adapter->Release();
    }
    for (auto& ii : m_visible) DestroyChild(ii.panel);
    for (auto& c : m_cache)
        for (SItemPanel* p : c) DestroyChild(p);
    m_visible.clear();
    m_cache.clear();
    m_iSelItem = m_iHoverItem = -1;
    m_adapter = adapter;
    if (m_adapter) m_adapter->AddRef();
    m_locator->SetAdapter(m_adapter);
    if (m_adapter) {
        m_adapter->InitByTemplate(m_tmpl.first_child());
        m_adapter->registerDataSetObserver(m_observer);
        m_cache.resize(size_t(std::max(1, m_adapter->getViewTypeCount())));
        OnDataSetChanged();
    }
    return TRUE;
}

void SMCListViewEx::OnDataSetChanged() {
    if (!m_adapter || !m_locator) return;
    m_locator->OnDataSetChanged();
    if (m_iSelItem >= m_adapter->getCount()) m_iSelItem = -1;
    if (m_iHoverItem >= m_adapter->getCount()) m_iHoverItem = -1;
    UpdateChildrenPosition();
    m_dataSetInvalidated = false;
    update();
}

void SMCListViewEx::OnDataSetInvalidated() {
    m_dataSetInvalidated = true;
    update();
}

CRect SMCListViewEx::GetListRect() const {
    CRect rc = GetViewRect();
    rc.top += m_headerHeight;
    return rc;
}

void SMCListViewEx::UpdateChildrenPosition() {
    // The header spans the client area less the vertical bar, whose presence
    // depends on the header's width: settle it in two passes.
    for (int pass = 0; pass < 2; ++pass) {
        if (m_header) {
            CRect v = GetViewRect();
            int hpos = GetScrollPos(FALSE);
            m_header->Move(CRect(-hpos, 0, (pass == 0 ? width() : v.right) - hpos, m_headerHeight));
        }
        UpdateScrollBar();
    }
    UpdateVisibleItems();
    m_overlay->setGeometry(ToQ(GetListRect()));
    m_overlay->raise();
    LayoutScrollBars();
}

void SMCListViewEx::UpdateScrollBar() {
    if (!m_locator) return;
    CSize view(m_header ? m_header->GetTotalWidth() : 0, m_locator->GetTotalHeight());
    CRect client(0, 0, width(), height());
    client.DeflateRect(m_style.margin.left, m_style.margin.top, m_style.margin.right, m_style.margin.bottom);
    client.top += m_headerHeight;
    CSize area = client.Size();
    int sb = GetSbWidth();
    bool hasV = false, hasH = false;
    if (m_vscrollShow) {
        hasV = view.cy > area.cy || (m_hscrollShow && view.cy > area.cy - sb && view.cx > area.cx);
    }
    if (hasV) area.cx -= sb;
    if (m_hscrollShow) {
        hasH = view.cx > area.cx;
        if (hasH) area.cy -= sb;
    }
    ShowScrollBar(TRUE, hasV);
    ShowScrollBar(FALSE, hasH);
    SCROLLINFO v = GetScrollInfo(TRUE);
    v.nMin = 0, v.nMax = std::max(0, view.cy - 1), v.nPage = std::max(0, area.cy);
    SetScrollInfo(TRUE, v);
    SCROLLINFO h = GetScrollInfo(FALSE);
    h.nMin = 0;
    if (m_hscrollShow) {
        h.nMax = std::max(0, view.cx - 1), h.nPage = std::max(0, area.cx);
    } else {
        h.nMax = std::max(0, area.cx - 1), h.nPage = std::max(0, area.cx), h.nPos = 0;
    }
    SetScrollInfo(FALSE, h);
    update();
}

int SMCListViewEx::GetScrollLineSize(BOOL bVertical) {
    return (bVertical && m_locator) ? m_locator->GetScrollLineSize() : SPanel::GetScrollLineSize(bVertical);
}

void SMCListViewEx::InstallRowFilter(QObject* o) {
    o->installEventFilter(this);
    for (QObject* c : o->children())
        if (c->isWidgetType()) InstallRowFilter(c);
}

SItemPanel* SMCListViewEx::RowOf(QObject* o) const {
    for (; o && o != this; o = o->parent())
        if (o->parent() == this)
            if (auto* p = dynamic_cast<SItemPanel*>(o)) return p;
    return nullptr;
}

void SMCListViewEx::UpdateVisibleItems() {
    if (!m_adapter || !m_locator) return;
    CRect list = GetListRect();
    int top = GetScrollPos(TRUE);
    int count = m_adapter->getCount();
    std::vector<ItemInfo> old;
    old.swap(m_visible);
    m_iFirstVisible = count > 0 ? m_locator->Position2Item(top) : -1;
    for (int i = std::max(0, m_iFirstVisible); m_iFirstVisible >= 0 && i < count; ++i) {
        int pos = m_locator->Item2Position(i);
        if (pos >= top + list.Height()) break;
        DWORD state = 0;
        if (i == m_iHoverItem) state |= WndState_Hover;
        if (m_adapter->IsSelected(i)) state |= WndState_Check;
        int type = m_adapter->getItemViewType(i, state);
        if (type < 0 || size_t(type) >= m_cache.size()) type = 0;
        ItemInfo ii;
        for (auto it = old.begin(); it != old.end(); ++it)
            if (it->panel->GetItemIndex() == i && it->type == type) {
                ii = *it;
                old.erase(it);
                break;
            }
        if (!ii.panel && !m_cache[size_t(type)].empty()) {
            ii.panel = m_cache[size_t(type)].back();
            m_cache[size_t(type)].pop_back();
            ii.type = type;
        }
        if (!ii.panel) {
            ii.panel = new SItemPanel();
            InsertChild(ii.panel);
            ii.panel->InitFromXml(m_tmpl.first_child());
            InstallRowFilter(ii.panel);
            ii.type = type;
        }
        ii.panel->SetItemIndex(i);
        ii.panel->ModifyItemState(state, ~state);
        m_adapter->getView(i, ii.panel, m_tmpl.first_child());
        if (!m_locator->IsFixHeight()) {
            SIZE sz = m_adapter->getViewDesiredSize(i, ii.panel, list.Width(), -1);
            if (sz.cy > 0) m_locator->SetItemHeight(i, sz.cy);
        }
        ii.panel->ModifyItemState(state, ~state);
        m_visible.push_back(ii);
        LayoutRow(ii.panel);
        ii.panel->show();
    }
    for (auto& ii : old) {
        ii.panel->hide();
        ii.panel->SetItemIndex(-1);
        m_cache[size_t(ii.type)].push_back(ii.panel);
    }
    m_dataSetInvalidated = false;
    m_overlay->raise();
    LayoutScrollBars();
}

void SMCListViewEx::LayoutRow(SItemPanel* row) {
    int i = row->GetItemIndex();
    CRect list = GetListRect();
    int w = std::max(list.Width(), m_header ? m_header->GetTotalWidth() : 0);
    int y = list.top + m_locator->Item2Position(i) - GetScrollPos(TRUE);
    int x = list.left - GetScrollPos(FALSE);
    row->Move(CRect(x, y, x + w, y + m_locator->GetItemHeight(i)));
    if (!m_header || !m_adapter) return;
    int cx = 0;
    for (int c = 0; c < m_header->GetItemCount(); ++c) {
        int cw = m_header->GetItem(c)->visible ? m_header->GetItemWidth(c) : 0;
        if (SWindow* cell = row->FindChildByName(m_adapter->GetColumnName(c), 1))
            cell->Move(CRect(cx, 0, cx + cw, row->height()));
        cx += cw;
    }
}

void SMCListViewEx::RelayoutColumns() {
    for (auto& ii : m_visible) LayoutRow(ii.panel);
    update();
}

std::vector<SItemPanel*> SMCListViewEx::GetVisibleItems() const {
    std::vector<SItemPanel*> out;
    for (auto& ii : m_visible) out.push_back(ii.panel);
    return out;
}

SItemPanel* SMCListViewEx::GetItemPanel(int iItem) const {
    for (auto& ii : m_visible)
        if (ii.panel->GetItemIndex() == iItem) return ii.panel;
    return nullptr;
}

SItemPanel* SMCListViewEx::HitTest(const QPoint& pt) const {
    if (!GetListRect().PtInRect(CPoint(pt.x(), pt.y()))) return nullptr;
    for (auto& ii : m_visible)
        if (ii.panel->geometry().contains(pt)) return ii.panel;
    return nullptr;
}

void SMCListViewEx::SetSel(int iItem, BOOL bNotify) {
    if (!m_adapter || iItem >= m_adapter->getCount()) return;
    if (iItem < 0) iItem = -1;
    int old = m_iSelItem;
    m_iSelItem = iItem;
    m_adapter->SetSingleSel(iItem);
    if (bNotify) {
        EventLVSelChanging evt(this);
        evt.iOldSel = old;
        evt.iNewSel = iItem;
        FireEvent(evt);
        if (evt.bCancel) {
            m_iSelItem = old;
            m_adapter->SetSingleSel(old);
            return;
        }
    }
    if (old == iItem) return;
    if (SItemPanel* p = GetItemPanel(old)) {
        if (QWidget* f = QApplication::focusWidget(); f && p->isAncestorOf(f)) setFocus();
        p->ModifyItemState(0, WndState_Check);
    }
    if (SItemPanel* p = GetItemPanel(iItem)) p->ModifyItemState(WndState_Check, 0);
    if (bNotify) {
        EventLVSelChanged evt(this);
        evt.iOldSel = old;
        evt.iNewSel = iItem;
        FireEvent(evt);
    }
}

BOOL SMCListViewEx::EnsureVisible(int iItem, BOOL bVertical, BOOL bAlignTop) {
    if (!m_adapter || iItem >= m_adapter->getCount()) return FALSE;
    return EnsureListItemVisible(this, iItem, bVertical, bAlignTop) ? TRUE : FALSE;
}

void SMCListViewEx::OnItemClick(int iItem) {
    if (iItem != m_iSelItem) SetSel(iItem, TRUE);
}

void SMCListViewEx::SetHover(int iItem, const QPoint& pt) {
    if (iItem == m_iHoverItem) return;
    if (SItemPanel* p = GetItemPanel(m_iHoverItem)) p->ModifyItemState(0, WndState_Hover);
    m_iHoverItem = iItem;
    if (SItemPanel* p = GetItemPanel(iItem)) p->ModifyItemState(WndState_Hover, 0);
}

CRect SMCListViewEx::GetBandRect() const { return Normalized(m_bandStart, m_bandEnd); }

void SMCListViewEx::ExtendBandTo(SItemPanel* row) {
    if (row && m_adapter) m_adapter->SelectRangeFromAnchor(row->GetItemIndex());
}

bool SMCListViewEx::OnMouseMsg(UINT msg, WPARAM keys, const QPoint& pt) {
    if (!m_adapter) return false;
    SItemPanel* row = HitTest(pt);
    int iRow = row ? row->GetItemIndex() : -1;
    uint64_t now = ListTickCount();
    CRect list = GetListRect();

    if (msg == WM_MOUSEMOVE && (keys & MK_LBUTTON)) {
        if (m_pressTime && now > m_pressTime + 100 && m_canSwapItem) m_dragActive = true;
        if (m_bandTime && now > m_bandTime + 100 && row) m_adapter->OnItemPressMove(iRow);
        if (m_bandActive) {
            m_beyondLeft = m_beyondRight = m_beyondAbove = m_beyondBelow = false;
            CRect old = GetBandRect();
            old.InflateRect(1, 1, 1, 1);
            m_overlay->update(ToQ(old).translated(-m_overlay->pos()));
            m_bandEnd = CPoint(pt.x(), pt.y());
            CRect now2 = GetBandRect();
            now2.InflateRect(1, 1, 1, 1);
            m_overlay->update(ToQ(now2).translated(-m_overlay->pos()));
            if (row) {
                ExtendBandTo(row);
            } else {
                if (SItemPanel* r2 = HitTest(QPoint(m_bandStart.x, pt.y()))) ExtendBandTo(r2);
                if (pt.x() < list.left) m_beyondLeft = true;
                if (pt.x() >= list.right) m_beyondRight = true;
                if (pt.y() < list.top) m_beyondAbove = true;
                if (pt.y() >= list.bottom) m_beyondBelow = true;
                if (!m_autoScroll) {
                    SetTimer(kTimerAutoScroll, 10);
                    m_autoScroll = true;
                }
            }
        } else if (m_dragActive) {
            m_dragMoved = true;
            if (row) {
                QRect g = row->geometry();
                m_dropAbove = pt.y() < g.top() + g.height() / 2;
                SetHover(iRow, pt);
                m_overlay->update();
                if (g.bottom() + 1 >= list.bottom)
                    OnScroll(TRUE, SB_LINEDOWN, 0);
                else if (g.top() <= list.top)
                    OnScroll(TRUE, SB_LINEUP, 0);
            }
        }
    } else if (msg == WM_LBUTTONDOWN) {
        if ((keys == 5 || keys == 4) && row) {
            m_pressTime = now;
            m_adapter->SelectRangeFromLast(iRow);
            m_adapter->OnSelGestureEnd();
            return true;
        }
        if ((keys == 9 || keys == 8) && row) {
            m_pressTime = now;
            m_adapter->ToggleSel(iRow);
            bool sel = m_adapter->IsSelected(iRow);
            row->ModifyItemState(sel ? DWORD(WndState_Check) : 0u, sel ? 0u : DWORD(WndState_Check));
            m_adapter->OnSelGestureEnd();
            return true;
        }
        if (keys == 1) {
            if (row && m_adapter->IsSelected(iRow) && m_canSwapItem) {
                m_dragActive = false;
                m_dragMoved = false;
                m_pressTime = now;
            } else if (row) {
                SetSel(-1, TRUE);
                m_bandActive = true;
                m_bandStart = m_bandEnd = CPoint(pt.x(), pt.y());
                m_adapter->SelectAndAnchor(iRow);
                m_bandTime = now;
            } else {
                m_bandActive = true;
                m_bandStart = m_bandEnd = CPoint(pt.x(), pt.y());
                m_adapter->SelectAndAnchor(-1);
            }
        }
    }

    // Hover logic, then forwarding to the row.
    bool ends = false;
    if (iRow != m_iHoverItem && !(m_dragActive && msg == WM_MOUSEMOVE)) SetHover(iRow, pt);
    bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
    if (m_iHoverItem < 0) {
        if (down) SetSel(-1, TRUE);
    } else if (m_dragActive) {
        ends = true;
    } else if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) {
        m_iPressItem = m_iHoverItem;
    } else if (msg == WM_LBUTTONUP || msg == WM_RBUTTONUP) {
        // A row clicks as a button does: pressed and released on it. Its
        // click makes it the current selection.
        if (m_iPressItem == m_iHoverItem) OnItemClick(m_iHoverItem);
    }
    if (msg == WM_LBUTTONUP || msg == WM_RBUTTONUP) m_iPressItem = -1;

    if (msg == WM_LBUTTONUP) {
        m_bandTime = 0;
        if (!(keys & (MK_SHIFT | MK_CONTROL))) m_pressTime = 0;
        if (m_dragActive) {
            if (!m_dragMoved && row) OnItemClick(iRow);
            m_adapter->DropSelection(row ? (m_dropAbove ? iRow : iRow + 1) : -1);
            m_dragActive = false;
            m_overlay->update();
        }
        if (m_bandActive) {
            m_bandActive = false;
            KillTimer(kTimerAutoScroll);
            m_autoScroll = false;
            m_overlay->update();
            m_adapter->OnSelGestureEnd();
        }
        if (SItemPanel* p = GetItemPanel(m_iHoverItem)) p->update();
        OnReleaseItemCapture();
    }
    return ends;
}

void SMCListViewEx::OnTimer(char id) {
    if (id != kTimerAutoScroll) return SPanel::OnTimer(id);
    if (m_beyondBelow)
        OnScroll(TRUE, SB_LINEDOWN, 0);
    else if (m_beyondAbove)
        OnScroll(TRUE, SB_LINEUP, 0);
}

BOOL SMCListViewEx::OnScroll(BOOL bVertical, UINT uCode, int nPos) {
    int before = GetScrollPos(bVertical);
    SPanel::OnScroll(bVertical, uCode, nPos);
    int after = GetScrollPos(bVertical);
    CRect list = GetListRect();
    auto extend = [&](bool viaVisible) {
        if (!m_bandActive || !m_adapter) return;
        // Where the mouse was at its last move over the band.
        QPoint cur(m_bandEnd.x, m_bandEnd.y);
        SItemPanel* row = HitTest(cur);
        if (row && !viaVisible) {
            ExtendBandTo(row);
        } else if (row) {
            ExtendBandTo(row);
        } else if (cur.y() < list.top) {
            if (!m_visible.empty()) ExtendBandTo(m_visible.front().panel);
        } else if (viaVisible || (!m_adapter->GetSelList().empty() && m_adapter->GetSelList().front() != -1)) {
            if (!m_visible.empty()) ExtendBandTo(m_visible.back().panel);
        }
    };
    if (before == after) {
        extend(false);
        return FALSE;
    }
    if (bVertical) {
        UpdateVisibleItems();
        extend(true);
        m_bandStart.y -= after - before;
    } else if (m_header) {
        CRect v = GetViewRect();
        m_header->Move(CRect(-after, 0, v.right - after, m_headerHeight));
        UpdateVisibleItems();
    }
    m_overlay->update();
    update();
    return TRUE;
}

bool SMCListViewEx::HandleQtMouse(QMouseEvent* e, const QPoint& listPt) {
    UINT msg = MsgOf(e);
    if (msg == WM_NULL) return false;
    if (msg == WM_LBUTTONDBLCLK) msg = WM_LBUTTONDOWN;
    return OnMouseMsg(msg, KeyState(e->buttons(), e->modifiers()), listPt);
}

bool SMCListViewEx::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
        case QEvent::ChildAdded: {
            QObject* c = static_cast<QChildEvent*>(e)->child();
            if (c->isWidgetType()) InstallRowFilter(c);
            break;
        }
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* w = qobject_cast<QWidget*>(watched);
            if (!w || !RowOf(w)) break;
            if (RowHoldingCapture(w, e->type())) return false;
            auto* me = static_cast<QMouseEvent*>(e);
            QPoint pt = w->mapTo(this, me->position().toPoint());
            bool ends = HandleQtMouse(me, pt);
            AfterRowMouseMsg(w, e->type());
            return ends;
        }
        default: break;
    }
    return SPanel::eventFilter(watched, e);
}

void SMCListViewEx::mousePressEvent(QMouseEvent* e) {
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    HandleQtMouse(e, e->position().toPoint());
    e->accept();
}
void SMCListViewEx::mouseReleaseEvent(QMouseEvent* e) {
    HandleQtMouse(e, e->position().toPoint());
    e->accept();
}
void SMCListViewEx::mouseMoveEvent(QMouseEvent* e) {
    HandleQtMouse(e, e->position().toPoint());
    e->accept();
}
void SMCListViewEx::mouseDoubleClickEvent(QMouseEvent* e) {
    HandleQtMouse(e, e->position().toPoint());
    e->accept();
}

void SMCListViewEx::leaveEvent(QEvent* e) {
    if (!m_bandActive && !m_dragActive && !HitTest(mapFromGlobal(QCursor::pos()))) SetHover(-1, QPoint());
    SPanel::leaveEvent(e);
}

void SMCListViewEx::EndGestures() {
    m_dragActive = false;
    if (m_bandActive) {
        m_bandActive = false;
        m_overlay->update();
        if (m_adapter) m_adapter->OnSelGestureEnd();
    }
    KillTimer(kTimerAutoScroll);
    m_autoScroll = false;
    OnReleaseItemCapture();
}

void SMCListViewEx::focusInEvent(QFocusEvent* e) {
    if (SItemPanel* p = GetItemPanel(m_iSelItem)) p->RestoreFocusChild();
    SPanel::focusInEvent(e);
}

void SMCListViewEx::focusOutEvent(QFocusEvent* e) {
    // Focus moving into one of our own rows is no loss.
    QWidget* f = QApplication::focusWidget();
    if (!(f && isAncestorOf(f))) {
        EndGestures();
        if (SItemPanel* p = GetItemPanel(m_iSelItem)) p->SaveFocusChild();
    }
    SPanel::focusOutEvent(e);
}

void SMCListViewEx::keyPressEvent(QKeyEvent* e) {
    if (!m_adapter) return SPanel::keyPressEvent(e);
    int count = m_adapter->getCount();
    int sel = m_iSelItem;
    switch (e->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter: e->ignore(); return;  // the owner window's
        case Qt::Key_Down: sel = std::min(count - 1, m_iSelItem + 1); break;
        case Qt::Key_Up: sel = std::max(0, m_iSelItem - 1); break;
        case Qt::Key_PageUp:
            OnScroll(TRUE, SB_PAGEUP, 0);
            sel = m_visible.empty() ? -1 : m_visible.front().panel->GetItemIndex();
            break;
        case Qt::Key_PageDown:
            OnScroll(TRUE, SB_PAGEDOWN, 0);
            sel = m_visible.empty() ? -1 : m_visible.back().panel->GetItemIndex();
            break;
        case Qt::Key_Home:
            OnScroll(TRUE, SB_TOP, 0);
            sel = m_visible.empty() ? -1 : m_visible.front().panel->GetItemIndex();
            break;
        case Qt::Key_End:
            OnScroll(TRUE, SB_BOTTOM, 0);
            sel = m_visible.empty() ? -1 : m_visible.back().panel->GetItemIndex();
            break;
        default: return SPanel::keyPressEvent(e);
    }
    if (sel >= 0 && sel != m_iSelItem) {
        EnsureVisible(sel);
        SetSel(sel, TRUE);
    }
    e->accept();
}

void SMCListViewEx::OnPaint(QPainter& p) {
    if (m_dataSetInvalidated) UpdateVisibleItems();
    DrawBkgnd(p);
    if (m_dividerSkin && m_dividerSize > 0)
        for (auto& ii : m_visible) {
            QRect g = ii.panel->geometry();
            m_dividerSkin->Draw(p, QRect(g.left(), g.bottom() + 1, g.width(), m_dividerSize), 0);
        }
}

void SMCListViewEx::PaintOverlay(QPainter& p) {
    CRect area = GetListRect();
    if (m_bandActive) {
        CRect band = GetBandRect();
        bool top = band.top >= area.top, left = band.left >= area.left;
        bool right = band.right <= area.right, bottom = band.bottom <= area.bottom;
        CRect clip(std::max(band.left, area.left), std::max(band.top, area.top), std::min(band.right, area.right),
                   std::min(band.bottom, area.bottom));
        if (clip.IsRectEmpty()) return;
        int alpha = GetAValue(m_crDropBk);
        if (m_dropBkAlpha != 255) alpha = alpha * m_dropBkAlpha / 256;
        QColor fill = KitColorToQColor(m_crDropBk);
        fill.setAlpha(alpha);
        p.fillRect(ToQ(clip), fill);
        p.setPen(QPen(KitColorToQColor(m_crDropBk), 1));
        p.setClipRect(ToQ(area));
        if (top) p.drawLine(band.left, band.top, band.right, band.top);
        if (bottom) p.drawLine(band.left + 1, band.bottom - 1, band.right - 1, band.bottom - 1);
        if (left) p.drawLine(band.left, band.top, band.left, band.bottom);
        if (right) p.drawLine(band.right - 1, band.top + 1, band.right - 1, band.bottom - 1);
    } else if (m_dragActive) {
        SItemPanel* hover = GetItemPanel(m_iHoverItem);
        if (!hover) return;
        QRect g = hover->geometry();
        QRect line = m_dropAbove ? QRect(g.left(), g.top(), g.width(), m_dropLineHeight)
                                 : QRect(g.left(), g.bottom() + 1 - m_dropLineHeight, g.width(), m_dropLineHeight);
        p.fillRect(line.intersected(rect()), KitColorToQColor(m_crSwapLine));
    }
}

}  // namespace SOUI
