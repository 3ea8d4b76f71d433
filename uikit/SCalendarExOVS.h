#pragma once
// Month calendar ("calendarexovs"): a title row with the month and year
// between previous/next buttons, the week-day row, 7 x 6 day cells with the
// neighbouring months' days, and an optional "today" footer. Changes raise
// 20002; a release over a day cell is the click command.
#include "common/TimeFormat.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SWindow.h"

namespace SOUI {

enum : int { EVT_CALENDAREX_CHANGED = 20002 };

class EventCalendarExChanged : public TplEventArgs<EVT_CALENDAREX_CHANGED> {
public:
    using TplEventArgs::TplEventArgs;
    static const wchar_t* GetName() { return L"on_calendarex_changed"; }
    WORD iNewDay = 0;
    WORD iNewMonth = 0;
    WORD iNewYear = 0;
    int nBtnType = 0;  // cell 0..41, -10 previous, -11 next, 42 today
};

// "January" .. "December"; empty outside 1..12.
SStringW GetMonthName(int month);

class SCalendarExOVS : public SWindow {
    SOUI_CLASS_NAME(SCalendarExOVS, SWindow, L"calendarexovs")
public:
    enum : int {
        HIT_WEEK = -1,
        HIT_PREV = -10,
        HIT_NEXT = -11,
        HIT_TITLE = -12,
        HIT_TODAY = 42,
        HIT_FOOTER = 43,
    };
    struct DayCell {
        WORD day = 0;
        int kind = 0;  // -1 previous month, 0 shown month, 1 next month
    };

    SCalendarExOVS();
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;

    bool SetDate(int year, int month, int day, int kind, bool notify);
    void PrevMonth();
    void NextMonth();
    // Point in this element's coordinates.
    int HitTest(const CPoint& pt) const;
    CRect GetCellRect(int i) const;
    CRect GetDaysRect() const;
    CRect GetTodayRect() const;
    const DayCell& GetCell(int i) const { return m_cells[i]; }
    int GetSelCell() const { return m_selCell; }
    int GetShownYear() const { return m_shownYear; }
    int GetShownMonth() const { return m_shownMonth; }
    int GetHoverCode() const { return m_hover; }
    // Tests set "today" to a fixed date.
    void SetToday(const SYSTEMTIME& today) { m_today = today; }
    SStringW GetTitleText() const;
    SStringW GetTodayText() const;

protected:
    void OnPaint(QPainter& p) override;
    void DrawTitle(QPainter& p, const QRect& row);
    void DrawWeekRow(QPainter& p, const QRect& row);
    void DrawDay(QPainter& p, int i, const QRect& rc);
    void DrawToday(QPainter& p, const QRect& footer);
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void Notify(int day, int kind);

    LayoutSize m_yearHeight{30, LayoutSize::dp};
    LayoutSize m_weekHeight{20, LayoutSize::dp};
    LayoutSize m_todayHeight{20, LayoutSize::dp};
    COLORREF m_crSelText = 0xFFFFFFFF;
    COLORREF m_crOtherText = 0xFFA0A0A0;
    COLORREF m_crSelBg = 0xFFCC7A00;
    COLORREF m_crHoverText = 0xFFCC7A00;
    std::shared_ptr<ISkinObj> m_prevSkin, m_nextSkin, m_daySkin;
    SStringW m_weekNames[7];
    DayCell m_cells[42];
    int m_selCell = 0;
    int m_hover = -1;
    int m_shownYear = 0, m_shownMonth = 0;
    SYSTEMTIME m_today;
};

}  // namespace SOUI
