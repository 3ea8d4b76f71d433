#include "uikit/SCtrlSelectRectagle.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SSkin.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace SOUI {
namespace {

// Drawn when no handle skin is available; also the handle size then.
constexpr int kPlainHandle = 10;

CRect HandleRect(int x, int y, const CSize& size) {
    int half = size.cx / 2;
    return CRect(x - half, y - half, x - half + size.cx, y - half + size.cy);
}

// The handle points in drawing and hit-testing order, with their codes.
std::array<std::pair<CPoint, int>, 8> HandlePoints(const CRect& s) {
    int w = s.Width(), h = s.Height();
    return {{{CPoint(s.left, s.top + h / 2), 2},
             {CPoint(s.right, s.top + h / 2), 4},
             {CPoint(s.left + w / 2, s.top), 1},
             {CPoint(s.left + w / 2, s.bottom), 8},
             {CPoint(s.left, s.top), 3},
             {CPoint(s.right, s.top), 5},
             {CPoint(s.left, s.bottom), 10},
             {CPoint(s.right, s.bottom), 12}}};
}

QRect ToQ(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

}  // namespace

SCtrlSelectRectagle::SCtrlSelectRectagle() {
    m_evtSet.addEvent(EVT_SELECT_RECTAGLE);
    if (auto* app = SApplication::getSingletonPtr()) m_circleSkin = app->GetSkin(L"_skin.sys.slider.thumb");
    setFocusPolicy(Qt::ClickFocus);
}

HRESULT SCtrlSelectRectagle::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    auto* app = SApplication::getSingletonPtr();
    if (EqualNoCase(name.c_str(), L"circleSkin")) {
        m_circleSkin = app ? app->GetSkin(value) : nullptr;
    } else if (EqualNoCase(name.c_str(), L"centerSkin")) {
        m_centerSkin = app ? app->GetSkin(value) : nullptr;
    } else if (EqualNoCase(name.c_str(), L"lineColor")) {
        auto c = ParseColor(value);
        if (value.empty() || !c) return E_FAIL;
        m_lineColor = *c;
    } else if (EqualNoCase(name.c_str(), L"lineWeight")) {
        if (auto ls = ParseLayoutSize(value)) m_lineWeight = ls->ToPixels(GetScale());
    } else {
        return SWindow::SetAttribute(name, value, bLoading);
    }
    if (!bLoading) update();
    return S_OK;
}

CSize SCtrlSelectRectagle::GetHandleSize() const {
    if (m_circleSkin) {
        CSize s = m_circleSkin->GetSkinSize();
        if (s.cx > 0 && s.cy > 0) return s;
    }
    return CSize(kPlainHandle, kPlainHandle);
}

void SCtrlSelectRectagle::SetBackground(const QImage& img) {
    m_background = img;
    update();
}

int SCtrlSelectRectagle::HitTest(const CRect& sel, const CSize& handleSize, const CPoint& pt) {
    for (auto& [p, code] : HandlePoints(sel))
        if (HandleRect(p.x, p.y, handleSize).PtInRect(pt)) return code;
    if (sel.PtInRect(pt)) return kMove;
    return 0;
}

void SCtrlSelectRectagle::MoveEdges(CRect& rc, int handle, const CPoint& pt) {
    if (handle & kLeft)
        rc.left = pt.x;
    else if (handle & kRight)
        rc.right = pt.x;
    if (handle & kTop)
        rc.top = pt.y;
    else if (handle & kBottom)
        rc.bottom = pt.y;
}

CRect SCtrlSelectRectagle::ApplyRatio(float rw, float rh, const CRect& M, const CRect& r, int f) {
    auto heightFromWidth = [&](CRect x) {
        int h = int(float(x.Width()) * (rh / rw));
        if (f & kTop)
            x.top = x.bottom - h;
        else
            x.bottom = x.top + h;
        return x;
    };
    auto widthFromHeight = [&](CRect x) {
        int w = int(float(x.Height()) * (rw / rh));
        if (f & kLeft)
            x.left = x.right - w;
        else
            x.right = x.left + w;
        return x;
    };
    CRect big = r;
    if (f & kLeft)
        big.left = M.left;
    else
        big.right = M.right;
    if (f & kTop)
        big.top = M.top;
    else
        big.bottom = M.bottom;
    if (float(big.Width()) / rw < float(big.Height()) / rh)
        big = heightFromWidth(big);
    else
        big = widthFromHeight(big);
    CRect want = (f & (kLeft | kRight)) ? heightFromWidth(r) : widthFromHeight(r);
    bool inside = want.left >= big.left && want.top >= big.top && want.right <= big.right && want.bottom <= big.bottom;
    return inside ? want : big;
}

