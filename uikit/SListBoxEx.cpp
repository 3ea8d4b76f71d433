#include "uikit/SListBoxEx.h"

#include "common/kit/KitAdapters.h"
#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SSkin.h"

#include <QMouseEvent>
#include <QPainter>

namespace SOUI {

HRESULT SListBoxEx::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    auto is = [&](const wchar_t* n) { return EqualNoCase(name.c_str(), n); };
    auto* app = SApplication::getSingletonPtr();
    auto px = [](const SStringW& v, bool& ok) {
        auto ls = ParseLayoutSize(v);
        ok = ok && ls.has_value();
        return ls ? ls->ToPixels() : 0;
    };
    if (is(L"imageType")) {
        static const wchar_t* kinds[] = {L"icon", L"check", L"radio", L"autoIcon"};
        int found = -1;
        for (int i = 0; i < 4; ++i)
            if (value == kinds[i]) found = i;
        if (found < 0) return E_INVALIDARG;
        m_imageType = found;
    } else if (is(L"checkSkin")) {
        m_checkSkin = app ? app->GetSkin(value) : nullptr;
    } else if (is(L"radioSkin")) {
        m_radioSkin = app ? app->GetSkin(value) : nullptr;
    } else if (is(L"iconSize")) {
        auto parts = SplitList(value, L',');
        bool ok = parts.size() == 2;
        if (!ok) return E_INVALIDARG;
        CSize s(px(parts[0], ok), px(parts[1], ok));
        if (!ok) return E_INVALIDARG;
        m_iconSize = s;
    } else if (is(L"itemPadding")) {
        auto parts = SplitList(value, L',');
        bool ok = parts.size() == 4;
        if (!ok) return E_INVALIDARG;
        CRect r(px(parts[0], ok), px(parts[1], ok), px(parts[2], ok), px(parts[3], ok));
        if (!ok) return E_INVALIDARG;
        m_padding = r;
    } else if (is(L"interval")) {
        bool ok = true;
        m_interval = std::max(0, px(value, ok));
    } else if (is(L"dottedMode")) {
        m_dottedMode = tr(value);
    } else if (is(L"colorHoverText")) {
        auto c = ParseColor(value);
        if (value.empty() || !c) return E_FAIL;
        m_crHoverText = *c;
    } else if (is(L"icon-x")) {
        m_iconX = ParseInt(value, -1);
    } else if (is(L"icon-y")) {
        m_iconY = ParseInt(value, -1);
    } else if (is(L"text-x")) {
        m_textX = ParseInt(value, -1);
    } else if (is(L"text-y")) {
        m_textY = ParseInt(value, -1);
    } else {
        return SListBox::SetAttribute(name, value, bLoading);
    }
    if (!bLoading) update();
    return S_OK;
}

int SListBoxEx::InsertString(int index, const SStringW& text, int icon, intptr_t data) {
    if (index < 0 || index > GetCount()) index = GetCount();
    int at = SListBox::InsertString(index, text, icon, data);
    m_wndIcons.insert(m_wndIcons.begin() + at, QImage());
    return at;
}

int SListBoxEx::InsertWithIcon(int index, const SStringW& text, const QImage& icon, intptr_t data) {
    if (index < 0 || index > GetCount()) index = GetCount();
    int at = SListBox::InsertString(index, text, -1, data);
    m_wndIcons.insert(m_wndIcons.begin() + at, icon.copy());
    return at;
}

BOOL SListBoxEx::DeleteString(int index) {
    if (!SListBox::DeleteString(index)) return FALSE;
    m_wndIcons.erase(m_wndIcons.begin() + index);
    return TRUE;
}

void SListBoxEx::DeleteAll() {
    SListBox::DeleteAll();
    m_wndIcons.clear();
}

QRect SListBoxEx::GetItemRect(int index) const {
    // The gap lies between every two items, for painting and hit tests alike.
    QRect area = ListArea();
    int top = area.top() + index * (m_itemHeight + m_interval) - GetScrollPos(TRUE);
    return QRect(area.left(), top, area.width(), m_itemHeight);
}

CSize SListBoxEx::ImageSize() const {
    if (m_imageType == kWindowIcon) return m_iconSize;
    const std::shared_ptr<ISkinObj>& s = m_imageType == kCheck   ? m_checkSkin
                                         : m_imageType == kRadio ? m_radioSkin
                                                                 : m_iconSkin;
    return s ? s->GetSkinSize() : CSize();
}

SStringW SListBoxEx::FitText(const SStringW& text, int width) const {
    if (!m_style.dotted) return text;
    CSWindowTextFit fit(const_cast<SListBoxEx*>(this));
    SysRect rc{0, 0, width, m_itemHeight};
    return IsMiddleEllipsis() ? SStringW(EllipsizeMiddle(text, &fit, rc)) : SStringW(EllipsizeEnd(&fit, text, rc));
}

