#include "uikit/STileViewEx.h"

#include "platform/soui/SAttr.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace SOUI {

int STileViewItemLocatorEx::GetColumns() const {
    return std::max(1, (m_viewWidth - m_margin) / std::max(1, m_width + m_margin));
}

CRect STileViewItemLocatorEx::GetItemRect(int index) const {
    int cols = GetColumns();
    int row = index / cols, col = index % cols;
    int left = (m_width + m_margin) * col + m_margin, top = (m_height + m_margin) * row + m_margin;
    return CRect(left, top, left + m_width, top + m_height);
}

int STileViewItemLocatorEx::GetTotalHeight(int count) const {
    if (count <= 0) return 0;
    int rows = (count + GetColumns() - 1) / GetColumns();
    return rows * (m_height + m_margin) + m_margin;
}

void STileViewDataSetObserverEx::onChanged() { m_view->OnDataSetChanged(); }
void STileViewDataSetObserverEx::onInvalidated() { m_view->OnDataSetInvalidated(); }
void STileViewDataSetObserverEx::OnItemChanged(int) { m_view->OnDataSetChanged(); }

STileViewEx::STileViewEx() {
    m_observer = new STileViewDataSetObserverEx(this);
    setFocusPolicy(Qt::StrongFocus);
    for (int id : {int(EVT_TV_LOSESEL), int(EVT_TILE_SELCHANGING), int(EVT_TILE_SELCHANGED)}) m_evtSet.addEvent(id);
}

STileViewEx::~STileViewEx() {
    OnDestroy();
    m_observer->Release();
}

void STileViewEx::OnDestroy() {
    if (!m_adapter) return;
    m_adapter->unregisterDataSetObserver(m_observer);
    m_adapter->Release();
    m_adapter = nullptr;
}

HRESULT STileViewEx::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    if (EqualNoCase(name.c_str(), L"horizontalCenter")) {
        m_horzCenter = ParseBool(value);
    } else if (EqualNoCase(name.c_str(), L"marginSize")) {
        auto ls = ParseLayoutSize(value);
        m_marginSize = ls ? ls->ToPixels(100) : 0;
        if (m_locator) m_locator->SetMargin(m_marginSize);
    } else {
        return SPanel::SetAttribute(name, value, bLoading);
    }
    if (!bLoading) RequestRelayout();
    return S_OK;
}

bool STileViewEx::CreateChildren(const pugi::xml_node& node) {
    if (!SPanel::CreateChildren(node)) return false;
    if (pugi::xml_node t = node.child("template")) {
        m_tmpl.reset();
        m_tmpl.append_copy(t);
        m_hasTmpl = true;
        auto size = [&](const char* attr) {
            auto ls = ParseLayoutSize(Utf82W(t.attribute(attr).as_string("10dp")));
            return ls ? ls->ToPixels() : 10;
        };
        m_locator = std::make_unique<STileViewItemLocatorEx>(size("itemWidth"), size("itemHeight"), m_marginSize);
    }
    return true;
}

BOOL STileViewEx::SetAdapter(ILvAdapter* adapter) {
    if (!m_hasTmpl) return FALSE;
    if (m_adapter) {
        m_adapter->unregisterDataSetObserver(m_observer);
        m_adapter->Release();
    }
    for (SItemPanel* p : m_visible) DestroyChild(p);
    for (SItemPanel* p : m_cache) DestroyChild(p);
    m_visible.clear(), m_cache.clear(), m_sel.clear();
    m_iSelItem = -1;
    m_adapter = adapter;
    if (m_adapter) {
        m_adapter->AddRef();
        m_adapter->InitByTemplate(m_tmpl.first_child());
        m_adapter->registerDataSetObserver(m_observer);
        OnDataSetChanged();
    }
    return TRUE;
}

void STileViewEx::OnDataSetChanged() {
    if (!m_adapter) return;
    if (m_iSelItem >= m_adapter->getCount()) m_iSelItem = -1;
    UpdateChildrenPosition();
}

void STileViewEx::OnDataSetInvalidated() { UpdateVisibleItems(); }

