#include "uikit/SDateTimePickerOVS.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SSkin.h"
#include "uikit/SCalendarExOVS.h"

#include <QDate>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace SOUI {
namespace {
int DaysIn(int year, int month) {
    QDate d(year, month, 1);
    return d.isValid() ? d.daysInMonth() : 31;
}
int Wrap(int v, int lo, int hi) { return v > hi ? lo : v < lo ? hi : v; }
QRect Q(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
}  // namespace

SDateTimePickerOVS::SDateTimePickerOVS() {
    if (auto* app = SApplication::getSingletonPtr()) {
        m_btnSkin = app->GetSkin(L"_skin.sys.dropbtn");
        m_borderSkin = app->GetSkin(L"_skin.sys.border");
    }
    m_style.margin = CRect(1, 1, 1, 1);
    m_style.align = 0;
    m_style.valign = 1;
    setFocusPolicy(Qt::StrongFocus);
    GetLocalTime(&m_time);
}

SDateTimePickerOVS::~SDateTimePickerOVS() { CloseDropDown(); }

void SDateTimePickerOVS::OnDestroy() { CloseDropDown(); }

HRESULT SDateTimePickerOVS::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    const wchar_t* n = name.c_str();
    if (EqualNoCase(n, L"btnSkin")) {
        auto* app = SApplication::getSingletonPtr();
        m_btnSkin = app ? app->GetSkin(value) : nullptr;
    } else if (EqualNoCase(n, L"timeEnable")) {
        m_timeEnable = ParseBool(value);
    } else if (EqualNoCase(n, L"dropWidth")) {
        m_dropWidth = ParseInt(value, 220);
    } else {
        return SWindow::SetAttribute(name, value, bLoading);
    }
    if (!bLoading) update();
    return S_OK;
}

bool SDateTimePickerOVS::CreateChildren(const pugi::xml_node& node) {
    m_dropStyle.reset();
    if (auto ds = node.child("dropdownStyle")) m_dropStyle.append_copy(ds);
    auto* app = SApplication::getSingletonPtr();
    SWindow* w = app ? app->CreateWindowByName(SCalendarExOVS::GetClassName()) : nullptr;
    m_calendar = w ? dynamic_cast<SCalendarExOVS*>(w) : nullptr;
    if (!m_calendar) {
        delete w;
        return false;
    }
    InsertChild(m_calendar);
    if (auto cs = node.child("calstyle")) m_calendar->InitFromXml(cs);
    m_calendar->SetAttribute(L"pos", L"0,0,-0,-0", TRUE);
    m_calendar->SetVisible(FALSE);
    m_calendar->GetEventSet()->subscribeEvent(EVT_CALENDAREX_CHANGED, &SDateTimePickerOVS::OnCalendarChanged, this);
    m_calendar->GetEventSet()->subscribeEvent(EVT_CMD, &SDateTimePickerOVS::OnCalendarCmd, this);
    return true;
}

SStringW SDateTimePickerOVS::GetWindowText(BOOL) const {
    SStringW s;
    s.Format(L"%04d-%02d-%02d", int(m_time.wYear), int(m_time.wMonth), int(m_time.wDay));
    if (m_timeEnable) {
        SStringW t;
        t.Format(L" %02d:%02d:%02d", int(m_time.wHour), int(m_time.wMinute), int(m_time.wSecond));
        s += t;
    }
    return s;
}

void SDateTimePickerOVS::SetTime(const SYSTEMTIME& t) {
    m_time = t;
    update();
}

void SDateTimePickerOVS::SetSelSection(int s) {
    m_selSection = s;
    m_typed = 0;
    update();
}

void SDateTimePickerOVS::EnsureMetrics() const {
    if (m_digitW > 0) return;
    QFontMetrics fm(GetFont());
    m_digitW = fm.horizontalAdvance(QStringLiteral("5"));
    m_digitH = fm.height();
    m_sepW = fm.horizontalAdvance(QStringLiteral("-"));
}

QRect SDateTimePickerOVS::TextRect() const { return ContentRect(); }

int SDateTimePickerOVS::HitTestSection(int x) const {
    EnsureMetrics();
    int d = m_digitW, s = m_sepW;
    if (x < 4 * d + s) return kYear;
    if (x < 6 * d + 2 * s) return kMonth;
    if (m_timeEnable && x >= 8 * d + 3 * s) {
        if (x < 10 * d + 4 * s) return kHour;
        if (x < 12 * d + 5 * s) return kMinute;
        return kSecond;
    }
    return kDay;
}

