// The month calendar: its grid, month navigation, hit codes and events.
#include "uikit/SCalendarExOVS.h"
#include "uikit/tests/UikitTestUtil.h"

#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace SOUI;

namespace {

struct CalFixture : ::testing::Test {
    std::unique_ptr<SHostWnd> host;
    SCalendarExOVS* cal = nullptr;
    void SetUp() override {
        host = uitest::MakeHost(R"(<SOUI width="300" height="280"><root>
          <calendarexovs name="cal" pos="0,0,280,260"/>
        </root></SOUI>)");
        ASSERT_TRUE(host);
        cal = host->FindChildByName2<SCalendarExOVS>(L"cal");
        ASSERT_TRUE(cal);
        SYSTEMTIME today;
        today.wYear = 2023, today.wMonth = 12, today.wDay = 20;
        cal->SetToday(today);
    }
    void Press(int code) {
        QPoint c = uitest::Center(cal->GetCellRect(code));
        kittest::SendMouse(cal, QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
        kittest::SendMouse(cal, QEvent::MouseButtonRelease, c, Qt::LeftButton, Qt::NoButton);
    }
};

}  // namespace

TEST_F(CalFixture, February2015FillsFourRowsThenMarch) {
    ASSERT_TRUE(cal->SetDate(2015, 2, 10, -1, false));
    for (int i = 0; i < 28; ++i) {
        EXPECT_EQ(cal->GetCell(i).day, i + 1);
        EXPECT_EQ(cal->GetCell(i).kind, 0);
    }
    for (int i = 28; i < 42; ++i) {
        EXPECT_EQ(cal->GetCell(i).day, i - 27);
        EXPECT_EQ(cal->GetCell(i).kind, 1);
    }
    EXPECT_EQ(cal->GetSelCell(), 9);
    EXPECT_EQ(cal->GetTitleText(), SStringW(L"February 2015"));

    // A month that starts on a Wednesday: the last days of the previous month first.
    ASSERT_TRUE(cal->SetDate(2024, 5, 17, -1, false));
    EXPECT_EQ(cal->GetCell(0).day, 28);
    EXPECT_EQ(cal->GetCell(0).kind, -1);
    EXPECT_EQ(cal->GetCell(2).day, 30);
    EXPECT_EQ(cal->GetCell(3).day, 1);
    EXPECT_EQ(cal->GetCell(3).kind, 0);
    EXPECT_EQ(cal->GetSelCell(), 3 + 16);

    // A day the month lacks is refused and changes nothing.
    EXPECT_FALSE(cal->SetDate(2023, 2, 29, -1, false));
    EXPECT_FALSE(cal->SetDate(2023, 13, 1, -1, false));
    EXPECT_EQ(cal->GetShownMonth(), 5);
}

TEST_F(CalFixture, PreviousFromJanuaryAndNextFromDecember) {
    uitest::Recorder<EventCalendarExChanged> ev(cal);
    ASSERT_TRUE(cal->SetDate(2024, 1, 15, -1, false));
    EXPECT_TRUE(ev.got.empty());
    CRect d = cal->GetDaysRect();
    QPoint prev(d.left + 5, 10), next(d.right - 5, 10);
    EXPECT_EQ(cal->HitTest(CPoint(prev.x(), prev.y())), SCalendarExOVS::HIT_PREV);
    EXPECT_EQ(cal->HitTest(CPoint(next.x(), next.y())), SCalendarExOVS::HIT_NEXT);
    EXPECT_EQ(cal->HitTest(CPoint(140, 10)), SCalendarExOVS::HIT_TITLE);
    EXPECT_EQ(cal->HitTest(CPoint(140, d.top - 5)), SCalendarExOVS::HIT_WEEK);

    kittest::Click(cal, prev);
    ASSERT_EQ(ev.got.size(), 1u);
    EXPECT_EQ(ev.got[0].nBtnType, SCalendarExOVS::HIT_PREV);
    EXPECT_EQ(ev.got[0].iNewYear, 2023);
    EXPECT_EQ(ev.got[0].iNewMonth, 12);
    EXPECT_EQ(ev.got[0].iNewDay, 1);
    EXPECT_EQ(cal->GetCell(cal->GetSelCell()).day, 1);
    EXPECT_EQ(cal->GetCell(cal->GetSelCell()).kind, 0);

    kittest::Click(cal, next);
    ASSERT_EQ(ev.got.size(), 2u);
    EXPECT_EQ(ev.got[1].nBtnType, SCalendarExOVS::HIT_NEXT);
    EXPECT_EQ(ev.got[1].iNewYear, 2024);
    EXPECT_EQ(ev.got[1].iNewMonth, 1);

    // The wheel turned down shows the next month, up the previous one.
    QPoint c = uitest::Center(cal->GetCellRect(10));
    QWheelEvent down(QPointF(c), QPointF(cal->mapToGlobal(c)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(cal, &down);
    EXPECT_EQ(cal->GetShownMonth(), 2);
    EXPECT_EQ(ev.got.back().nBtnType, SCalendarExOVS::HIT_NEXT);
}

TEST_F(CalFixture, NeighbourDaysMoveTheMonthAndOnlyCellsGiveTheClickCommand) {
    ASSERT_TRUE(cal->SetDate(2023, 12, 5, -1, false));  // starts on a Friday
    EXPECT_EQ(cal->GetCell(36).day, 1);
    EXPECT_EQ(cal->GetCell(36).kind, 1);
    uitest::Recorder<EventCalendarExChanged> ev(cal);
    uitest::Recorder<EventCmd> cmd(cal);

    Press(36);
    ASSERT_EQ(ev.got.size(), 1u);
    EXPECT_EQ(ev.got[0].iNewDay, 1);
    EXPECT_EQ(ev.got[0].iNewMonth, 1);
    EXPECT_EQ(ev.got[0].iNewYear, 2024);
    EXPECT_EQ(ev.got[0].nBtnType, 36);
    EXPECT_EQ(cal->GetSelCell(), 36);
    EXPECT_EQ(cmd.got.size(), 1u);

    // The selected cell again: no event, but still a click command.
    Press(36);
    EXPECT_EQ(ev.got.size(), 1u);
    EXPECT_EQ(cmd.got.size(), 2u);

    // A previous-month day goes back a month (January back to December 2023).
    Press(0);
    ASSERT_EQ(ev.got.size(), 2u);
    EXPECT_EQ(ev.got[1].iNewDay, 26);
    EXPECT_EQ(ev.got[1].iNewMonth, 12);
    EXPECT_EQ(ev.got[1].iNewYear, 2023);

    // The title and the week row raise no click command.
    kittest::Click(cal, QPoint(140, 10));
    CRect d = cal->GetDaysRect();
    kittest::Click(cal, QPoint(140, d.top - 5));
    EXPECT_EQ(cmd.got.size(), 3u);

    // The footer's link goes to today.
    QPoint t = uitest::Center(cal->GetTodayRect());
    EXPECT_EQ(cal->HitTest(CPoint(t.x(), t.y())), SCalendarExOVS::HIT_TODAY);
    kittest::Click(cal, t);
    ASSERT_EQ(ev.got.size(), 3u);
    EXPECT_EQ(ev.got[2].nBtnType, SCalendarExOVS::HIT_TODAY);
    EXPECT_EQ(ev.got[2].iNewDay, 20);
    EXPECT_EQ(cal->GetShownMonth(), 12);
    EXPECT_EQ(cmd.got.size(), 3u);
}

TEST(Calendar, WithoutFooterAPressBelowTheCellsDoesNothing) {
    auto host = uitest::MakeHost(R"(<SOUI width="300" height="280"><root>
      <calendarexovs name="cal" pos="0,0,280,200" todayHeight="0" yearHeight="24dp"/>
    </root></SOUI>)");
    ASSERT_TRUE(host);
    auto* cal = host->FindChildByName2<SCalendarExOVS>(L"cal");
    ASSERT_TRUE(cal);
    ASSERT_TRUE(cal->SetDate(2024, 3, 3, -1, false));
    EXPECT_EQ(cal->GetDaysRect().bottom, 200);
    EXPECT_EQ(cal->GetDaysRect().top, 24 + 20);
    EXPECT_EQ(cal->GetTodayRect().Height(), 0);
    EXPECT_EQ(cal->HitTest(CPoint(140, 199)), 35 + 3);
    EXPECT_EQ(cal->HitTest(CPoint(140, 200)), SCalendarExOVS::HIT_FOOTER);
    uitest::Recorder<EventCalendarExChanged> ev(cal);
    kittest::Click(cal, QPoint(140, 200));
    EXPECT_TRUE(ev.got.empty());
    EXPECT_EQ(cal->GetShownMonth(), 3);
    // An empty colour is refused.
    EXPECT_NE(cal->SetAttribute(L"colorSelBg", L""), S_OK);
}