void STileViewEx::SpreadColumns() {
    if (!m_locator || !m_horzCenter) return;
    int W = GetViewRect().Width(), w = m_locator->GetItemWidth(), m = m_marginSize;
    int margin = 0;
    if (W >= w) {
        int columns = (W - m) / std::max(1, m + w);
        margin = (W - columns * w) / (columns + 1);
    }
    m_locator->SetMargin(margin);
}

void STileViewEx::UpdateChildrenPosition() {
    if (!m_locator) return;
    // The vertical bar's presence changes the width to spread over; settle it.
    for (int pass = 0; pass < 2; ++pass) {
        SpreadColumns();
        m_locator->SetViewWidth(GetViewRect().Width());
        UpdateScrollBar();
    }
    UpdateVisibleItems();
}

void STileViewEx::UpdateScrollBar() {
    int count = m_adapter ? m_adapter->getCount() : 0;
    int total = m_locator->GetTotalHeight(count);
    CRect rc(0, 0, width(), height());
    bool needV = total > rc.Height();
    ShowScrollBar(TRUE, needV);
    ShowScrollBar(FALSE, FALSE);
    SCROLLINFO si = GetScrollInfo(TRUE);
    si.nMin = 0, si.nMax = std::max(0, total - 1), si.nPage = rc.Height();
    SetScrollInfo(TRUE, si);
}

void STileViewEx::UpdateVisibleItems() {
    if (!m_adapter || !m_locator) return;
    int top = GetScrollPos(TRUE);
    CRect view = GetViewRect();
    std::vector<SItemPanel*> old;
    old.swap(m_visible);
    int count = m_adapter->getCount();
    for (int i = 0; i < count; ++i) {
        CRect r = m_locator->GetItemRect(i);
        r.OffsetRect(view.left, view.top - top);
        if (r.bottom <= view.top) continue;
        if (r.top >= view.bottom) break;
        SItemPanel* p = nullptr;
        for (auto it = old.begin(); it != old.end(); ++it)
            if ((*it)->GetItemIndex() == i) {
                p = *it;
                old.erase(it);
                break;
            }
        if (!p && !m_cache.empty()) p = m_cache.back(), m_cache.pop_back();
        if (!p) {
            p = new SItemPanel();
            InsertChild(p);
            p->InitFromXml(m_tmpl.first_child());
            p->installEventFilter(this);
            for (QWidget* c : p->findChildren<QWidget*>()) c->installEventFilter(this);
        }
        auto it = m_sel.find(i);
        bool marked = it != m_sel.end() && it->second;
        if (it != m_sel.end() && !it->second) m_sel.erase(it);
        DWORD state = marked ? DWORD(WndState_Check) : 0u;
        p->SetItemIndex(i);
        p->ModifyItemState(state, ~state);
        m_adapter->getView(i, p, m_tmpl.first_child());
        p->ModifyItemState(state, ~state);
        p->Move(r);
        p->show();
        m_visible.push_back(p);
    }
    for (SItemPanel* p : old) {
        p->hide();
        p->SetItemIndex(-1);
        m_cache.push_back(p);
    }
    LayoutScrollBars();
}

BOOL STileViewEx::OnScroll(BOOL bVertical, UINT uCode, int nPos) {
    if (!SPanel::OnScroll(bVertical, uCode, nPos)) return FALSE;
    UpdateVisibleItems();
    return TRUE;
}

SItemPanel* STileViewEx::GetItemPanel(int iItem) const {
    for (SItemPanel* p : m_visible)
        if (p->GetItemIndex() == iItem) return p;
    return nullptr;
}

std::vector<SItemPanel*> STileViewEx::GetVisibleItems() const { return m_visible; }

bool STileViewEx::IsSelected(int iItem) const {
    auto it = m_sel.find(iItem);
    return it != m_sel.end() && it->second;
}

std::vector<int> STileViewEx::GetSelection() const {
    std::vector<int> out;
    for (auto& [i, on] : m_sel)
        if (on) out.push_back(i);
    return out;
}

