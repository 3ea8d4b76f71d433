#include "platform/soui/SItemPanel.h"

#include "platform/soui/SAdapterBase.h"
#include "platform/soui/SAttr.h"

#include <QApplication>
#include <QPainter>

namespace SOUI {

SItemPanel::SItemPanel() = default;

HRESULT SItemPanel::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    if (EqualNoCase(name.c_str(), L"colorNormal"))
        m_crNormal = ParseColor(value).value_or(CR_INVALID);
    else if (EqualNoCase(name.c_str(), L"colorHover"))
        m_crHover = ParseColor(value).value_or(CR_INVALID);
    else if (EqualNoCase(name.c_str(), L"colorSelected"))
        m_crSelected = ParseColor(value).value_or(CR_INVALID);
    else
        return SWindow::SetAttribute(name, value, bLoading);
    if (!bLoading) update();
    return S_OK;
}

void SItemPanel::ModifyItemState(DWORD add, DWORD remove) {
    DWORD st = (m_itemState & ~remove) | add;
    if (st == m_itemState) return;
    m_itemState = st;
    m_checked = (st & WndState_Check) != 0;
    update();
}

void SItemPanel::SaveFocusChild() {
    QWidget* f = QApplication::focusWidget();
    m_focusChild = (f && isAncestorOf(f)) ? f : nullptr;
}

void SItemPanel::RestoreFocusChild() {
    if (m_focusChild && isAncestorOf(m_focusChild)) m_focusChild->setFocus(Qt::OtherFocusReason);
}

void SItemPanel::OnPaint(QPainter& p) {
    COLORREF cr = m_crNormal;
    int state = 0;
    if (m_itemState & WndState_Check) {
        if (m_crSelected != CR_INVALID) cr = m_crSelected;
        state = 2;
    } else if (m_itemState & WndState_Hover) {
        if (m_crHover != CR_INVALID) cr = m_crHover;
        state = 1;
    }
    DrawBkgnd(p);
    if (cr != CR_INVALID) p.fillRect(rect(), KitColorToQColor(cr));
    DrawSkin(p, rect(), state);
    if (!m_strText.empty()) DrawText(p, ContentRect());
}

}  // namespace SOUI