CRect SCtrlSelectRectagle::ClampSelRect(const CRect& rc, int handle) {
    int saved = m_activeHandle;
    if (handle != 0) m_activeHandle = handle;
    CRect M = MonitorRect(m_curMonitor);
    if (m_activeHandle == kMove) {
        // A move under way keeps the selection.
    } else if (m_ratioLocked) {
        m_sel = ApplyRatio(m_ratioW, m_ratioH, M, rc, m_activeHandle);
    } else {
        m_sel = CRect(std::max(rc.left, M.left), std::max(rc.top, M.top), std::min(rc.right, M.right),
                      std::min(rc.bottom, M.bottom));
    }
    m_activeHandle = saved;
    return m_sel;
}

CRect SCtrlSelectRectagle::SetSelRect(const CRect& rc, int handle, bool redraw) {
    ClampSelRect(rc, handle);
    if (m_activeHandle != kMove) NormalizeSel();
    if (redraw) update();
    return m_sel;
}

void SCtrlSelectRectagle::NormalizeSel() {
    CRect M = MonitorRect(m_curMonitor);
    auto fix = [](int& lo, int& hi, int mlo, int mhi) {
        int room = mhi - mlo;
        int want = std::max(hi - lo, std::min(int(kMinSelSize), room));
        if (want > room) want = room;
        want &= ~1;  // even, never past the monitor
        if (want < hi - lo || hi - lo < kMinSelSize) hi = lo + want;
        if (hi > mhi) lo -= hi - mhi, hi = mhi;
        if (lo < mlo) hi += mlo - lo, lo = mlo;
    };
    if (M.IsRectEmpty()) return;
    fix(m_sel.left, m_sel.right, M.left, M.right);
    fix(m_sel.top, m_sel.bottom, M.top, M.bottom);
}

bool SCtrlSelectRectagle::SetRatioLock(bool lock, const CRect& reference) {
    if (lock && (reference.Width() <= 0 || reference.Height() <= 0)) return false;
    m_ratioLocked = lock;
    m_ratioW = float(reference.Width());
    m_ratioH = float(reference.Height());
    return true;
}

CRect SCtrlSelectRectagle::SetCenteredRect(int width, int height, bool redraw) {
    m_sel = CRect(0, 0, width, height);
    if (!m_monitors.empty()) {
        CRect M = MonitorRect(m_curMonitor);
        m_sel.MoveToXY((M.Width() - width) / 2 + M.left, (M.Height() - height) / 2 + M.top);
    }
    if (redraw) update();
    return m_sel;
}

void SCtrlSelectRectagle::FireSelChanged() {
    SEvtSelectRectagle evt(this);
    evt.nLeft = m_sel.left;
    evt.nTop = m_sel.top;
    evt.nWidth = m_sel.Width();
    evt.nHeight = m_sel.Height();
    FireEvent(evt);
}

void SCtrlSelectRectagle::ShowHandleCursor(int handle) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (handle) {
        case 1:
        case 8: shape = Qt::SizeVerCursor; break;
        case 2:
        case 4: shape = Qt::SizeHorCursor; break;
        case 3:
        case 12: shape = Qt::SizeFDiagCursor; break;
        case 5:
        case 10: shape = Qt::SizeBDiagCursor; break;
        case 16: shape = Qt::SizeAllCursor; break;
        default: break;
    }
    setCursor(shape);
}

void SCtrlSelectRectagle::mousePressEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() != Qt::LeftButton) return;
    CPoint p(e->position().toPoint().x(), e->position().toPoint().y());
    setFocus(Qt::MouseFocusReason);
    m_dragging = true;
    m_activeHandle = HitTest(m_sel, GetHandleSize(), p);
    if (m_activeHandle & (kTop | kLeft | kRight | kBottom))
        MoveEdges(m_sel, m_activeHandle, p);
    else if (m_activeHandle == kMove)
        m_dragAnchor = p;
    ShowHandleCursor(m_activeHandle);
    FireSelChanged();
    update();
}

