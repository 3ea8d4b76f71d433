#include "platform/soui/SHeader.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SSkin.h"

#include <QMouseEvent>
#include <QPainter>
#include <pugixml.hpp>

namespace SOUI {
namespace {
constexpr int kGrip = 4;  // pixels either side of a divider
}

SHeaderCtrl::SHeaderCtrl() {
    if (auto* app = SApplication::getSingletonPtr()) m_itemSkin = app->GetSkin(L"_skin.sys.header");
    m_style.align = 1;
}

HRESULT SHeaderCtrl::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    auto* app = SApplication::getSingletonPtr();
    if (name == L"itemSkin")
        m_itemSkin = app ? app->GetSkin(value) : nullptr;
    else if (name == L"sortSkin")
        m_sortSkin = app ? app->GetSkin(value) : nullptr;
    else if (name == L"fixWidth")
        m_fixWidth = ParseBool(value);
    else if (name == L"itemSwapEnable" || name == L"sortHeader")
        return S_OK;
    else
        return SWindow::SetAttribute(name, value, bLoading);
    if (!bLoading) update();
    return S_OK;
}

bool SHeaderCtrl::CreateChildren(const pugi::xml_node& node) {
    for (auto it : node.child("items").children("item")) {
        SHDITEM h;
        h.text = tr(Utf82W(it.attribute("text").value()));
        if (h.text.empty()) h.text = tr(Utf82W(it.text().get()));
        h.width = std::max(0, it.attribute("width").as_int(50));
        h.userData = intptr_t(it.attribute("userData").as_llong(0));
        h.sortFlag = it.attribute("sortFlag").as_int(0);
        h.visible = !it.attribute("visible") || ParseBool(Utf82W(it.attribute("visible").value()));
        m_items.push_back(h);
    }
    return true;
}

int SHeaderCtrl::InsertItem(int index, const SHDITEM& item) {
    if (index < 0 || index > GetItemCount()) index = GetItemCount();
    m_items.insert(m_items.begin() + index, item);
    update();
    return index;
}

BOOL SHeaderCtrl::DeleteItem(int index) {
    if (index < 0 || index >= GetItemCount()) return FALSE;
    m_items.erase(m_items.begin() + index);
    update();
    return TRUE;
}

BOOL SHeaderCtrl::SetItemWidth(int index, int width) {
    if (index < 0 || index >= GetItemCount()) return FALSE;
    m_items[size_t(index)].width = std::max(0, width);
    update();
    return TRUE;
}

int SHeaderCtrl::GetItemWidth(int index) const { return GetItem(index) ? GetItem(index)->width : 0; }

CRect SHeaderCtrl::GetItemRect(int index) const {
    int x = 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        const SHDITEM& h = m_items[size_t(i)];
        int w = h.visible ? h.width : 0;
        if (i == index) return h.visible ? CRect(x, 0, x + w, height()) : CRect();
        x += w;
    }
    return CRect();
}

int SHeaderCtrl::GetTotalWidth() const {
    int w = 0;
    for (auto& h : m_items)
        if (h.visible) w += h.width;
    return w;
}

int SHeaderCtrl::HitTest(const QPoint& pt, bool* onDivider) const {
    if (onDivider) *onDivider = false;
    for (int i = 0; i < GetItemCount(); ++i) {
        CRect r = GetItemRect(i);
        if (r.IsRectEmpty()) continue;
        if (onDivider && !m_fixWidth && std::abs(pt.x() - r.right) <= kGrip) {
            *onDivider = true;
            return i;
        }
        if (pt.x() >= r.left && pt.x() < r.right) return i;
    }
    return -1;
}

void SHeaderCtrl::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    for (int i = 0; i < GetItemCount(); ++i) {
        CRect r = GetItemRect(i);
        if (r.IsRectEmpty()) continue;
        QRect qr(r.left, r.top, r.Width(), r.Height());
        if (m_itemSkin) m_itemSkin->Draw(p, qr, i == m_pressItem ? 2 : 0);
        SStringW saved = m_strText;
        m_strText = m_items[size_t(i)].text;
        DrawText(p, qr.adjusted(4, 0, -4, 0));
        m_strText = saved;
    }
}

void SHeaderCtrl::mousePressEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() != Qt::LeftButton) return;
    bool divider = false;
    int i = HitTest(e->position().toPoint(), &divider);
    if (divider) {
        m_resizeItem = i;
        m_resizeStartX = int(e->position().x());
        m_resizeStartW = GetItemWidth(i);
    } else {
        m_pressItem = i;
    }
    update();
}

void SHeaderCtrl::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    if (m_resizeItem >= 0 && (e->buttons() & Qt::LeftButton)) {
        int w = std::max(0, m_resizeStartW + int(e->position().x()) - m_resizeStartX);
        if (w == GetItemWidth(m_resizeItem)) return;
        SetItemWidth(m_resizeItem, w);
        EventHeaderItemChanging evt(this);
        evt.iItem = m_resizeItem;
        evt.nWidth = w;
        FireEvent(evt);
        return;
    }
    bool divider = false;
    HitTest(e->position().toPoint(), &divider);
    if (divider)
        setCursor(Qt::SizeHorCursor);
    else
        ApplyCursor();
}

void SHeaderCtrl::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() != Qt::LeftButton) return;
    if (m_resizeItem >= 0) {
        m_resizeItem = -1;
        return;
    }
    int i = HitTest(e->position().toPoint());
    int pressed = m_pressItem;
    m_pressItem = -1;
    update();
    if (i >= 0 && i == pressed && isEnabled()) {
        EventHeaderClick evt(this);
        evt.iItem = i;
        FireEvent(evt);
    }
}

}  // namespace SOUI
