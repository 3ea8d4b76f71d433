#include "uikit/STabCtrlEx.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SScrollView.h"
#include "platform/soui/SSkin.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace SOUI {

HRESULT STabPageEx::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    if (EqualNoCase(name.c_str(), L"title")) {
        auto* app = SApplication::getSingletonPtr();
        m_title = tr(app ? app->ResolveValue(value) : value);
    } else if (EqualNoCase(name.c_str(), L"iconIndex")) {
        m_iconIndex = ParseInt(value, -1);
    } else if (EqualNoCase(name.c_str(), L"desireSize")) {
        auto parts = SplitList(value, L',');
        if (parts.size() != 2) return E_INVALIDARG;
        auto w = ParseLayoutSize(parts[0]), h = ParseLayoutSize(parts[1]);
        if (!w || !h) return E_INVALIDARG;
        m_wantW = w->ToPixels(), m_wantH = h->ToPixels();
    } else {
        return SWindow::SetAttribute(name, value, bLoading);
    }
    return S_OK;
}

int STabPageEx::GetPageHeight(int areaWidth) {
    if (m_wantH >= 0) return m_wantH;
    return GetDesiredSize(areaWidth, -1).cy;
}

STabCtrlEx::STabCtrlEx() {
    if (auto* app = SApplication::getSingletonPtr()) m_tabSkin = app->GetSkin(L"_skin.sys.tab.page");
    setFocusPolicy(Qt::StrongFocus);
    for (int id : {int(EVT_TAB_SELCHANGING), int(EVT_TAB_SELCHANGED), int(EVT_TAB_ITEMHOVER), int(EVT_TAB_ITEMLEAVE)})
        m_evtSet.addEvent(id);
}

HRESULT STabCtrlEx::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    auto is = [&](const wchar_t* n) { return EqualNoCase(name.c_str(), n); };
    auto* app = SApplication::getSingletonPtr();
    auto skin = [&] { return app ? app->GetSkin(value) : nullptr; };
    int scale = GetScale();
    if (is(L"curSel")) {
        m_curSel = ParseInt(value, 0);
    } else if (is(L"tabSize")) {
        auto n = SplitList(value, L',');
        if (n.size() != 2) return E_INVALIDARG;
        m_tabWidth = ParseInt(n[0], -1), m_tabHeight = ParseInt(n[1], -1);
        m_tabWidthBase = m_tabWidth * scale / 100, m_tabHeightBase = m_tabHeight * scale / 100;
    } else if (is(L"tabWidth")) {
        m_tabWidth = ParseInt(value, -1), m_tabWidthBase = m_tabWidth * scale / 100;
    } else if (is(L"tabHeight")) {
        m_tabHeight = ParseInt(value, -1), m_tabHeightBase = m_tabHeight * scale / 100;
    } else if (is(L"autoItemHead")) {
        m_reselect = ParseBool(value);
    } else if (is(L"tabPos")) {
        m_tabPos = ParseInt(value, 0);
    } else if (is(L"tabInterSize")) {
        m_tabGap = ParseInt(value, 0);
    } else if (is(L"tabInterSkin")) {
        m_gapSkin = skin();
    } else if (is(L"tabSkin")) {
        m_tabSkin = skin();
    } else if (is(L"iconSkin")) {
        m_iconSkin = skin();
    } else if (is(L"frameSkin")) {
        m_frameSkin = skin();
    } else if (is(L"icon-x")) {
        m_iconPos.x = ParseInt(value, 0);
    } else if (is(L"icon-y")) {
        m_iconPos.y = ParseInt(value, 0);
    } else if (is(L"text-x")) {
        m_textPos.x = ParseInt(value, -1);
    } else if (is(L"text-y")) {
        m_textPos.y = ParseInt(value, -1);
    } else if (is(L"textDir")) {
        SStringW v = value;
        v.MakeLower();
        if (v == L"hori" || v == L"horizontal")
            m_vertText = 0;
        else if (v == L"vert" || v == L"vertical")
            m_vertText = 1;
        else
            return E_INVALIDARG;
    } else {
        return SWindow::SetAttribute(name, value, bLoading);
    }
    if (!bLoading) {
        RequestRelayout();
        update();
    }
    return S_OK;
}