void SDateTimePickerOVS::GetButtonRects(CRect* square, CRect* image) const {
    CRect c = GetClientRect();
    CRect w = GetWindowRect();
    c.OffsetRect(-w.left, -w.top);
    CRect sq(c.right - c.Height(), c.top, c.right, c.bottom);
    if (square) *square = sq;
    if (image) {
        CSize s = m_btnSkin ? m_btnSkin->GetSkinSize() : CSize();
        int m = (sq.Height() - s.cy) / 2;
        *image = CRect(sq.right - m - s.cx, sq.top + m, sq.right - m, sq.top + m + s.cy);
    }
}

CRect SDateTimePickerOVS::CalcDropRect() const {
    int w = LayoutSize{float(m_dropWidth), LayoutSize::dp}.ToPixels(GetScale());
    int h = w * 4 / 5;
    QPoint tl = mapToGlobal(QPoint(0, 0));
    CRect ctrl(tl.x(), tl.y(), tl.x() + width(), tl.y() + height());
    QScreen* scr = window()->screen();
    QRect mon = scr ? scr->geometry() : QRect();
    CRect r;
    if (mon.y() + mon.height() < ctrl.bottom + h)
        r = CRect(ctrl.left, ctrl.top - h, ctrl.left + w, ctrl.top);
    else
        r = CRect(ctrl.left, ctrl.bottom, ctrl.left + w, ctrl.bottom + h);
    if (auto ds = m_dropStyle.first_child()) {
        int dx = LayoutSize{float(ParseInt(Utf82W(ds.attribute("offset-x").value()), 0)), LayoutSize::dp}.ToPixels();
        int dy = LayoutSize{float(ParseInt(Utf82W(ds.attribute("offset-y").value()), 0)), LayoutSize::dp}.ToPixels();
        r.OffsetRect(dx, dy);
    }
    return r;
}

SStringW SDateTimePickerOVS::FormatSection(int section) const {
    int v = 0;
    switch (section) {
        case kYear: v = m_time.wYear; break;
        case kMonth: v = m_time.wMonth; break;
        case kDay: v = m_time.wDay; break;
        case kHour: v = m_time.wHour; break;
        case kMinute: v = m_time.wMinute; break;
        case kSecond: v = m_time.wSecond; break;
        default: return SStringW();
    }
    SStringW s;
    if (section != m_selSection) {
        s.Format(section == kYear ? L"%04d" : L"%02d", v);
        return s;
    }
    if (section == kYear) {
        // While a year is being typed the digits so far show.
        int shown = m_typed ? m_typed : v;
        s.Format(shown <= 9 ? L"%d" : shown <= 99 ? L"%02d" : shown <= 999 ? L"%03d" : L"%04d", shown);
        return s;
    }
    s.Format(m_typed ? L"%d" : L"%02d", v);
    return s;
}

void SDateTimePickerOVS::ClampDay() {
    int days = DaysIn(m_time.wYear, m_time.wMonth);
    if (m_time.wDay > days) m_time.wDay = WORD(days);
}

void SDateTimePickerOVS::TypeDigit(int digit) {
    if (m_selSection == kNone || digit < 0 || digit > 9) return;
    int typed = m_typed ? m_typed * 10 + digit : digit;
    switch (m_selSection) {
        case kYear:
            // Four digits at most; a year is taken only once it is a valid one.
            if (typed > kMaxYear) typed = digit;
            m_typed = typed;
            if (typed >= kMinYear && typed <= kMaxYear) {
                m_time.wYear = WORD(typed);
                ClampDay();
            }
            break;
        case kMonth:
            if (typed == 0) return;
            if (typed > 12) {
                typed = digit;
                if (typed == 0) {
                    m_typed = 0;
                    break;
                }
            }
            m_typed = typed;
            m_time.wMonth = WORD(typed);
            ClampDay();
            break;
        case kDay:
            if (typed == 0) return;
            if (typed > DaysIn(m_time.wYear, m_time.wMonth)) {
                typed = digit;
                if (typed == 0) {
                    m_typed = 0;
                    break;
                }
            }
            m_typed = typed;
            m_time.wDay = WORD(typed);
            break;
        case kHour:
            if (typed > 23) typed = digit;
            m_typed = typed;
            m_time.wHour = WORD(typed);
            break;
        case kMinute:
        case kSecond:
            if (typed > 59) typed = digit;
            m_typed = typed;
            (m_selSection == kMinute ? m_time.wMinute : m_time.wSecond) = WORD(typed);
            break;
    }
    update();
}