void SCtrlSelectRectagle::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    CPoint p(e->position().toPoint().x(), e->position().toPoint().y());
    if (!m_dragging) {
        ShowHandleCursor(HitTest(m_sel, GetHandleSize(), p));
        return;
    }
    if (m_activeHandle == kMove) {
        m_sel.OffsetRect(p.x - m_dragAnchor.x, p.y - m_dragAnchor.y);
        m_dragAnchor = p;
    } else {
        CRect c = m_sel;
        MoveEdges(c, m_activeHandle, p);
        if ((m_activeHandle & kLeft) && c.right < c.left)
            c.left = c.right - 10;
        else if ((m_activeHandle & kRight) && c.right < c.left)
            c.right = c.left + 10;
        if ((m_activeHandle & kBottom) && c.bottom < c.top)
            c.bottom = c.top + 10;
        else if ((m_activeHandle & kTop) && c.bottom < c.top)
            c.top = c.bottom - 10;
        ClampSelRect(c, 0);
    }
    FireSelChanged();
    update();
}

void SCtrlSelectRectagle::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() != Qt::LeftButton || !m_dragging) return;
    CPoint p(e->position().toPoint().x(), e->position().toPoint().y());
    if (m_activeHandle == kMove) {
        m_curMonitor = 0;
        for (auto& [key, rc] : m_monitors)
            if (rc.PtInRect(p)) {
                m_curMonitor = key;
                break;
            }
        CRect M = MonitorRect(m_curMonitor);
        // A selection larger than this monitor is shrunk to it first, so it
        // never ends partly outside (the region's crop would go negative).
        if (m_sel.Width() > M.Width()) m_sel.right = m_sel.left + M.Width();
        if (m_sel.Height() > M.Height()) m_sel.bottom = m_sel.top + M.Height();
        if (m_sel.left < M.left)
            m_sel.OffsetRect(M.left - m_sel.left, 0);
        else if (m_sel.right > M.right)
            m_sel.OffsetRect(M.right - m_sel.right, 0);
        if (m_sel.top < M.top)
            m_sel.OffsetRect(0, M.top - m_sel.top);
        else if (m_sel.bottom > M.bottom)
            m_sel.OffsetRect(0, M.bottom - m_sel.bottom);
        if (m_ratioLocked) m_sel = ApplyRatio(m_ratioW, m_ratioH, M, m_sel, 0);
    }
    m_dragging = false;
    m_activeHandle = 0;
    NormalizeSel();
    FireSelChanged();
    setCursor(Qt::ArrowCursor);
    update();
}

void SCtrlSelectRectagle::OnPaint(QPainter& p) {
    if (!m_background.isNull()) p.drawImage(QPoint(0, 0), m_background);
    p.fillRect(rect(), QColor(0, 0, 0, 0x96));
    int half = m_lineWeight / 2;
    CRect outline = m_sel;
    outline.InflateRect(half, half, half, half);
    p.fillRect(ToQ(outline), KitColorToQColor(m_lineColor));
    if (!m_background.isNull()) {
        p.drawImage(ToQ(m_sel), m_background, ToQ(m_sel));
    } else {
        // Nearly clear, so the screen shows through a translucent window
        // while the area still takes the mouse.
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(ToQ(m_sel), QColor(0, 0, 0, 1));
        p.restore();
    }
    CSize hs = GetHandleSize();
    for (auto& [pt, code] : HandlePoints(m_sel)) {
        QRect r = ToQ(HandleRect(pt.x, pt.y, hs));
        if (m_circleSkin) {
            m_circleSkin->Draw(p, r, 0);
        } else {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::white, 1));
            p.setBrush(KitColorToQColor(m_lineColor));
            p.drawEllipse(r.adjusted(0, 0, -1, -1));
            p.restore();
        }
    }
    if (m_centerSkin) {
        CSize cs = m_centerSkin->GetSkinSize();
        int l = m_sel.left + (m_sel.Width() - cs.cx) / 2, t = m_sel.top + (m_sel.Height() - cs.cy) / 2;
        m_centerSkin->Draw(p, QRect(l, t, cs.cx, cs.cy), 0);
    }
}

}  // namespace SOUI