void STileViewEx::Deselect(int iItem, bool removeEntry) {
    if (!m_adapter || iItem < 0 || iItem >= m_adapter->getCount()) return;
    if (SItemPanel* p = GetItemPanel(iItem)) {
        if (QWidget* f = QApplication::focusWidget(); f && p->isAncestorOf(f)) setFocus();
        p->ModifyItemState(0, WndState_Check);
    }
    if (removeEntry)
        m_sel.erase(iItem);
    else
        m_sel[iItem] = false;
    EventTvLoseSel evt(this);
    evt.iItem = iItem;
    FireEvent(evt);
}

void STileViewEx::Select(int iItem, bool clearOthers, bool notify) {
    if (!m_adapter || iItem >= m_adapter->getCount()) return;
    if (iItem < 0) iItem = -1;
    int old = m_iSelItem;
    m_iSelItem = iItem;
    if (notify) {
        EventTVSelChanging evt(this);
        evt.iOldSel = old;
        evt.iNewSel = iItem;
        FireEvent(evt);
        if (evt.bCancel) {
            m_iSelItem = old;
            return;
        }
    }
    if (clearOthers) {
        std::vector<int> was;
        for (auto& [i, on] : m_sel) was.push_back(i);
        for (int i : was) Deselect(i, false);
        m_sel.clear();
    }
    if (iItem >= 0) {
        m_sel[iItem] = true;
        if (SItemPanel* p = GetItemPanel(iItem)) p->ModifyItemState(WndState_Check, 0);
    }
    if (notify) {
        EventTVSelChanged evt(this);
        evt.iOldSel = old;
        evt.iNewSel = iItem;
        FireEvent(evt);
    }
}

void STileViewEx::OnItemClick(int iItem, bool ctrl) {
    if (!IsSelected(iItem) || !ctrl) {
        Select(iItem, !ctrl, true);
        return;
    }
    Deselect(iItem, true);
    auto sel = GetSelection();
    m_iSelItem = sel.empty() ? -1 : sel.front();
}

bool STileViewEx::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(e);
        QObject* o = watched;
        while (o && o->parent() != this) o = o->parent();
        auto* tile = dynamic_cast<SItemPanel*>(o);
        if (tile && me->button() == Qt::LeftButton) {
            if (e->type() == QEvent::MouseButtonPress) {
                if (!hasFocus()) setFocus(Qt::MouseFocusReason);
                m_iPressItem = tile->GetItemIndex();
            } else if (m_iPressItem == tile->GetItemIndex()) {
                // The tile clicks on release over itself, as a button does.
                QPoint pt = static_cast<QWidget*>(watched)->mapTo(tile, me->position().toPoint());
                if (tile->rect().contains(pt))
                    OnItemClick(tile->GetItemIndex(), m_ctrlHeld || (me->modifiers() & Qt::ControlModifier));
                m_iPressItem = -1;
            }
        }
    }
    return SPanel::eventFilter(watched, e);
}

void STileViewEx::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    SPanel::mousePressEvent(e);
}

void STileViewEx::keyPressEvent(QKeyEvent* e) {
    if (!m_adapter) return SPanel::keyPressEvent(e);
    if (e->key() == Qt::Key_Control) m_ctrlHeld = true;
    SPanel::keyPressEvent(e);
}

void STileViewEx::keyReleaseEvent(QKeyEvent* e) {
    if (!m_adapter) return SPanel::keyReleaseEvent(e);
    if (e->key() == Qt::Key_Control) m_ctrlHeld = false;
    e->accept();
}

void STileViewEx::focusInEvent(QFocusEvent* e) {
    if (m_iSelItem >= 0)
        for (int i : GetSelection())
            if (SItemPanel* p = GetItemPanel(i)) p->RestoreFocusChild();
    SPanel::focusInEvent(e);
}

void STileViewEx::focusOutEvent(QFocusEvent* e) {
    if (m_iSelItem >= 0)
        for (int i : GetSelection())
            if (SItemPanel* p = GetItemPanel(i)) p->SaveFocusChild();
    m_ctrlHeld = false;
    SPanel::focusOutEvent(e);
}

}  // namespace SOUI
