#include "uikit/SSliderBarEx.h"

#include "uikit/SDlgTipSlider.h"

#include <QMouseEvent>

namespace SOUI {

SSliderBarEx::SSliderBarEx() : m_tip(std::make_unique<SDlgTipSlider>()) { m_tip->CreateHidden(); }

SSliderBarEx::~SSliderBarEx() { OnDestroy(); }

void SSliderBarEx::OnDestroy() {
    if (m_tip && m_tip->m_hWnd) m_tip->DestroyWindow();
}

void SSliderBarEx::HideTip() {
    if (m_tip && m_tip->m_hWnd) m_tip->ShowTip(CRect(), SStringW(), false);
}

void SSliderBarEx::mouseMoveEvent(QMouseEvent* e) {
    SSliderBar::mouseMoveEvent(e);
    if (!m_tip || !m_tip->m_hWnd) return;
    CRect t = GetPartRect(SC_THUMB);
    QPoint tl = mapToGlobal(QPoint(t.left, t.top));
    QPoint br = mapToGlobal(QPoint(t.right, t.bottom));
    SStringW v;
    v.Format(L"%d", m_value);
    m_tip->ShowTip(CRect(tl.x(), tl.y(), br.x(), br.y()), v, true);
}

void SSliderBarEx::leaveEvent(QEvent* e) {
    SSliderBar::leaveEvent(e);
    HideTip();
}

void SSliderBarEx::mouseReleaseEvent(QMouseEvent* e) {
    SSliderBar::mouseReleaseEvent(e);
    if (!rect().contains(e->position().toPoint())) HideTip();
}

}  // namespace SOUI
