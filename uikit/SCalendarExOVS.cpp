#include "uikit/SCalendarExOVS.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SSkin.h"

#include <QDate>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace SOUI {
namespace {
const wchar_t* const kMonths[12] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                    L"July",    L"August",   L"September", L"October", L"November", L"December"};

QRect Q(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
QColor TextColor(COLORREF c) { return c == CR_INVALID ? QColor(0x33, 0x33, 0x33) : KitColorToQColor(c); }
}  // namespace

SStringW GetMonthName(int month) { return month >= 1 && month <= 12 ? SStringW(kMonths[month - 1]) : SStringW(); }

SCalendarExOVS::SCalendarExOVS() {
    if (auto* app = SApplication::getSingletonPtr()) {
        m_prevSkin = app->GetSkin(L"_skin.sys.btn.prev");
        m_nextSkin = app->GetSkin(L"_skin.sys.btn.next");
    }
    const wchar_t* names[7] = {L"Su", L"Mo", L"Tu", L"We", L"Th", L"Fr", L"Sa"};
    for (int i = 0; i < 7; ++i) m_weekNames[i] = names[i];
    m_style.colorBkgnd = 0xFFFFFFFF;
    setFocusPolicy(Qt::StrongFocus);
    GetLocalTime(&m_today);
    SetDate(m_today.wYear, m_today.wMonth, m_today.wDay, -1, false);
}

HRESULT SCalendarExOVS::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    auto* app = SApplication::getSingletonPtr();
    const wchar_t* n = name.c_str();
    auto size = [&](LayoutSize& out) {
        auto s = ParseLayoutSize(value);
        if (!s) return E_INVALIDARG;
        out = *s;
        return S_OK;
    };
    auto color = [&](COLORREF& out) {
        auto c = ParseColor(value);
        if (!c) return E_INVALIDARG;  // an empty colour is refused
        out = *c;
        return S_OK;
    };
    HRESULT hr;
    if (EqualNoCase(n, L"yearHeight"))
        hr = size(m_yearHeight);
    else if (EqualNoCase(n, L"weekHeight"))
        hr = size(m_weekHeight);
    else if (EqualNoCase(n, L"todayHeight"))
        hr = size(m_todayHeight);
    else if (EqualNoCase(n, L"colorSelText"))
        hr = color(m_crSelText);
    else if (EqualNoCase(n, L"colorOtherText"))
        hr = color(m_crOtherText);
    else if (EqualNoCase(n, L"colorSelBg"))
        hr = color(m_crSelBg);
    else if (EqualNoCase(n, L"colorHoverText"))
        hr = color(m_crHoverText);
    else if (EqualNoCase(n, L"prevSkin"))
        m_prevSkin = app ? app->GetSkin(value) : nullptr, hr = S_OK;
    else if (EqualNoCase(n, L"nextSkin"))
        m_nextSkin = app ? app->GetSkin(value) : nullptr, hr = S_OK;
    else if (EqualNoCase(n, L"daySkin"))
        m_daySkin = app ? app->GetSkin(value) : nullptr, hr = S_OK;
    else
        return SWindow::SetAttribute(name, value, bLoading);
    if (!bLoading) update();
    return hr;
}

bool SCalendarExOVS::SetDate(int year, int month, int day, int kind, bool notify) {
    // A day the month lacks would select a cell of the next month.
    if (!QDate(year, month, day).isValid() || year < 1 || year > 65535) return false;
    QDate first(year, month, 1);
    int w = first.dayOfWeek() % 7;  // Qt: Monday 1 .. Sunday 7
    int n = first.daysInMonth();
    QDate prev = first.addMonths(-1);
    int prevDays = prev.daysInMonth();
    for (int i = 0; i < w; ++i) m_cells[i] = DayCell{WORD(prevDays - w + 1 + i), -1};
    for (int i = 0; i < n; ++i) m_cells[w + i] = DayCell{WORD(i + 1), 0};
    for (int i = w + n, d = 1; i < 42; ++i, ++d) m_cells[i] = DayCell{WORD(d), 1};
    m_shownYear = year;
    m_shownMonth = month;
    m_hover = -1;
    m_selCell = w + day - 1;
    update();
    if (notify) Notify(day, kind);
    return true;
}

void SCalendarExOVS::Notify(int day, int kind) {
    EventCalendarExChanged e(this);
    e.iNewDay = WORD(day);
    e.iNewMonth = WORD(m_shownMonth);
    e.iNewYear = WORD(m_shownYear);
    e.nBtnType = kind;
    FireEvent(e);
}

