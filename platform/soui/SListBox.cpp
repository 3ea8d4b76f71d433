#include "platform/soui/SListBox.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SSkin.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <pugixml.hpp>

namespace SOUI {

SListBox::SListBox() { setFocusPolicy(Qt::StrongFocus); }

HRESULT SListBox::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    auto is = [&](const wchar_t* n) { return EqualNoCase(name.c_str(), n); };
    auto* app = SApplication::getSingletonPtr();
    auto color = [&](COLORREF& c) { c = ParseColor(value).value_or(CR_INVALID); };
    if (is(L"itemHeight")) {
        auto ls = ParseLayoutSize(value);
        m_itemHeight = std::max(1, ls ? ls->ToPixels() : 30);
    } else if (is(L"hotTrack")) {
        m_hotTrack = ParseBool(value);
    } else if (is(L"curSel")) {
        if (bLoading)
            m_pendingSel = ParseInt(value, -1);
        else
            SetCurSel(ParseInt(value, -1));
    } else if (is(L"colorItemBkgnd")) {
        color(m_crItemBg);
    } else if (is(L"colorItemBkgnd2")) {
        color(m_crItemBg2);
    } else if (is(L"colorItemSelBkgnd")) {
        color(m_crItemSelBg);
    } else if (is(L"colorItemHotBkgnd")) {
        color(m_crItemHotBg);
    } else if (is(L"colorSelText")) {
        color(m_crSelText);
    } else if (is(L"itemSkin")) {
        m_itemSkin = app ? app->GetSkin(value) : nullptr;
    } else if (is(L"iconSkin")) {
        m_iconSkin = app ? app->GetSkin(value) : nullptr;
    } else {
        return SPanel::SetAttribute(name, value, bLoading);
    }
    if (!bLoading) {
        UpdateScrollBar();
        update();
    }
    return S_OK;
}

bool SListBox::CreateChildren(const pugi::xml_node& node) {
    for (auto it : node.child("items").children("item"))
        InsertString(-1, tr(Utf82W(it.attribute("text").value())), it.attribute("icon").as_int(-1),
                     intptr_t(it.attribute("data").as_llong(0)));
    if (m_pendingSel >= 0) SetCurSel(m_pendingSel);
    return true;
}

BOOL SListBox::SetCurSel(int index) {
    if (!SelectTextItem(m_items, m_curSel, index)) return FALSE;
    update();
    return TRUE;
}

int SListBox::InsertString(int index, const SStringW& text, int icon, intptr_t data) {
    index = InsertTextItem(m_items, m_curSel, index, LBITEM{text, icon, data});
    UpdateScrollBar();
    update();
    return index;
}

BOOL SListBox::DeleteString(int index) {
    if (!DeleteTextItem(m_items, m_curSel, index)) return FALSE;
    if (m_hover >= GetCount()) m_hover = -1;
    UpdateScrollBar();
    update();
    return TRUE;
}

void SListBox::DeleteAll() {
    m_curSel = -1;
    m_hover = -1;
    m_items.clear();
    UpdateScrollBar();
    update();
}

const LBITEM* SListBox::GetItem(int index) const {
    return index >= 0 && index < GetCount() ? &m_items[size_t(index)] : nullptr;
}
SStringW SListBox::GetText(int index) const { return GetItem(index) ? GetItem(index)->text : SStringW(); }
intptr_t SListBox::GetItemData(int index) const { return GetItem(index) ? GetItem(index)->data : 0; }
BOOL SListBox::SetItemData(int index, intptr_t data) {
    if (!GetItem(index)) return FALSE;
    m_items[size_t(index)].data = data;
    return TRUE;
}

QRect SListBox::ListArea() const {
    CRect v = GetViewRect();
    const CRect& pad = m_style.padding;
    return QRect(v.left + pad.left, v.top + pad.top, v.Width() - pad.left - pad.right,
                 v.Height() - pad.top - pad.bottom);
}

QRect SListBox::GetItemRect(int index) const {
    QRect area = ListArea();
    return QRect(area.left(), area.top() + index * m_itemHeight - GetScrollPos(TRUE), area.width(), m_itemHeight);
}

int SListBox::HitTest(const QPoint& pt) const {
    if (!ListArea().contains(pt)) return -1;
    for (int i = 0; i < GetCount(); ++i)
        if (GetItemRect(i).contains(pt)) return i;
    return -1;
}

