#include "platform/soui/SComboBox.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SSkin.h"

#include <QMouseEvent>
#include <QPainter>
#include <pugixml.hpp>

namespace SOUI {
namespace {

// The pop-up list: one row per item, the hovered row highlighted.
class DropList : public QWidget {
public:
    explicit DropList(SComboBox* owner) : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), m_owner(owner) {
        setMouseTracking(true);
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    int RowAt(const QPoint& p) const {
        int h = m_owner->GetItemHeight();
        int row = (p.y() + m_scroll) / std::max(1, h);
        return p.x() >= 0 && p.x() < width() && p.y() >= 0 && row < m_owner->GetCount() ? row : -1;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(QColor(0xdd, 0xdd, 0xdd));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setFont(m_owner->GetFont());
        int h = m_owner->GetItemHeight();
        for (int i = 0; i < m_owner->GetCount(); ++i) {
            QRect r(1, i * h - m_scroll, width() - 2, h);
            if (i == m_hover) p.fillRect(r, QColor(0xff, 0xf3, 0xea));
            p.setPen(i == m_owner->GetCurSel() ? QColor(0xff, 0x7a, 0x1a) : QColor(0x33, 0x33, 0x33));
            p.drawText(r.adjusted(10, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, ToQString(m_owner->GetLBText(i)));
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        int r = RowAt(e->position().toPoint());
        if (r != m_hover) m_hover = r, update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Closed before the choice is told: a handler may open a modal
        // dialog, which the open pop-up would cover.
        int r = RowAt(e->position().toPoint());
        m_owner->CloseUp();
        if (r >= 0) m_owner->OnSelChosen(r);
    }
    void wheelEvent(QWheelEvent* e) override {
        int h = m_owner->GetItemHeight();
        int maxScroll = std::max(0, m_owner->GetCount() * h - height());
        m_scroll = std::clamp(m_scroll - e->angleDelta().y() / 120 * h, 0, maxScroll);
        update();
    }

private:
    SComboBox* m_owner;
    int m_hover = -1;
    int m_scroll = 0;
};

}  // namespace

SComboBox::SComboBox() {
    m_style.cursor = L"hand";
    ApplyCursor();
    setFocusPolicy(Qt::TabFocus);
    if (auto* app = SApplication::getSingletonPtr()) m_btnSkin = app->GetSkin(L"_skin.sys.dropbtn");
}

SComboBox::~SComboBox() { delete m_popup; }

HRESULT SComboBox::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    auto* app = SApplication::getSingletonPtr();
    if (name == L"curSel") {
        // While loading, the items come after the attributes.
        if (bLoading)
            m_pendingSel = ParseInt(value, -1);
        else
            SetCurSel(ParseInt(value, -1));
    } else if (name == L"dropHeight")
        m_dropHeight = std::max(0, ParseInt(value, 200));
    else if (name == L"itemHeight")
        m_itemHeight = std::max(1, ParseInt(value, 30));
    else if (name == L"btnSkin")
        m_btnSkin = app ? app->GetSkin(value) : nullptr;
    else if (name == L"iconSkin")
        m_iconSkin = app ? app->GetSkin(value) : nullptr;
    else if (name == L"dropDown")
        return S_OK;  // always without an edit field
    else
        return SWindow::SetAttribute(name, value, bLoading);
    if (!bLoading) update();
    return S_OK;
}

bool SComboBox::CreateChildren(const pugi::xml_node& node) {
    for (auto items : node.children("items"))
        for (auto it : items.children("item"))
            InsertItem(-1, tr(Utf82W(it.attribute("text").value())), it.attribute("icon").as_int(-1),
                       intptr_t(it.attribute("data").as_llong(0)));
    SetCurSel(m_pendingSel);
    return true;
}

BOOL SComboBox::SetCurSel(int index) {
    if (!SelectTextItem(m_items, m_curSel, index)) return FALSE;
    update();
    return TRUE;
}

int SComboBox::InsertItem(int index, const SStringW& text, int icon, intptr_t data) {
    index = InsertTextItem(m_items, m_curSel, index, SComboItem{text, icon, data});
    update();
    return index;
}

BOOL SComboBox::DeleteString(int index) {
    if (!DeleteTextItem(m_items, m_curSel, index)) return FALSE;
    update();
    return TRUE;
}

void SComboBox::ResetContent() {
    m_items.clear();
    m_curSel = -1;
    update();
}

const SComboItem* SComboBox::GetItem(int index) const {
    return index >= 0 && index < GetCount() ? &m_items[size_t(index)] : nullptr;
}
intptr_t SComboBox::GetItemData(int index) const { return GetItem(index) ? GetItem(index)->data : 0; }
int SComboBox::FindItemByData(intptr_t data) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[i].data == data) return i;
    return -1;
}

SStringW SComboBox::GetLBText(int index) const { return GetItem(index) ? GetItem(index)->text : SStringW(); }
SStringW SComboBox::GetWindowText(BOOL) const { return GetLBText(m_curSel); }

void SComboBox::DropDown() {
    if (IsDropdown() || GetCount() == 0) return;
    EventCBDropdown e(this);
    FireEvent(e);
    if (!m_popup) m_popup = new DropList(this);
    int h = std::min(m_dropHeight > 0 ? m_dropHeight : GetCount() * m_itemHeight, GetCount() * m_itemHeight) + 2;
    QPoint at = mapToGlobal(QPoint(0, height()));
    m_popup->setGeometry(at.x(), at.y(), width(), h);
    m_popup->show();
}

void SComboBox::CloseUp() {
    if (m_popup) m_popup->hide();
}

BOOL SComboBox::IsDropdown() const { return m_popup && m_popup->isVisible(); }

void SComboBox::OnSelChosen(int index) {
    if (index < 0 || index >= GetCount()) return;
    SetCurSel(index);
    EventCBSelChange e(this);
    e.nCurSel = index;
    FireEvent(e);
}

void SComboBox::OnClick() { IsDropdown() ? CloseUp() : DropDown(); }

void SComboBox::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    DrawSkin(p, rect(), GetState());
    QRect cr = ContentRect();
    CSize bs = m_btnSkin ? m_btnSkin->GetSkinSize() : CSize(0, 0);
    if (m_btnSkin && bs.cx > 0) {
        QRect br(cr.right() + 1 - bs.cx, cr.top() + (cr.height() - bs.cy) / 2, bs.cx, bs.cy);
        m_btnSkin->Draw(p, br, IsDropdown() ? 2 : m_hover ? 1 : 0);
        cr.setRight(br.left() - 4);
    }
    SStringW saved = m_strText;
    m_strText = GetWindowText();
    if (!m_strText.empty()) DrawText(p, cr);
    m_strText = saved;
}

}  // namespace SOUI