void SCalendarExOVS::PrevMonth() {
    int y = m_shownYear, m = m_shownMonth - 1;
    if (m < 1) m = 12, --y;
    SetDate(y, m, 1, HIT_PREV, true);
}

void SCalendarExOVS::NextMonth() {
    int y = m_shownYear, m = m_shownMonth + 1;
    if (m > 12) m = 1, ++y;
    SetDate(y, m, 1, HIT_NEXT, true);
}

CRect SCalendarExOVS::GetDaysRect() const {
    QRect c = ContentRect();
    int top = c.top() + m_yearHeight.ToPixels(GetScale()) + m_weekHeight.ToPixels(GetScale());
    int bottom = c.top() + c.height() - m_todayHeight.ToPixels(GetScale());
    return CRect(c.left(), top, c.left() + c.width(), std::max(top, bottom));
}

SStringW SCalendarExOVS::GetTodayText() const {
    SStringW s;
    s.Format(tr(L"今天:%04d/%d/%d").c_str(), int(m_today.wYear), int(m_today.wMonth), int(m_today.wDay));
    return s;
}

CRect SCalendarExOVS::GetTodayRect() const {
    CRect d = GetDaysRect();
    QRect c = ContentRect();
    int h = c.top() + c.height() - d.bottom;
    int w = QFontMetrics(GetFont()).horizontalAdvance(ToQString(GetTodayText()));
    int left = c.left() + (c.width() - w) / 2;
    return CRect(left, d.bottom, left + w, d.bottom + std::max(0, h));
}

int SCalendarExOVS::HitTest(const CPoint& pt) const {
    CRect d = GetDaysRect();
    int yearH = m_yearHeight.ToPixels(GetScale());
    if (pt.y < d.top) {
        if (pt.y > d.top - m_weekHeight.ToPixels(GetScale())) return HIT_WEEK;
        if (pt.x - d.left < yearH) return HIT_PREV;
        if (d.right - pt.x < yearH) return HIT_NEXT;
        return HIT_TITLE;
    }
    if (pt.y >= d.bottom) return GetTodayRect().PtInRect(pt) ? HIT_TODAY : HIT_FOOTER;
    int cw = std::max(1, d.Width() / 7), ch = std::max(1, d.Height() / 6);
    int col = std::min(6, (pt.x - d.left) / cw);
    int row = std::min(5, (pt.y - d.top) / ch);
    return col + 7 * row;
}

CRect SCalendarExOVS::GetCellRect(int i) const {
    CRect d = GetDaysRect();
    int cw = d.Width() / 7, ch = d.Height() / 6;
    int left = d.left + cw * (i % 7), top = d.top + ch * (i / 7);
    return CRect(left, top, left + cw, top + ch);
}

SStringW SCalendarExOVS::GetTitleText() const {
    SStringW s;
    s.Format(L"%ls %04d", tr(GetMonthName(m_shownMonth)).c_str(), m_shownYear);
    return s;
}

void SCalendarExOVS::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    QRect c = ContentRect();
    p.setFont(GetFont());
    int yearH = m_yearHeight.ToPixels(GetScale()), weekH = m_weekHeight.ToPixels(GetScale());
    DrawTitle(p, QRect(c.left(), c.top(), c.width(), yearH));
    DrawWeekRow(p, QRect(c.left(), c.top() + yearH, c.width(), weekH));
    for (int i = 0; i < 42; ++i) DrawDay(p, i, Q(GetCellRect(i)));
    CRect d = GetDaysRect();
    DrawToday(p, QRect(c.left(), d.bottom, c.width(), c.top() + c.height() - d.bottom));
}

void SCalendarExOVS::DrawTitle(QPainter& p, const QRect& row) {
    auto button = [&](const std::shared_ptr<ISkinObj>& skin, bool left, bool hovered) {
        if (!skin) return;
        CSize s = skin->GetSkinSize();
        int m = (row.height() - s.cy) / 2;
        int x = left ? row.left() + m : row.left() + row.width() - m - s.cx;
        skin->Draw(p, QRect(x, row.top() + m, s.cx, s.cy), hovered ? 1 : 0);
    };
    button(m_prevSkin, true, m_hover == HIT_PREV);
    button(m_nextSkin, false, m_hover == HIT_NEXT);
    p.setPen(m_hover == HIT_TITLE ? KitColorToQColor(m_crHoverText) : TextColor(m_style.colorText));
    p.drawText(row, Qt::AlignCenter | Qt::TextSingleLine, ToQString(GetTitleText()));
}