void STabCtrlEx::OnInitFinished(const pugi::xml_node&) {
    // A size of -1 takes the tab skin's.
    CSize sz = m_tabSkin ? m_tabSkin->GetSkinSize() : CSize();
    if (m_tabWidth == -1) m_tabWidth = m_tabWidthBase = sz.cx;
    if (m_tabHeight == -1) m_tabHeight = m_tabHeightBase = sz.cy;
}

bool STabCtrlEx::CreateChildren(const pugi::xml_node& node) {
    auto* app = SApplication::getSingletonPtr();
    if (!app) return false;
    SWindow* view = app->CreateWindowByName(SScrollView::GetClassName());
    m_view = dynamic_cast<SScrollView*>(view);
    if (!m_view) {
        delete view;
        return false;
    }
    InsertChild(m_view);
    // Pages are stacked top to bottom in a column as wide as the view.
    pugi::xml_document viewXml;
    pugi::xml_node v = viewXml.append_child("scrollview");
    if (pugi::xml_node style = node.child("socrollviewStyle"))
        for (auto a : style.attributes()) v.append_attribute(a.name()) = a.value();
    v.append_attribute("layout") = "vbox";
    v.append_attribute("viewSize") = "-2,-1";
    m_view->InitFromXml(v);
    m_view->GetEventSet()->subscribeEvent(EVT_SCROLLVIEW_ORIGINCHANGED, &STabCtrlEx::OnViewOriginChanged, this);
    for (auto c : node.child("pages").children()) InsertItem(c, -1, true);
    if (m_curSel < 0 || m_curSel >= int(m_pages.size())) m_curSel = 0;
    if (m_pages.empty()) m_curSel = -1;
    return true;
}

int STabCtrlEx::InsertItem(const pugi::xml_node& node, int index, bool loading) {
    if (!EqualNoCase(Utf82W(node.name()).c_str(), L"pageex") || !m_view) return -1;
    auto* page = new STabPageEx();
    m_view->InsertChild(page);
    if (index < 0 || index > int(m_pages.size())) index = int(m_pages.size());
    if (index < int(m_pages.size())) page->stackUnder(m_pages[size_t(index)]);
    m_pages.insert(m_pages.begin() + index, page);
    page->InitFromXml(node);
    page->SetVisible(TRUE, FALSE);
    // Keep the children's order in the column the same as the pages'.
    for (STabPageEx* p : m_pages) p->raise();
    if (!loading) {
        if (index <= m_curSel && m_pages.size() > 1) ++m_curSel;
        if (m_curSel < 0) m_curSel = 0;
        RequestRelayout();
        update();
    }
    return index;
}

int STabCtrlEx::InsertItem(const SStringW& xml, int index) {
    pugi::xml_document doc;
    SStringA utf8 = W2Utf8(xml);
    if (!doc.load_buffer(utf8.data(), utf8.size()) || !doc.first_child()) return -1;
    return InsertItem(doc.first_child(), index, false);
}

bool STabCtrlEx::RemoveItem(int index, int selectNext) {
    if (index < 0 || index >= int(m_pages.size())) return false;
    STabPageEx* page = m_pages[size_t(index)];
    m_pages.erase(m_pages.begin() + index);
    m_view->DestroyChild(page);
    if (m_pages.empty()) {
        m_curSel = -1;
    } else if (index == m_curSel) {
        m_curSel = -1;
        SetCurSel(std::clamp(selectNext, 0, int(m_pages.size()) - 1));
    } else if (index < m_curSel) {
        --m_curSel;
    }
    RequestRelayout();
    update();
    return true;
}

void STabCtrlEx::RemoveAllItems() {
    for (STabPageEx* p : m_pages) m_view->DestroyChild(p);
    m_pages.clear();
    m_curSel = -1;
    update();
}

void STabCtrlEx::SetItemTitle(int index, const SStringW& title) {
    if (STabPageEx* p = GetItem(index)) {
        p->SetTitle(title);
        update(QRect(GetTitleRect().left, 0, GetTitleRect().Width(), height()));
    }
}

STabPageEx* STabCtrlEx::GetItem(int index) const {
    return index >= 0 && index < int(m_pages.size()) ? m_pages[size_t(index)] : nullptr;
}

CRect STabCtrlEx::GetTitleRect() const {
    QRect c = ContentRect();
    return CRect(c.left(), c.top(), c.left() + std::max(0, m_tabWidth), c.bottom() + 1);
}