CSize SListBoxEx::GetDesiredSize(int, int) {
    CSize img = ImageSize();
    int w = img.cx + std::max(0, m_iconX) + std::max(0, m_textX);
    SStringW longest;
    for (int i = 0; i < GetCount(); ++i)
        if (GetText(i).size() > longest.size()) longest = GetText(i);
    CSWindowTextFit fit(this);
    w += MeasureTextSize(&fit, longest).cx + m_style.margin.left + m_style.margin.right;
    int n = GetCount();
    int h = n * m_itemHeight + std::max(0, n - 1) * m_interval + m_style.margin.top + m_style.margin.bottom +
            m_style.padding.top + m_style.padding.bottom;
    return CSize(w, h);
}

void SListBoxEx::SetHover(int index) {
    if (index != m_hover && index >= 0) {
        if (m_itemTip) {
            QRect r = GetItemRect(index);
            QPoint tl = mapToGlobal(r.topLeft());
            TIPID id;
            id.dwHi = GetSwnd();
            id.dwLow = uintptr_t(index);
            m_itemTip->SetTip(id, CRect(tl.x(), tl.y(), tl.x() + r.width(), tl.y() + r.height()), GetText(index),
                              GetScale());
        } else {
            setToolTip(ToQString(GetText(index)));
        }
    }
    SListBox::SetHover(index);
}

void SListBoxEx::RelayToTip(UINT msg, const QPoint& global) {
    if (!m_itemTip) return;
    // No host window: the points are the screen's.
    MSG m;
    m.hwnd = 0;
    m.message = msg;
    m.lParam = MAKELPARAM(global.x(), global.y());
    m.pt = POINT{global.x(), global.y()};
    m_itemTip->RelayMouseMessage(&m);
}

void SListBoxEx::mouseMoveEvent(QMouseEvent* e) {
    SListBox::mouseMoveEvent(e);
    RelayToTip(WM_MOUSEMOVE, e->globalPosition().toPoint());
}

void SListBoxEx::mousePressEvent(QMouseEvent* e) {
    RelayToTip(WM_LBUTTONDOWN, e->globalPosition().toPoint());
    SListBox::mousePressEvent(e);
}

void SListBoxEx::DrawItem(QPainter& p, const QRect& rc0, int index) {
    QRect rc = rc0.adjusted(m_padding.left, m_padding.top, -m_padding.right, -m_padding.bottom);
    COLORREF bg = m_crItemBg;
    if ((index & 1) && m_crItemBg2 != CR_INVALID) bg = m_crItemBg2;
    COLORREF text = m_style.colorText;
    int state = 0;
    if (index == m_curSel) {
        bg = m_crItemSelBg, state = 2;
        if (m_crSelText != CR_INVALID) text = m_crSelText;
    } else if (m_hotTrack && index == m_hover) {
        bg = m_crItemHotBg, state = 1;
        if (m_crHoverText != CR_INVALID) text = m_crHoverText;
    }
    if (bg != CR_INVALID) p.fillRect(rc, KitColorToQColor(bg));
    if (m_itemSkin) m_itemSkin->Draw(p, rc, state);

    CSize img = ImageSize();
    auto place = [&](CSize s) {
        int x = rc.left() + std::max(0, m_iconX);
        int y = m_iconY >= 0 ? rc.top() + m_iconY : rc.top() + std::max(0, (rc.height() - s.cy) / 2);
        return QRect(x, y, s.cx, s.cy);
    };
    const LBITEM* item = GetItem(index);
    if (m_imageType == kWindowIcon) {
        const QImage& icon = m_wndIcons[size_t(index)];
        if (!icon.isNull()) p.drawImage(place(m_iconSize), icon);
    } else if (item && item->icon != -1) {
        const std::shared_ptr<ISkinObj>& s = m_imageType == kCheck   ? m_checkSkin
                                             : m_imageType == kRadio ? m_radioSkin
                                                                     : m_iconSkin;
        if (s) s->Draw(p, place(s->GetSkinSize()), m_imageType == kIcon ? item->icon : state);
    }
    QRect tr = rc;
    tr.setLeft(rc.left() + img.cx + std::max(0, m_textX));
    int valign = Qt::AlignVCenter;
    if (m_textY >= 0) tr.setTop(rc.top() + m_textY), valign = Qt::AlignTop;
    int halign = m_style.align == 1 ? Qt::AlignHCenter : m_style.align == 2 ? Qt::AlignRight : Qt::AlignLeft;
    p.setPen(text == CR_INVALID ? QColor(Qt::black) : KitColorToQColor(text));
    p.setFont(GetFont());
    p.drawText(tr, halign | valign | Qt::TextSingleLine, ToQString(FitText(GetText(index), tr.width())));
}

}  // namespace SOUI