void SCalendarExOVS::DrawWeekRow(QPainter& p, const QRect& row) {
    p.setPen(TextColor(m_style.colorText));
    int cw = row.width() / 7;
    for (int i = 0; i < 7; ++i)
        p.drawText(QRect(row.left() + i * cw, row.top(), cw, row.height()), Qt::AlignCenter | Qt::TextSingleLine,
                   ToQString(tr(m_weekNames[i])));
}

void SCalendarExOVS::DrawDay(QPainter& p, int i, const QRect& rc) {
    const DayCell& cell = m_cells[i];
    QColor text = TextColor(m_style.colorText);
    if (cell.kind != 0) {
        text = KitColorToQColor(m_crOtherText);
    } else if (cell.day == m_today.wDay && m_shownYear == m_today.wYear && m_shownMonth == m_today.wMonth) {
        p.save();
        p.setBrush(Qt::NoBrush);
        p.setPen(KitColorToQColor(m_crSelBg));
        p.drawRoundedRect(QRectF(rc).adjusted(0.5, 0.5, -1.5, -1.5), 1, 1);
        p.restore();
    }
    int state = 0;
    if (i == m_selCell) {
        if (m_crSelBg != CR_INVALID) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rc), 1, 1);
            p.fillPath(path, KitColorToQColor(m_crSelBg));
        }
        if (m_crSelText != CR_INVALID) text = KitColorToQColor(m_crSelText);
        state = 2;
    } else if (i == m_hover) {
        text = KitColorToQColor(m_crHoverText);
        state = 1;
    }
    if (m_daySkin) m_daySkin->Draw(p, rc, state);
    p.save();
    p.setPen(text);
    p.drawText(rc, Qt::AlignCenter | Qt::TextSingleLine, QString::number(cell.day));
    p.restore();
}

void SCalendarExOVS::DrawToday(QPainter& p, const QRect& footer) {
    if (footer.height() <= 0) return;
    p.setPen(m_hover == HIT_TODAY ? KitColorToQColor(m_crHoverText) : TextColor(m_style.colorText));
    CRect t = GetTodayRect();
    p.drawText(Q(t), Qt::AlignCenter | Qt::TextSingleLine, ToQString(GetTodayText()));
}

void SCalendarExOVS::mousePressEvent(QMouseEvent* e) {
    SWindow::mousePressEvent(e);
    if (e->button() != Qt::LeftButton) return;
    QPoint q = e->position().toPoint();
    int code = HitTest(CPoint(q.x(), q.y()));
    if (code == HIT_PREV) {
        PrevMonth();
    } else if (code == HIT_NEXT) {
        NextMonth();
    } else if (code == HIT_TODAY) {
        SetDate(m_today.wYear, m_today.wMonth, m_today.wDay, HIT_TODAY, true);
    } else if (code >= 0 && code < 42) {
        if (code != m_selCell) {
            m_selCell = code;
            // Neighbouring days move the shown month without rebuilding the grid.
            if (m_cells[code].kind < 0) {
                if (--m_shownMonth < 1) m_shownMonth = 12, --m_shownYear;
            } else if (m_cells[code].kind > 0) {
                if (++m_shownMonth > 12) m_shownMonth = 1, ++m_shownYear;
            }
            Notify(m_cells[code].day, code);
        }
        update();
    }
}

void SCalendarExOVS::mouseReleaseEvent(QMouseEvent* e) {
    QPoint q = e->position().toPoint();
    int code = HitTest(CPoint(q.x(), q.y()));
    bool mute = !(code >= 0 && code < 42);
    if (mute) m_evtSet.setMutedState(true);
    SWindow::mouseReleaseEvent(e);
    if (mute) m_evtSet.setMutedState(false);
}

void SCalendarExOVS::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    QPoint q = e->position().toPoint();
    m_hover = HitTest(CPoint(q.x(), q.y()));
    update();
}

void SCalendarExOVS::leaveEvent(QEvent* e) {
    SWindow::leaveEvent(e);
    m_hover = -1;
    update();
}

void SCalendarExOVS::wheelEvent(QWheelEvent* e) {
    e->accept();
    if (e->angleDelta().y() <= 0)
        NextMonth();
    else
        PrevMonth();
}

}  // namespace SOUI