CRect STabCtrlEx::GetTabRect(int index) const {
    CRect strip = GetTitleRect();
    int top = strip.top + m_tabPos + index * (m_tabHeight + m_tabGap);
    CRect r(strip.left, top, strip.left + std::max(0, m_tabWidth), top + std::max(0, m_tabHeight));
    r = CRect(std::max(r.left, strip.left), std::max(r.top, strip.top), std::min(r.right, strip.right),
              std::min(r.bottom, strip.bottom));
    if (r.IsRectEmpty()) return CRect();
    return r;
}

void STabCtrlEx::UpdateChildrenPosition() {
    if (!m_view) return;
    QRect c = ContentRect();
    CRect area(c.left() + std::max(0, m_tabWidth), c.top(), c.right() + 1, c.bottom() + 1);
    for (size_t i = 0; i < m_pages.size(); ++i) {
        STabPageEx* p = m_pages[i];
        int h = p->GetPageHeight(area.Width());
        // The last page is at least as high as the view, so it can reach the top.
        if (i + 1 == m_pages.size() && h < area.Height()) h = area.Height();
        p->GetLayoutParam().height = h;
        p->GetLayoutParam().heightSet = true;
        p->GetLayoutParam().width = SIZE_MATCH_PARENT;
        p->GetLayoutParam().widthSet = true;
    }
    m_view->Move(area);
}

int STabCtrlEx::PageTop(int index) const {
    int y = 0;
    for (int i = 0; i < index && i < int(m_pages.size()); ++i) y += m_pages[size_t(i)]->height();
    return y;
}

bool STabCtrlEx::SetCurSel(int index, bool scroll) {
    if (index < 0 || index >= int(m_pages.size())) return false;
    int old = m_curSel;
    if (index == old && !m_reselect) return false;
    if (index != old) {
        EventTabSelChanging evt(this);
        evt.uOldSel = old;
        evt.uNewSel = index;
        FireEvent(evt);
        if (evt.bCancel) return false;
    }
    m_curSel = index;
    update();
    if (scroll && m_view) {
        // Our own scroll selects nothing.
        m_view->GetEventSet()->setMutedState(true);
        m_view->SetViewOrigin(CPoint(0, PageTop(index)));
        m_view->GetEventSet()->setMutedState(false);
    }
    if (index != old) {
        EventTabSelChanged evt(this);
        evt.uNewSel = index;
        evt.uOldSel = old;
        FireEvent(evt);
    }
    return true;
}

bool STabCtrlEx::OnViewOriginChanged(EventArgs* e) {
    int top = static_cast<EventScrollViewOriginChanged*>(e)->ptNewOrigin.y;
    int sum = 0;
    for (int i = 0; i < int(m_pages.size()); ++i) {
        sum += m_pages[size_t(i)]->height();
        if (sum > top) {
            if (i != m_curSel) SetCurSel(i, false);
            break;
        }
    }
    return true;
}

int STabCtrlEx::HitTab(const QPoint& pt) const {
    for (int i = 0; i < int(m_pages.size()); ++i)
        if (GetTabRect(i).PtInRect(CPoint(pt.x(), pt.y()))) return i;
    return -1;
}

void STabCtrlEx::SetHover(int tab) {
    if (tab == m_hover) return;
    int old = m_hover;
    m_hover = tab;
    if (old >= 0) {
        update();
        EventTabItemLeave evt(this);
        evt.iLeave = old;
        FireEvent(evt);
    }
    if (tab >= 0) {
        update();
        EventTabItemHover evt(this);
        evt.iHover = tab;
        FireEvent(evt);
        if (STabPageEx* p = GetItem(tab)) setToolTip(QString::fromStdWString(p->GetToolTipText()));
    }
}

void STabCtrlEx::mousePressEvent(QMouseEvent* e) {
    e->accept();
    setFocus(Qt::MouseFocusReason);
    if (e->button() != Qt::LeftButton) return;
    int tab = HitTab(e->position().toPoint());
    if (tab >= 0) SetCurSel(tab, true);
}

void STabCtrlEx::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    SetHover(HitTab(e->position().toPoint()));
}

void STabCtrlEx::leaveEvent(QEvent* e) {
    SetHover(-1);
    SWindow::leaveEvent(e);
}

