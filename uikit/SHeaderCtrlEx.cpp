#include "uikit/SHeaderCtrlEx.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SSkin.h"

#include <QPainter>
#include <QResizeEvent>
#include <pugixml.hpp>

#include <cstdio>

namespace SOUI {

SHeaderCtrlEx::SHeaderCtrlEx() = default;

HRESULT SHeaderCtrlEx::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    auto* app = SApplication::getSingletonPtr();
    if (EqualNoCase(name.c_str(), L"matchParent")) {
        m_matchParent = ParseInt(value, 0);
        // Fitted columns cannot be resized by the user.
        if (m_matchParent) m_fixWidth = true;
    } else if (EqualNoCase(name.c_str(), L"dividerSkin")) {
        m_dividerSkin = (value.empty() || !app) ? nullptr : app->GetSkin(value);
    } else if (EqualNoCase(name.c_str(), L"dividerRight")) {
        m_dividerRight = ParseBool(value);
    } else {
        return SHeaderCtrl::SetAttribute(name, value, bLoading);
    }
    if (!bLoading) update();
    return S_OK;
}

bool SHeaderCtrlEx::CreateChildren(const pugi::xml_node& node) {
    pugi::xml_node items = node.child("items");
    if (!items) return false;
    auto* app = SApplication::getSingletonPtr();
    for (auto it : items.children("item")) {
        SHDITEM h;
        SStringW text = Utf82W(it.text().get());
        size_t b = text.find_first_not_of(L"\r\n \t");
        size_t e = text.find_last_not_of(L"\r\n \t");
        text = b == std::wstring::npos ? SStringW() : SStringW(text.substr(b, e - b + 1));
        if (app) text = app->ResolveValue(text);
        h.text = tr(text);
        int w = 50;
        if (auto a = it.attribute("width")) {
            if (auto ls = ParseLayoutSize(Utf82W(a.value()))) w = ls->ToPixels();
        }
        h.width = std::max(0, w);
        h.userData = intptr_t(it.attribute("userData").as_ullong(0));
        h.sortFlag = int(it.attribute("sortFlag").as_uint(0));
        h.visible = !it.attribute("visible") || ParseBool(Utf82W(it.attribute("visible").value()));
        CRect pad;
        if (auto a = it.attribute("itemPadding")) {
            int l = 0, t = 0, r = 0, bt = 0;
            if (std::sscanf(a.value(), "%d,%d,%d,%d", &l, &t, &r, &bt) == 4) pad = CRect(l, t, r, bt);
        }
        m_items.push_back(h);
        m_paddings.push_back(pad);
        if (m_matchParent) m_weights.push_back(h.width);
    }
    return true;
}

CRect SHeaderCtrlEx::GetItemPadding(int index) const {
    return index >= 0 && size_t(index) < m_paddings.size() ? m_paddings[size_t(index)] : CRect();
}

void SHeaderCtrlEx::FitColumns(int width) {
    if (m_matchParent != 1 || m_items.empty()) return;
    // Columns added after creation carry no weight and keep their width.
    size_t n = std::min(m_items.size(), m_weights.size());
    long long sum = 0;
    for (size_t i = 0; i < n; ++i) sum += m_weights[i];
    if (sum <= 0) return;
    size_t first = 0;
    while (first < n && m_weights[first] == 0) ++first;
    if (first == n) first = 0;
    long long left = width;
    for (size_t i = n; i-- > first + 1;) {
        if (m_weights[i] == 0) continue;
        int w = int(width * (long long)m_weights[i] / sum);
        m_items[i].width = w;
        left -= w;
    }
    m_items[first].width = int(std::max(0LL, left));
    update();
}

void SHeaderCtrlEx::resizeEvent(QResizeEvent* e) {
    FitColumns(e->size().width());
    SHeaderCtrl::resizeEvent(e);
}

void SHeaderCtrlEx::mouseMoveEvent(QMouseEvent* e) {
    SHeaderCtrl::mouseMoveEvent(e);
    // Never the column-resize cursor.
    ApplyCursor();
}

void SHeaderCtrlEx::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    int x = 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        const SHDITEM& h = m_items[size_t(i)];
        CRect rc(x, 0, x + (h.visible ? h.width : 0), height());
        x = rc.right;
        DrawItem(p, i, rc);
    }
}

void SHeaderCtrlEx::DrawItem(QPainter& p, int index, CRect rc) {
    const SHDITEM& h = m_items[size_t(index)];
    int state = index == m_pressItem ? 2 : 0;
    if (m_dividerSkin && index > 0) {
        m_dividerSkin->Draw(p, QRect(rc.left, rc.top, 1, rc.Height()), state);
        rc.left += 1;
    }
    if (m_dividerSkin && m_dividerRight && index == GetItemCount() - 1) {
        rc.right -= 1;
        m_dividerSkin->Draw(p, QRect(rc.right, rc.top, 1, rc.Height()), state);
    }
    if (!h.visible) return;
    QRect qr(rc.left, rc.top, rc.Width(), rc.Height());
    if (m_itemSkin) m_itemSkin->Draw(p, qr, state);
    CRect pad = GetItemPadding(index);
    SStringW saved = m_strText;
    m_strText = h.text;
    DrawText(p, qr.adjusted(pad.left, pad.top, -pad.right, -pad.bottom));
    m_strText = saved;
    if (h.sortFlag != 0 && m_sortSkin) {
        CSize sz = m_sortSkin->GetSkinSize();
        int top = rc.top + (rc.Height() - sz.cy) / 2;
        int left = m_style.align == 2 ? rc.left + 2 : rc.right - 2 - sz.cx;
        // The kit's flags: 2 ascending, 1 descending.
        m_sortSkin->Draw(p, QRect(left, top, sz.cx, sz.cy), h.sortFlag == 2 ? 0 : 1);
    }
}

}  // namespace SOUI
