#include "platform/soui/SScrollView.h"

#include "platform/soui/SAttr.h"
#include "platform/soui/SPanel.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace SOUI {
namespace {
constexpr int kBar = 10;
}

SScrollView::SScrollView() {
    m_vbar = CreateKitScrollBar(Qt::Vertical, this);
    m_hbar = CreateKitScrollBar(Qt::Horizontal, this);
    auto onBar = [this] {
        if (!m_syncing) SetViewOrigin(CPoint(m_hbar->value(), m_vbar->value()));
    };
    QObject::connect(m_vbar, &QScrollBar::valueChanged, m_vbar, onBar);
    QObject::connect(m_hbar, &QScrollBar::valueChanged, m_hbar, onBar);
}

HRESULT SScrollView::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    if (name == L"viewSize") {
        auto n = SplitList(value, L',');
        if (n.size() == 2) {
            m_viewW = ParseInt(n[0], SIZE_MATCH_PARENT);
            m_viewH = ParseInt(n[1], SIZE_WRAP_CONTENT);
        }
    } else if (name == L"scrollStep" || name == L"sbStep") {
        m_step = std::max(1, ParseInt(value, 40));
    } else {
        return SWindow::SetAttribute(name, value, bLoading);
    }
    if (!bLoading) RequestRelayout();
    return S_OK;
}

CSize SScrollView::ComputeView(int cw, int ch) {
    int w = m_viewW >= 0 ? m_viewW : cw;
    int h = m_viewH >= 0 ? m_viewH : ch;
    if (m_viewH == SIZE_WRAP_CONTENT) h = MeasureChildren(w, -1).cy;
    if (m_viewW == SIZE_WRAP_CONTENT) w = MeasureChildren(-1, h).cx;
    return CSize(w, h);
}

void SScrollView::UpdateChildrenPosition() {
    QRect cr = ContentRect();
    int cw = cr.width(), ch = cr.height();
    CSize v = ComputeView(cw, ch);
    bool needV = v.cy > ch;
    if (needV && m_viewW == SIZE_MATCH_PARENT) v = ComputeView(cw - kBar, ch);  // the bar takes room
    bool needH = v.cx > cw - (needV ? kBar : 0);
    m_view = v;
    int visW = cw - (needV ? kBar : 0), visH = ch - (needH ? kBar : 0);
    m_syncing = true;
    m_vbar->setVisible(needV);
    m_hbar->setVisible(needH);
    m_vbar->setRange(0, std::max(0, v.cy - visH));
    m_vbar->setPageStep(std::max(1, visH));
    m_vbar->setSingleStep(m_step);
    m_hbar->setRange(0, std::max(0, v.cx - visW));
    m_hbar->setPageStep(std::max(1, visW));
    m_hbar->setSingleStep(m_step);
    m_vbar->setGeometry(cr.right() + 1 - kBar, cr.top(), kBar, visH);
    m_hbar->setGeometry(cr.left(), cr.bottom() + 1 - kBar, visW, kBar);
    m_origin.x = std::clamp(m_origin.x, 0, m_hbar->maximum());
    m_origin.y = std::clamp(m_origin.y, 0, m_vbar->maximum());
    m_vbar->setValue(m_origin.y);
    m_hbar->setValue(m_origin.x);
    m_syncing = false;
    LayoutChildren(QRect(cr.left() - m_origin.x, cr.top() - m_origin.y, v.cx, v.cy));
    m_vbar->raise();
    m_hbar->raise();
}

void SScrollView::SetViewOrigin(CPoint pt) {
    pt.x = std::clamp(pt.x, 0, std::max(0, m_hbar->maximum()));
    pt.y = std::clamp(pt.y, 0, std::max(0, m_vbar->maximum()));
    if (pt == m_origin) return;
    EventScrollViewOriginChanged e(this);
    e.ptOldOrigin = m_origin;
    e.ptNewOrigin = pt;
    m_origin = pt;
    UpdateChildrenPosition();
    FireEvent(e);
}

void SScrollView::wheelEvent(QWheelEvent* e) {
    int notches = e->angleDelta().y() / 120;
    if (notches == 0 || !m_vbar->isVisible()) return QWidget::wheelEvent(e);
    SetViewOrigin(CPoint(m_origin.x, m_origin.y - notches * m_step));
    e->accept();
}

// Tab and the arrow keys move the keyboard on (they reach here from the
// control that has it): the control it lands on must come into sight, or the
// user types into a control they cannot see.
bool SScrollView::focusNextPrevChild(bool next) {
    const bool moved = SWindow::focusNextPrevChild(next);
    if (moved) ScrollIntoView(QApplication::focusWidget());
    return moved;
}

void SScrollView::ScrollIntoView(QWidget* w) {
    if (!w || !isAncestorOf(w)) return;
    const QRect cr = ContentRect();
    const QRect seen(cr.topLeft(), QSize(cr.width() - (m_vbar->isVisible() ? kBar : 0),
                                         cr.height() - (m_hbar->isVisible() ? kBar : 0)));
    const QRect r(w->mapTo(this, QPoint(0, 0)), w->size());
    // Its far edge into sight, then its near one, which wins for a control larger than the view.
    int dx = 0, dy = 0;
    if (r.bottom() > seen.bottom()) dy = r.bottom() - seen.bottom();
    if (r.top() - dy < seen.top()) dy = r.top() - seen.top();
    if (r.right() > seen.right()) dx = r.right() - seen.right();
    if (r.left() - dx < seen.left()) dx = r.left() - seen.left();
    if (dx || dy) SetViewOrigin(CPoint(m_origin.x + dx, m_origin.y + dy));
}

}  // namespace SOUI
