#include "uikit/SComboBoxEx.h"

#include "common/kit/KitAdapters.h"
#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SSkin.h"
#include "uikit/SListBoxEx.h"
#include "uikit/SMgrTooltip.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <pugixml.hpp>

#include <memory>

namespace SOUI {

// The drop-down window: a pop-up frame holding the list box. With the
// program's own tooltip it keeps a tooltip manager for its lifetime, which
// shows each item's full text on hover; else the toolkit's tip does.
class SDropDownWndEx_ComboBox : public QWidget {
public:
    explicit SDropDownWndEx_ComboBox(SComboBoxEx* owner, bool ownTooltip)
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), m_owner(owner) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        if (ownTooltip) m_tooltip = std::make_unique<SMgrTooltip>();
    }
    SMgrTooltip* GetTooltip() const { return m_tooltip.get(); }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (SListBoxEx* lb = m_owner->GetListBox()) lb->Move(CRect(0, 0, width(), height()));
    }

    void hideEvent(QHideEvent*) override {
        if (m_tooltip) m_tooltip->ClearTip();
    }

private:
    SComboBoxEx* m_owner;
    std::unique_ptr<SMgrTooltip> m_tooltip;
};

SComboBoxEx::SComboBoxEx() {
    m_dropHeight = -1;
    m_evtSet.addEvent(EVT_CB_SELCHANGING);
}

SComboBoxEx::~SComboBoxEx() {
    delete m_dropWnd;  // the list box lives in it
    m_popup = nullptr;
}

HRESULT SComboBoxEx::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    auto is = [&](const wchar_t* n) { return EqualNoCase(name.c_str(), n); };
    auto size = [&] {
        auto ls = ParseLayoutSize(value);
        return ls ? ls->ToPixels(GetScale()) : 0;
    };
    if (is(L"dropDwonWrapContent"))
        m_wrapContent = ParseBool(value);
    else if (is(L"dropDwonOffsetX"))
        m_offsetX = size();
    else if (is(L"dropDwonOffsetY"))
        m_offsetY = size();
    else if (is(L"dropDwonMinWidth"))
        m_minWidth = size();
    else if (is(L"dropDwonMaxWidth"))
        m_maxWidth = size();
    else if (is(L"x-offset"))
        m_textOffsetX = size();
    else if (is(L"y-offset"))
        m_textOffsetY = size();
    else if (is(L"spacing"))
        m_spacing = size();
    else if (is(L"cusToolTip"))
        m_cusToolTip = ParseBool(value);
    else if (is(L"dottedMode"))
        m_dottedMode = tr(value);
    else if (is(L"dropHeight"))
        m_dropHeight = ParseInt(value, -1);
    else
        return SComboBox::SetAttribute(name, value, bLoading);
    if (!bLoading) update();
    return S_OK;
}

void SComboBoxEx::EnsureDropWnd() {
    if (!m_dropWnd) m_dropWnd = new SDropDownWndEx_ComboBox(this, m_cusToolTip);
    m_popup = m_dropWnd;
}

bool SComboBoxEx::CreateChildren(const pugi::xml_node& node) {
    auto* app = SApplication::getSingletonPtr();
    if (!app) return false;
    EnsureDropWnd();
    pugi::xml_node style;
    for (auto c : node.children())
        if (EqualNoCase(Utf82W(c.name()).c_str(), L"listStyle")) style = c;
    SStringW cls = style ? Utf82W(style.attribute("wndclass").value()) : SStringW();
    if (cls.empty()) cls = L"listboxEx";
    SWindow* w = app->CreateWindowByName(cls);
    m_listBox = dynamic_cast<SListBoxEx*>(w);
    if (!m_listBox) {
        delete w;
        return false;
    }
    m_listBox->setParent(m_dropWnd);
    m_listBox->SetItemTooltip(GetDropDownTooltip());
    if (style) m_listBox->InitFromXml(style);
    m_listBox->SetAttribute(L"pos", L"0,0,-0,-0", TRUE);
    m_listBox->SetAttribute(L"hotTrack", L"1", TRUE);
    m_listBox->SetID(kListId);
    m_listBox->GetEventSet()->subscribeEvent(EVT_LB_SELCHANGED, &SComboBoxEx::OnListSelChanged, this);
    m_listBox->GetEventSet()->subscribeEvent(EVT_LB_CLICK, &SComboBoxEx::OnListClick, this);
    m_listBox->show();
    for (auto items : node.children("items"))
        for (auto it : items.children("item"))
            InsertItem(-1, tr(Utf82W(it.attribute("text").value())), it.attribute("icon").as_int(0),
                       intptr_t(it.attribute("data").as_llong(0)));
    if (m_pendingSel != -1) SetCurSel(m_pendingSel);
    return true;
}

BOOL SComboBoxEx::SetCurSel(int index) {
    if (m_listBox && !m_listBox->SetCurSel(index)) return FALSE;
    return SComboBox::SetCurSel(index);
}

int SComboBoxEx::InsertItem(int index, const SStringW& text, int icon, intptr_t data) {
    int at = SComboBox::InsertItem(index, text, icon, data);
    if (m_listBox) m_listBox->InsertString(at, text, icon, data);
    return at;
}

int SComboBoxEx::InsertItemWithIcon(int index, const SStringW& text, const QImage& icon, intptr_t data) {
    int at = SComboBox::InsertItem(index, text, -1, data);
    if (m_listBox) m_listBox->InsertWithIcon(at, text, icon, data);
    return at;
}

BOOL SComboBoxEx::DeleteString(int index) {
    if (!SComboBox::DeleteString(index)) return FALSE;
    if (m_listBox) m_listBox->DeleteString(index);
    return TRUE;
}