void SDateTimePickerOVS::StepSection(bool up) {
    int d = up ? 1 : -1;
    switch (m_selSection) {
        case kYear: m_time.wYear = WORD(std::clamp(m_time.wYear + d, kMinYear, kMaxYear)); break;
        case kMonth: m_time.wMonth = WORD(Wrap(m_time.wMonth + d, 1, 12)); break;
        case kDay: m_time.wDay = WORD(Wrap(m_time.wDay + d, 1, DaysIn(m_time.wYear, m_time.wMonth))); break;
        case kHour: m_time.wHour = WORD(Wrap(m_time.wHour + d, 0, 23)); break;
        case kMinute: m_time.wMinute = WORD(Wrap(m_time.wMinute + d, 0, 59)); break;
        case kSecond: m_time.wSecond = WORD(Wrap(m_time.wSecond + d, 0, 59)); break;
        default: break;
    }
    ClampDay();
    m_typed = 0;
    update();
}

void SDateTimePickerOVS::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    EnsureMetrics();
    if (m_borderSkin) m_borderSkin->Draw(p, rect(), 0);
    QRect tr = TextRect();
    QRect row(tr.left(), tr.top() + (tr.height() - m_digitH) / 2 + 1, tr.width(), m_digitH);
    p.setFont(GetFont());
    QColor text = m_style.colorText == CR_INVALID ? QColor(0x33, 0x33, 0x33) : KitColorToQColor(m_style.colorText);
    p.setPen(text);
    int d = m_digitW, s = m_sepW;
    auto cell = [&](int from, int w) { return QRect(row.left() + from, row.top(), w, row.height()); };
    int halign = m_style.align == 1 ? Qt::AlignHCenter : m_style.align == 2 ? Qt::AlignRight : Qt::AlignLeft;
    DrawSection(p, kYear, cell(0, 4 * d));
    p.drawText(cell(4 * d, s), halign | Qt::AlignVCenter, QStringLiteral("-"));
    DrawSection(p, kMonth, cell(4 * d + s, 2 * d));
    p.drawText(cell(6 * d + s, s), halign | Qt::AlignVCenter, QStringLiteral("-"));
    DrawSection(p, kDay, cell(6 * d + 2 * s, 2 * d));
    if (m_timeEnable) {
        DrawSection(p, kHour, cell(8 * d + 3 * s, 2 * d));
        p.drawText(cell(10 * d + 3 * s, s), Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral(":"));
        DrawSection(p, kMinute, cell(10 * d + 4 * s, 2 * d));
        p.drawText(cell(12 * d + 4 * s, s), Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral(":"));
        DrawSection(p, kSecond, cell(12 * d + 5 * s, 2 * d));
    }
    CRect sq, img;
    GetButtonRects(&sq, &img);
    if (m_btnState == 1 && m_borderSkin) {
        sq.InflateRect(1, 1, 1, 1);
        m_borderSkin->Draw(p, Q(sq), 1);
    }
    if (m_btnSkin) m_btnSkin->Draw(p, Q(img), m_dropDown ? 2 : m_btnState == 1 ? 1 : 0);
}

void SDateTimePickerOVS::DrawSection(QPainter& p, int section, const QRect& c) {
    int halign = m_style.align == 1 ? Qt::AlignHCenter : m_style.align == 2 ? Qt::AlignRight : Qt::AlignLeft;
    QString t = ToQString(FormatSection(section));
    if (section == m_selSection) {
        p.fillRect(c, KitColorToQColor(m_crSelBg));
        QPen old = p.pen();
        p.setPen(KitColorToQColor(m_crSelText));
        p.drawText(c, halign | Qt::AlignVCenter | Qt::TextSingleLine, t);
        p.setPen(old);
        return;
    }
    p.drawText(c, halign | Qt::AlignVCenter | Qt::TextSingleLine, t);
}

void SDateTimePickerOVS::mousePressEvent(QMouseEvent* e) {
    SWindow::mousePressEvent(e);
    if (e->button() != Qt::LeftButton) return;
    SetFocus();
    if (m_dropDown) return;
    m_typed = 0;
    QPoint q = e->position().toPoint();
    CRect sq;
    GetButtonRects(&sq, nullptr);
    if (!sq.PtInRect(CPoint(q.x(), q.y()))) {
        int s = HitTestSection(q.x() - TextRect().left());
        if (s != m_selSection) {
            m_selSection = s;
            update();
        }
        return;
    }
    m_selSection = kNone;
    update();
    if (!m_calendar) return;
    auto* dd = new SDropDownWnd_ComboBox(this);
    m_dropDown = dd;
    dd->Create(CalcDropRect());
}

