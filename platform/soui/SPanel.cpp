#include "platform/soui/SPanel.h"

#include "platform/soui/SAttr.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace SOUI {

QScrollBar* CreateKitScrollBar(Qt::Orientation orientation, QWidget* parent) {
    auto* bar = new QScrollBar(orientation, parent);
    bar->hide();
    if (orientation == Qt::Vertical)
        bar->setStyleSheet(
            "QScrollBar{background:transparent;width:10px;}"
            "QScrollBar::handle{background:#cccccc;border-radius:4px;min-height:20px;}"
            "QScrollBar::add-line,QScrollBar::sub-line{height:0;}");
    else
        bar->setStyleSheet(
            "QScrollBar{background:transparent;height:10px;}"
            "QScrollBar::handle{background:#cccccc;border-radius:4px;min-width:20px;}"
            "QScrollBar::add-line,QScrollBar::sub-line{width:0;}");
    return bar;
}

SPanel::SPanel() {
    m_vbar = CreateKitScrollBar(Qt::Vertical, this);
    m_hbar = CreateKitScrollBar(Qt::Horizontal, this);
    QObject::connect(m_vbar, &QScrollBar::valueChanged, m_vbar, [this](int v) {
        if (!m_syncing) OnScroll(TRUE, SB_THUMBTRACK, v);
    });
    QObject::connect(m_hbar, &QScrollBar::valueChanged, m_hbar, [this](int v) {
        if (!m_syncing) OnScroll(FALSE, SB_THUMBTRACK, v);
    });
}

HRESULT SPanel::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    if (EqualNoCase(name.c_str(), L"sbWidth"))
        m_sbWidth = std::max(0, ParseInt(value, 10)), LayoutScrollBars();
    else if (EqualNoCase(name.c_str(), L"sbArrowSize") || EqualNoCase(name.c_str(), L"sbSkin"))
        return S_OK;  // the bars here have no arrows and draw themselves
    else if (EqualNoCase(name.c_str(), L"scrollStep"))
        m_scrollStep = std::max(1, ParseInt(value, 10));
    else
        return SWindow::SetAttribute(name, value, bLoading);
    return S_OK;
}

void SPanel::ShowScrollBar(BOOL bVertical, BOOL bShow) {
    QScrollBar* bar = bVertical ? m_vbar : m_hbar;
    if (bar->isVisibleTo(this) == bool(bShow)) return;
    bar->setVisible(bShow);
    LayoutScrollBars();
}

BOOL SPanel::HasScrollBar(BOOL bVertical) const { return (bVertical ? m_vbar : m_hbar)->isVisibleTo(this); }

void SPanel::SetScrollInfo(BOOL bVertical, const SCROLLINFO& si) {
    SCROLLINFO& s = bVertical ? m_siVer : m_siHor;
    s = si;
    int maxPos = std::max(s.nMin, s.nMax - std::max(0, s.nPage) + 1);
    s.nPos = std::clamp(s.nPos, s.nMin, maxPos);
    SyncBar(bVertical);
}

void SPanel::SetScrollPos(BOOL bVertical, int nPos, BOOL bRedraw) {
    SCROLLINFO& s = bVertical ? m_siVer : m_siHor;
    int maxPos = std::max(s.nMin, s.nMax - std::max(0, s.nPage) + 1);
    s.nPos = std::clamp(nPos, s.nMin, maxPos);
    SyncBar(bVertical);
    if (bRedraw) update();
}

void SPanel::SyncBar(BOOL bVertical) {
    const SCROLLINFO& s = bVertical ? m_siVer : m_siHor;
    QScrollBar* bar = bVertical ? m_vbar : m_hbar;
    m_syncing = true;
    bar->setRange(s.nMin, std::max(s.nMin, s.nMax - std::max(0, s.nPage) + 1));
    bar->setPageStep(std::max(1, s.nPage));
    bar->setSingleStep(GetScrollLineSize(bVertical));
    bar->setValue(s.nPos);
    m_syncing = false;
}

CRect SPanel::GetViewRect() const {
    CRect rc(0, 0, width(), height());
    rc.DeflateRect(m_style.margin.left, m_style.margin.top, m_style.margin.right, m_style.margin.bottom);
    if (HasScrollBar(TRUE)) rc.right -= m_sbWidth;
    if (HasScrollBar(FALSE)) rc.bottom -= m_sbWidth;
    return rc;
}

BOOL SPanel::OnScroll(BOOL bVertical, UINT uCode, int nPos) {
    SCROLLINFO& s = bVertical ? m_siVer : m_siHor;
    int line = GetScrollLineSize(bVertical);
    int pos = s.nPos;
    switch (uCode) {
        case SB_LINEUP: pos -= line; break;
        case SB_LINEDOWN: pos += line; break;
        case SB_PAGEUP: pos -= std::max(1, s.nPage); break;
        case SB_PAGEDOWN: pos += std::max(1, s.nPage); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: pos = nPos; break;
        case SB_TOP: pos = s.nMin; break;
        case SB_BOTTOM: pos = s.nMax; break;
        default: return FALSE;
    }
    int maxPos = std::max(s.nMin, s.nMax - std::max(0, s.nPage) + 1);
    pos = std::clamp(pos, s.nMin, maxPos);
    if (pos == s.nPos) return FALSE;
    s.nPos = pos;
    SyncBar(bVertical);
    update();
    return TRUE;
}

void SPanel::LayoutScrollBars() {
    CRect rc(0, 0, width(), height());
    rc.DeflateRect(m_style.margin.left, m_style.margin.top, m_style.margin.right, m_style.margin.bottom);
    bool v = HasScrollBar(TRUE), h = HasScrollBar(FALSE);
    m_vbar->setGeometry(rc.right - m_sbWidth, rc.top, m_sbWidth, rc.Height() - (h ? m_sbWidth : 0));
    m_hbar->setGeometry(rc.left, rc.bottom - m_sbWidth, rc.Width() - (v ? m_sbWidth : 0), m_sbWidth);
    m_vbar->raise();
    m_hbar->raise();
}

void SPanel::resizeEvent(QResizeEvent* e) {
    LayoutScrollBars();
    SWindow::resizeEvent(e);
}

void SPanel::wheelEvent(QWheelEvent* e) {
    int notches = e->angleDelta().y() / 120;
    if (notches == 0 || !HasScrollBar(TRUE)) return SWindow::wheelEvent(e);
    for (int i = 0; i < std::abs(notches); ++i) OnScroll(TRUE, notches > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    e->accept();
}

}  // namespace SOUI