void STabCtrlEx::keyPressEvent(QKeyEvent* e) {
    int n = int(m_pages.size());
    if (n == 0) return SWindow::keyPressEvent(e);
    switch (e->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: SetCurSel(m_curSel <= 0 ? n - 1 : m_curSel - 1); break;
        case Qt::Key_Right:
        case Qt::Key_Down: SetCurSel(m_curSel >= n - 1 ? 0 : m_curSel + 1); break;
        case Qt::Key_Home: SetCurSel(0); break;
        case Qt::Key_End: SetCurSel(n - 1); break;
        default: return SWindow::keyPressEvent(e);
    }
    e->accept();
}

void STabCtrlEx::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    for (int i = 0; i < int(m_pages.size()); ++i) {
        CRect r = GetTabRect(i);
        if (r.IsRectEmpty()) continue;
        int state = i == m_curSel ? 2 : i == m_hover ? 1 : 0;
        if (i > 0 && m_gapSkin && m_tabGap > 0)
            m_gapSkin->Draw(p, QRect(r.left, r.top - m_tabGap, r.Width(), m_tabGap), 0);
        DrawItem(p, i, QRect(r.left, r.top, r.Width(), r.Height()), state);
    }
    if (m_frameSkin && m_view) m_frameSkin->Draw(p, m_view->geometry(), 0);
    if (hasFocus() && m_curSel >= 0) {
        CRect r = GetTabRect(m_curSel);
        if (!r.IsRectEmpty()) {
            p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
            p.drawRect(QRect(r.left + 2, r.top + 2, r.Width() - 5, r.Height() - 5));
        }
    }
}

void STabCtrlEx::DrawItem(QPainter& p, int index, const QRect& rc, int state) {
    if (m_tabSkin) m_tabSkin->Draw(p, rc, state);
    STabPageEx* page = m_pages[size_t(index)];
    if (m_iconSkin) {
        CSize s = m_iconSkin->GetSkinSize();
        int icon = page->GetIconIndex() == -1 ? index : page->GetIconIndex();
        m_iconSkin->Draw(p, QRect(rc.left() + m_iconPos.x, rc.top() + m_iconPos.y, s.cx, s.cy), icon);
    }
    COLORREF cr = state == 1 && m_style.colorTextHover != CR_INVALID  ? m_style.colorTextHover
                  : state == 2 && m_style.colorTextPush != CR_INVALID ? m_style.colorTextPush
                                                                      : m_style.colorText;
    p.setPen(cr == CR_INVALID ? QColor(Qt::black) : KitColorToQColor(cr));
    p.setFont(GetFont());
    QString title = QString::fromStdWString(page->GetTitle());
    if (m_vertText) {
        QFontMetrics fm(p.font());
        int w = 0, h = 0;
        for (QChar ch : title) w = std::max(w, fm.horizontalAdvance(ch)), h += fm.height();
        int x = m_textPos.x >= 0 ? rc.left() + m_textPos.x : rc.left() + (rc.width() - w) / 2;
        int y = m_textPos.y >= 0 ? rc.top() + m_textPos.y : rc.top() + (rc.height() - h) / 2;
        for (QChar ch : title) {
            p.drawText(QRect(x, y, w, fm.height()), Qt::AlignHCenter | Qt::AlignTop, ch);
            y += fm.height();
        }
        return;
    }
    int halign = m_style.align == 1 ? Qt::AlignHCenter : m_style.align == 2 ? Qt::AlignRight : Qt::AlignLeft;
    int valign = m_style.valign == 0 ? Qt::AlignTop : m_style.valign == 2 ? Qt::AlignBottom : Qt::AlignVCenter;
    if (m_textPos.x >= 0 && m_textPos.y >= 0) {
        p.drawText(QRect(rc.left() + m_textPos.x, rc.top() + m_textPos.y, rc.width(), rc.height()),
                   Qt::AlignLeft | Qt::AlignTop, title);
    } else if (m_textPos.y >= 0) {
        p.drawText(rc.adjusted(0, m_textPos.y, 0, 0), halign | Qt::AlignTop, title);
    } else if (m_textPos.x >= 0) {
        p.drawText(rc.adjusted(m_textPos.x, 0, 0, 0), Qt::AlignLeft | valign, title);
    } else {
        p.drawText(rc, halign | valign, title);
    }
}

}  // namespace SOUI