void SDateTimePickerOVS::mouseReleaseEvent(QMouseEvent* e) {
    m_pushed = false;
    e->accept();
}

void SDateTimePickerOVS::OnCreateDropDown(SDropDownWnd* dd) {
    if (auto ds = m_dropStyle.first_child()) {
        if (!ds.attribute("trCtx")) ds.append_attribute("trCtx") = W2Utf8(GetTrCtx()).c_str();
        dd->InitFromStyle(ds);
    } else {
        dd->GetRoot()->SetAttribute(SStringW(L"trCtx"), GetTrCtx(), TRUE);
    }
    m_calendar->SetDate(m_time.wYear, m_time.wMonth, m_time.wDay, -1, false);
    m_calendar->setParent(dd->GetRoot());
    m_calendar->SetVisible(TRUE);
    dd->GetRoot()->UpdateChildrenPosition();
    m_calendar->SetFocus();
    m_btnState = 2;
    update();
}

void SDateTimePickerOVS::OnDestroyDropDown(SDropDownWnd* dd) {
    if (dd != m_dropDown) return;
    if (m_calendar) {
        m_calendar->SetVisible(FALSE);
        m_calendar->setParent(this);
        m_calendar->hide();
    }
    m_btnState = 0;
    m_dropDown = nullptr;
    update();
}

void SDateTimePickerOVS::CloseDropDown() {
    if (m_dropDown) m_dropDown->EndDropDown();
}

bool SDateTimePickerOVS::OnCalendarChanged(EventArgs* e) {
    auto* ev = static_cast<EventCalendarExChanged*>(e);
    m_time.wDay = ev->iNewDay;
    m_time.wMonth = ev->iNewMonth;
    m_time.wYear = ev->iNewYear;
    update();
    EventDateTimeChanged out(this);
    out.newTime = m_time;
    FireEvent(out);
    e->handled++;
    return true;
}

bool SDateTimePickerOVS::OnCalendarCmd(EventArgs* e) {
    CloseDropDown();
    e->handled++;
    return true;
}

void SDateTimePickerOVS::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    if (m_dropDown) return;
    QPoint q = e->position().toPoint();
    CRect sq;
    GetButtonRects(&sq, nullptr);
    if (sq.PtInRect(CPoint(q.x(), q.y()))) {
        if (m_btnState != 1) m_btnState = 1, update();
    } else if (m_btnState == 1) {
        m_btnState = 0;
        update();
    }
}

void SDateTimePickerOVS::leaveEvent(QEvent* e) {
    if (m_dropDown) return;
    SWindow::leaveEvent(e);
    if (m_btnState == 1) m_btnState = 0, update();
}

void SDateTimePickerOVS::wheelEvent(QWheelEvent* e) {
    e->accept();
    StepSection(e->angleDelta().y() > 0);
}

void SDateTimePickerOVS::keyPressEvent(QKeyEvent* e) {
    int k = e->key();
    if (k == Qt::Key_Up || k == Qt::Key_Down) {
        StepSection(k == Qt::Key_Up);
    } else if (k == Qt::Key_Left) {
        if (m_selSection > kYear) SetSelSection(m_selSection - 1);
    } else if (k == Qt::Key_Right) {
        int last = m_timeEnable ? kSecond : kDay;
        if (m_selSection < last) SetSelSection(m_selSection + 1);
    } else if (!e->text().isEmpty() && e->text()[0] >= QLatin1Char('0') && e->text()[0] <= QLatin1Char('9')) {
        TypeDigit(e->text()[0].unicode() - '0');
    } else {
        SWindow::keyPressEvent(e);
        return;
    }
    e->accept();
}

void SDateTimePickerOVS::focusOutEvent(QFocusEvent* e) {
    SWindow::focusOutEvent(e);
    // Opening the drop-down hands the keyboard to the pop-up; that is no loss.
    if (e->reason() == Qt::PopupFocusReason) return;
    CloseDropDown();
    m_typed = 0;
    if (m_selSection != kNone) {
        m_selSection = kNone;
        update();
    }
}

}  // namespace SOUI
