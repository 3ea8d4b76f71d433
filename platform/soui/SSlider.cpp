#include "platform/soui/SSlider.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"

#include <QMouseEvent>
#include <QPainter>

namespace SOUI {

SProgress::SProgress() {
    if (auto* app = SApplication::getSingletonPtr()) {
        m_bkgnd = app->GetSkin(L"_skin.sys.prog.bkgnd");
        m_pos = app->GetSkin(L"_skin.sys.prog.bar");
    }
}

HRESULT SProgress::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    auto* app = SApplication::getSingletonPtr();
    if (name == L"min")
        m_min = ParseInt(value, 0);
    else if (name == L"max")
        m_max = ParseInt(value, 100);
    else if (name == L"value")
        m_value = ParseInt(value, 0);
    else if (name == L"vertical")
        m_vertical = ParseBool(value);
    else if (name == L"showPercent")
        m_showPercent = ParseBool(value);
    else if (name == L"bkgndSkin")
        m_bkgnd = app ? app->GetSkin(value) : nullptr;
    else if (name == L"posSkin")
        m_pos = app ? app->GetSkin(value) : nullptr;
    else
        return SWindow::SetAttribute(name, value, bLoading);
    if (m_max < m_min) m_max = m_min;
    m_value = std::clamp(m_value, m_min, m_max);
    if (!bLoading) update();
    return S_OK;
}

BOOL SProgress::SetValue(int value) {
    m_value = std::clamp(value, m_min, m_max);
    update();
    return TRUE;
}

void SProgress::SetRange(int minV, int maxV) {
    m_min = minV;
    m_max = std::max(minV, maxV);
    m_value = std::clamp(m_value, m_min, m_max);
    update();
}

void SProgress::GetRange(int* minV, int* maxV) const {
    if (minV) *minV = m_min;
    if (maxV) *maxV = m_max;
}

double SProgress::Fraction() const { return m_max > m_min ? double(m_value - m_min) / double(m_max - m_min) : 0.0; }

CSize SProgress::MeasureContent(int, int) { return m_vertical ? CSize(8, 100) : CSize(100, 8); }

void SProgress::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    QRect r = rect();
    if (m_bkgnd) m_bkgnd->Draw(p, r, 0);
    QRect done = m_vertical ? QRect(r.left(), r.bottom() - int(r.height() * Fraction()) + 1, r.width(),
                                    int(r.height() * Fraction()))
                            : QRect(r.left(), r.top(), int(r.width() * Fraction()), r.height());
    if (m_pos && !done.isEmpty()) m_pos->Draw(p, done, 0);
    if (m_showPercent) {
        p.setFont(GetFont());
        p.drawText(r, Qt::AlignCenter, QString::number(int(Fraction() * 100 + 0.5)) + "%");
    }
}

SSliderBar::SSliderBar() {
    if (auto* app = SApplication::getSingletonPtr()) m_thumb = app->GetSkin(L"_skin.sys.slider.thumb");
    m_style.cursor = L"hand";
    ApplyCursor();
}

HRESULT SSliderBar::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    auto* app = SApplication::getSingletonPtr();
    if (name == L"thumbSkin")
        m_thumb = app ? app->GetSkin(value) : nullptr;
    else if (name == L"thumbInRail")
        m_thumbInRail = ParseBool(value);
    else if (name == L"slierskinEnable")
        return S_OK;
    else
        return SProgress::SetAttribute(name, value, bLoading);
    if (!bLoading) update();
    return S_OK;
}

CSize SSliderBar::ThumbSize() const {
    CSize s = m_thumb ? m_thumb->GetSkinSize() : CSize();
    if (s.cx <= 0 || s.cy <= 0) s = CSize(12, 12);
    return s;
}

CSize SSliderBar::MeasureContent(int, int) {
    CSize t = ThumbSize();
    return m_vertical ? CSize(t.cx, 100) : CSize(100, t.cy);
}

CRect SSliderBar::GetPartRect(int part) const {
    CSize t = ThumbSize();
    int len = m_vertical ? height() : width();
    int thumbLen = m_vertical ? t.cy : t.cx;
    if (part == SC_THUMB) {
        int travel = std::max(0, len - thumbLen);
        // Vertical sliders grow upwards, as a volume control does.
        int off = int(travel * Fraction() + 0.5);
        if (m_vertical) {
            int y = height() - thumbLen - off;
            return CRect((width() - t.cx) / 2, y, (width() - t.cx) / 2 + t.cx, y + t.cy);
        }
        return CRect(off, (height() - t.cy) / 2, off + t.cx, (height() - t.cy) / 2 + t.cy);
    }
    int inset = m_thumbInRail ? 0 : thumbLen / 2;
    if (m_vertical) {
        int w = std::max(2, width() / 3);
        return CRect((width() - w) / 2, inset, (width() - w) / 2 + w, height() - inset);
    }
    int h = std::max(2, height() / 3);
    return CRect(inset, (height() - h) / 2, width() - inset, (height() - h) / 2 + h);
}

void SSliderBar::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    CRect rail = GetPartRect(SC_RAIL), thumb = GetPartRect(SC_THUMB);
    QRect rq(rail.left, rail.top, rail.Width(), rail.Height());
    if (m_bkgnd) m_bkgnd->Draw(p, rq, 0);
    QRect done = m_vertical ? QRect(rail.left, thumb.CenterPoint().y, rail.Width(), rail.bottom - thumb.CenterPoint().y)
                            : QRect(rail.left, rail.top, thumb.CenterPoint().x - rail.left, rail.Height());
    if (m_pos && !done.isEmpty()) m_pos->Draw(p, done, 0);
    int st = !isEnabled() ? 3 : m_dragging ? 2 : m_hover ? 1 : 0;
    if (m_thumb) m_thumb->Draw(p, QRect(thumb.left, thumb.top, thumb.Width(), thumb.Height()), st);
}

int SSliderBar::ValueAt(const QPoint& pt) const {
    CSize t = ThumbSize();
    int len = m_vertical ? height() - t.cy : width() - t.cx;
    if (len <= 0 || m_max <= m_min) return m_min;
    int at = m_vertical ? (height() - t.cy / 2 - pt.y()) : (pt.x() - t.cx / 2);
    at += m_dragOffset;
    double f = std::clamp(double(at) / double(len), 0.0, 1.0);
    return m_min + int(f * (m_max - m_min) + 0.5);
}

void SSliderBar::MoveTo(int value) {
    value = std::clamp(value, m_min, m_max);
    if (value == m_value) return;
    SetValue(value);
    EventSliderPos evt(this);
    evt.nPos = m_value;
    FireEvent(evt);
}

void SSliderBar::mousePressEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() != Qt::LeftButton) return;
    QPoint pt = e->position().toPoint();
    CRect thumb = GetPartRect(SC_THUMB);
    m_dragging = true;
    // Grabbing the thumb keeps the grip point; elsewhere the thumb jumps there.
    if (thumb.PtInRect(POINT{pt.x(), pt.y()})) {
        CPoint c = thumb.CenterPoint();
        m_dragOffset = m_vertical ? (pt.y() - c.y) : (c.x - pt.x());
    } else {
        m_dragOffset = 0;
        MoveTo(ValueAt(pt));
    }
    update();
}

void SSliderBar::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    if (m_dragging && (e->buttons() & Qt::LeftButton)) MoveTo(ValueAt(e->position().toPoint()));
}

void SSliderBar::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        m_dragOffset = 0;
        update();
    }
}

}  // namespace SOUI