void SListBox::UpdateScrollBar() {
    QRect area = ListArea();
    int total = GetCount() * m_itemHeight;
    ShowScrollBar(TRUE, total > area.height() + (HasScrollBar(TRUE) ? 0 : 0));
    SCROLLINFO si = GetScrollInfo(TRUE);
    si.nMin = 0, si.nMax = std::max(0, total - 1), si.nPage = std::max(0, ListArea().height());
    SetScrollInfo(TRUE, si);
}

BOOL SListBox::EnsureVisible(int index) {
    if (!GetItem(index)) return FALSE;
    QRect r = GetItemRect(index), area = ListArea();
    if (r.top() < area.top())
        OnScroll(TRUE, SB_THUMBPOSITION, index * m_itemHeight);
    else if (r.bottom() > area.bottom())
        OnScroll(TRUE, SB_THUMBPOSITION, (index + 1) * m_itemHeight - area.height());
    return TRUE;
}

BOOL SListBox::OnScroll(BOOL bVertical, UINT uCode, int nPos) {
    BOOL r = SPanel::OnScroll(bVertical, uCode, nPos);
    if (r) update();
    return r;
}

void SListBox::resizeEvent(QResizeEvent* e) {
    SPanel::resizeEvent(e);
    UpdateScrollBar();
}

void SListBox::ChooseItem(int index) {
    if (index == m_curSel) return;
    EventLBSelChanging ing(this);
    ing.nOldSel = m_curSel;
    ing.nNewSel = index;
    FireEvent(ing);
    if (ing.bCancel) return;
    int old = m_curSel;
    SetCurSel(index);
    EventLBSelChanged ed(this);
    ed.nOldSel = old;
    ed.nNewSel = index;
    FireEvent(ed);
}

void SListBox::SetHover(int index) {
    if (index == m_hover) return;
    m_hover = index;
    update();
}

void SListBox::mousePressEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() != Qt::LeftButton) return;
    int i = HitTest(e->position().toPoint());
    if (i < 0) return;  // empty space keeps the selection
    if (!m_hotTrack) ChooseItem(i);
}

void SListBox::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() != Qt::LeftButton) return;
    int i = HitTest(e->position().toPoint());
    if (i < 0) return;
    if (m_hotTrack) {
        SetHover(i);
        ChooseItem(i);
    }
    EventLBClick click(this);
    click.nItem = i;
    FireEvent(click);
}

void SListBox::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    if (m_hotTrack) SetHover(HitTest(e->position().toPoint()));
}

void SListBox::leaveEvent(QEvent* e) {
    if (m_hotTrack) SetHover(-1);
    SPanel::leaveEvent(e);
}

void SListBox::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    QRect area = ListArea();
    p.save();
    if (m_style.roundX > 0 || m_style.roundY > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(area), m_style.roundX, m_style.roundY);
        p.setClipPath(clip);
    } else {
        p.setClipRect(area);
    }
    int first = std::max(0, GetScrollPos(TRUE) / std::max(1, m_itemHeight));
    for (int i = first; i < GetCount(); ++i) {
        QRect r = GetItemRect(i);
        if (r.top() > area.bottom()) break;
        DrawItem(p, r, i);
    }
    p.restore();
}

void SListBox::DrawItem(QPainter& p, const QRect& rc, int index) {
    COLORREF bg = m_crItemBg;
    if ((index & 1) && m_crItemBg2 != CR_INVALID) bg = m_crItemBg2;
    COLORREF text = m_style.colorText;
    int state = 0;
    if (index == m_curSel) {
        bg = m_crItemSelBg, state = 2;
        if (m_crSelText != CR_INVALID) text = m_crSelText;
    } else if (m_hotTrack && index == m_hover) {
        bg = m_crItemHotBg, state = 1;
    }
    if (bg != CR_INVALID) p.fillRect(rc, KitColorToQColor(bg));
    if (m_itemSkin) m_itemSkin->Draw(p, rc, state);
    p.setPen(text == CR_INVALID ? QColor(Qt::black) : KitColorToQColor(text));
    p.setFont(GetFont());
    p.drawText(rc.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, ToQString(GetText(index)));
}

}  // namespace SOUI