void SComboBoxEx::ResetContent() {
    if (m_listBox) {
        m_listBox->SetCurSel(-1);
        m_listBox->DeleteAll();
    }
    SComboBox::ResetContent();
}

BOOL SComboBoxEx::SetItemData(int index, intptr_t data) {
    if (!GetItem(index)) return FALSE;
    m_items[size_t(index)].data = data;
    return m_listBox ? m_listBox->SetItemData(index, data) : TRUE;
}

int SComboBoxEx::GetListHeight() {
    if (!m_listBox) return 0;
    const CRect& m = m_listBox->GetStyle().margin;
    int content = GetCount() * m_listBox->GetItemHeight() + m.top + m.bottom;
    if (GetCount() == 0) return m_dropHeight;
    return m_dropHeight > 0 ? std::min(m_dropHeight, content) : content;
}

CRect SComboBoxEx::GetDropDownRect() {
    QPoint below = mapToGlobal(QPoint(0, height()));
    QPoint above = mapToGlobal(QPoint(0, 0));
    int h = std::max(0, GetListHeight());
    QScreen* screen = QGuiApplication::screenAt(above);
    QRect avail = screen ? screen->geometry() : QRect(0, 0, 1 << 20, 1 << 20);
    bool down = below.y() + h <= avail.bottom() + 1 || above.y() - h < avail.top();
    CRect rc(below.x(), down ? below.y() : above.y() - h, below.x() + width(), (down ? below.y() : above.y() - h) + h);
    if (m_listBox) {
        if (m_wrapContent) rc.right = std::max(rc.right, rc.left + m_listBox->GetDesiredSize().cx);
        if (m_minWidth > 0 && rc.Width() < m_minWidth) rc.right = rc.left + m_minWidth;
        if (m_maxWidth > 0 && rc.Width() > m_maxWidth) rc.right = rc.left + m_maxWidth;
        const CRect& m = m_listBox->GetStyle().margin;
        rc.left -= m.left;
        rc.right += m.right;
    }
    rc.OffsetRect(m_offsetX, down ? m_offsetY : -m_offsetY);
    return rc;
}

SMgrTooltip* SComboBoxEx::GetDropDownTooltip() const {
    auto* drop = dynamic_cast<SDropDownWndEx_ComboBox*>(m_dropWnd);
    return drop ? drop->GetTooltip() : nullptr;
}

void SComboBoxEx::DropDown() {
    if (IsDropdown() || !m_listBox) return;
    EnsureDropWnd();
    EventCBDropdown e(this);
    FireEvent(e);
    CRect rc = GetDropDownRect();
    m_dropWnd->setGeometry(rc.left, rc.top, rc.Width(), rc.Height());
    m_listBox->Move(CRect(0, 0, rc.Width(), rc.Height()));
    m_listBox->EnsureVisible(GetCurSel());
    m_dropWnd->show();
    m_listBox->SetFocus();
    update();
}

void SComboBoxEx::CloseUp() {
    if (m_dropWnd) m_dropWnd->hide();
    update();
}

bool SComboBoxEx::OnListClick(EventArgs*) {
    if (IsDropdown()) CloseUp();
    return true;
}

bool SComboBoxEx::OnListSelChanged(EventArgs* e) {
    auto* x = static_cast<EventLBSelChanged*>(e);
    // The choice ends the drop-down before anyone hears of it: a handler
    // may open a modal dialog, which the open pop-up would cover.
    if (IsDropdown()) CloseUp();
    SComboBox::SetCurSel(x->nNewSel);
    update();
    EventCBSelChange changed(this);
    changed.nCurSel = x->nNewSel;
    FireEvent(changed);
    EventCBSelChanging changing(this);
    changing.nOldSel = x->nOldSel;
    changing.nNewSel = x->nNewSel;
    FireEvent(changing);
    return true;
}

void SComboBoxEx::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    DrawSkin(p, rect(), GetState());
    QRect cr = ContentRect();
    int iconW = 0;
    const SComboItem* item = GetItem(GetCurSel());
    if (item && m_listBox && m_listBox->GetIconSkin() && item->icon != -1) {
        auto skin = m_listBox->GetIconSkin();
        CSize s = skin->GetSkinSize();
        skin->Draw(p, QRect(cr.left(), cr.top() + (cr.height() - s.cy) / 2, s.cx, s.cy), item->icon);
        iconW = s.cx;
    }
    CSize bs = m_btnSkin ? m_btnSkin->GetSkinSize() : CSize(0, 0);
    QRect br;
    if (m_btnSkin && bs.cx > 0) {
        br = QRect(cr.right() + 1 - bs.cx, cr.top() + (cr.height() - bs.cy) / 2, bs.cx, bs.cy);
        cr.setRight(br.left() - 4);
    }
    QRect tr = cr.adjusted(iconW + m_textOffsetX, m_textOffsetY, -m_spacing, 0);
    SStringW text = GetWindowText();
    if (m_style.dotted && !text.empty()) {
        CSWindowTextFit fit(this);
        SysRect rc{0, 0, tr.width(), tr.height()};
        text = m_dottedMode == L"middle" ? SStringW(EllipsizeMiddle(text, &fit, rc))
                                         : SStringW(EllipsizeEnd(&fit, text, rc));
    }
    SStringW saved = m_strText;
    bool dotted = m_style.dotted;
    m_style.dotted = false;  // already shortened
    m_strText = text;
    if (!m_strText.empty()) DrawText(p, tr);
    m_strText = saved;
    m_style.dotted = dotted;
    if (hasFocus()) {
        p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
    if (!br.isNull()) m_btnSkin->Draw(p, br, !isEnabled() ? 3 : IsDropdown() ? 2 : m_hover ? 1 : 0);
}

}  // namespace SOUI
