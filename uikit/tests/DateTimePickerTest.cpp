// The date-time field: typing, stepping and keys on its sections, and the
// drop-down calendar in a real X server.
#include "uikit/SCalendarExOVS.h"
#include "uikit/SDateTimePickerOVS.h"
#include "uikit/tests/UikitTestUtil.h"

#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace SOUI;

namespace {

SYSTEMTIME Make(int y, int mo, int d, int h = 8, int mi = 30, int s = 0) {
    SYSTEMTIME t;
    t.wYear = WORD(y), t.wMonth = WORD(mo), t.wDay = WORD(d), t.wHour = WORD(h), t.wMinute = WORD(mi),
    t.wSecond = WORD(s);
    return t;
}

const char* kLayout = R"(<SOUI width="400" height="120"><root>
  <dateTimePickerovs name="dtp" pos="10,10,260,40" dropWidth="310">
    <dropdownStyle colorBkgnd="#FFFFFF" offset-x="0" offset-y="2"/>
    <calstyle todayHeight="0" colorSelBg="#0078D7"/>
  </dateTimePickerovs>
  <dateTimePickerovs name="date" pos="10,60,260,90" timeEnable="false"/>
</root></SOUI>)";

struct PickerFixture : ::testing::Test {
    std::unique_ptr<SHostWnd> host;
    SDateTimePickerOVS* dtp = nullptr;
    void SetUp() override {
        host = uitest::MakeHost(kLayout);
        ASSERT_TRUE(host);
        dtp = host->FindChildByName2<SDateTimePickerOVS>(L"dtp");
        ASSERT_TRUE(dtp);
    }
};

}  // namespace

TEST_F(PickerFixture, TypingIntoASection) {
    struct Case {
        const char* what;
        SYSTEMTIME start;
        int section;
        const char* digits;
        SYSTEMTIME want;
    } cases[] = {
        {"15 restarts at 5: May", Make(2024, 1, 10), 2, "15", Make(2024, 5, 10)},
        {"20 restarts at 0: month stays 2", Make(2024, 3, 10), 2, "20", Make(2024, 2, 10)},
        {"31 March, April clamps the day", Make(2024, 3, 31), 2, "4", Make(2024, 4, 30)},
        {"32 in a 30-day month gives 3 then 2", Make(2024, 4, 15), 3, "32", Make(2024, 4, 2)},
        {"0 alone changes no day", Make(2024, 4, 15), 3, "0", Make(2024, 4, 15)},
        {"a four-digit year", Make(2024, 4, 15), 1, "2031", Make(2031, 4, 15)},
        {"a fifth digit starts again and is no year", Make(2024, 4, 15), 1, "20315", Make(2031, 4, 15)},
        {"year 0 is never taken", Make(2024, 4, 15), 1, "0000", Make(2024, 4, 15)},
        {"29 February into a common year", Make(2024, 2, 29), 1, "2023", Make(2023, 2, 28)},
        {"hour above 23 restarts", Make(2024, 4, 15, 8), 4, "25", Make(2024, 4, 15, 5)},
        {"minute above 59 restarts", Make(2024, 4, 15, 8, 30), 5, "61", Make(2024, 4, 15, 8, 1)},
        {"second", Make(2024, 4, 15, 8, 30, 0), 6, "45", Make(2024, 4, 15, 8, 30, 45)},
    };
    for (const auto& c : cases) {
        dtp->SetTime(c.start);
        dtp->SetSelSection(c.section);
        for (const char* d = c.digits; *d; ++d) dtp->TypeDigit(*d - '0');
        SYSTEMTIME t;
        dtp->GetTime(t);
        EXPECT_EQ(
            std::vector<int>({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond}),
            std::vector<int>({c.want.wYear, c.want.wMonth, c.want.wDay, c.want.wHour, c.want.wMinute, c.want.wSecond}))
            << c.what;
    }
    // What the selected section shows while typing.
    dtp->SetTime(Make(2024, 4, 15));
    dtp->SetSelSection(1);
    dtp->TypeDigit(2);
    EXPECT_EQ(dtp->FormatSection(1), SStringW(L"2"));
    dtp->TypeDigit(0);
    EXPECT_EQ(dtp->FormatSection(1), SStringW(L"20"));
    EXPECT_EQ(dtp->FormatSection(2), SStringW(L"04"));
    dtp->SetSelSection(2);
    EXPECT_EQ(dtp->FormatSection(2), SStringW(L"04"));
    dtp->TypeDigit(7);
    EXPECT_EQ(dtp->FormatSection(2), SStringW(L"7"));
}

TEST_F(PickerFixture, StepsWrapWithinEachSection) {
    struct Case {
        SYSTEMTIME start;
        int section;
        bool up;
        SYSTEMTIME want;
    } cases[] = {
        {Make(2023, 2, 28), 3, true, Make(2023, 2, 1)},
        {Make(2023, 12, 5), 2, true, Make(2023, 1, 5)},
        {Make(2023, 1, 5), 2, false, Make(2023, 12, 5)},
        {Make(2024, 3, 31), 2, false, Make(2024, 2, 29)},
        {Make(2023, 1, 5, 0), 4, false, Make(2023, 1, 5, 23)},
        {Make(2023, 1, 5, 8, 59), 5, true, Make(2023, 1, 5, 8, 0)},
        {Make(2024, 2, 29), 1, true, Make(2025, 2, 28)},
        {Make(9999, 1, 1), 1, true, Make(9999, 1, 1)},
    };
    for (const auto& c : cases) {
        dtp->SetTime(c.start);
        dtp->SetSelSection(c.section);
        dtp->StepSection(c.up);
        SYSTEMTIME t;
        dtp->GetTime(t);
        EXPECT_EQ(std::vector<int>({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute}),
                  std::vector<int>({c.want.wYear, c.want.wMonth, c.want.wDay, c.want.wHour, c.want.wMinute}));
    }
}

TEST_F(PickerFixture, KeysWheelAndText) {
    dtp->SetTime(Make(2024, 5, 17, 8, 30, 0));
    EXPECT_EQ(dtp->GetWindowText(), SStringW(L"2024-05-17 08:30:00"));
    auto* date = host->FindChildByName2<SDateTimePickerOVS>(L"date");
    ASSERT_TRUE(date);
    date->SetTime(Make(2024, 5, 17));
    EXPECT_EQ(date->GetWindowText(), SStringW(L"2024-05-17"));

    host->GetHostWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host->GetHostWidget()));
    dtp->SetFocus();
    QTest::keyClick(dtp, Qt::Key_Left);  // nothing selected: stays so
    EXPECT_EQ(dtp->GetSelSection(), 0);
    QTest::keyClick(dtp, Qt::Key_Right);
    EXPECT_EQ(dtp->GetSelSection(), 1);
    QTest::keyClick(dtp, Qt::Key_Left);  // nothing left of the year
    EXPECT_EQ(dtp->GetSelSection(), 1);
    for (int i = 0; i < 8; ++i) QTest::keyClick(dtp, Qt::Key_Right);
    EXPECT_EQ(dtp->GetSelSection(), 6);
    QTest::keyClick(dtp, Qt::Key_Up);
    QTest::keyClicks(dtp, "12");
    SYSTEMTIME t;
    dtp->GetTime(t);
    EXPECT_EQ(t.wSecond, 12);
    QPoint c(20, 15);
    QWheelEvent up(QPointF(c), QPointF(dtp->mapToGlobal(c)), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(dtp, &up);
    dtp->GetTime(t);
    EXPECT_EQ(t.wSecond, 13);

    date->SetFocus();
    for (int i = 0; i < 6; ++i) QTest::keyClick(date, Qt::Key_Right);
    EXPECT_EQ(date->GetSelSection(), 3);  // stops on the day without the time part

    // Focus loss drops the selection.
    date->KillFocus();
    EXPECT_EQ(date->GetSelSection(), 0);
}

TEST_F(PickerFixture, SectionsByPosition) {
    dtp->SetTime(Make(2024, 5, 17));
    QFontMetrics fm(dtp->GetFont());
    int d = fm.horizontalAdvance("5"), s = fm.horizontalAdvance("-");
    struct Case {
        int x;
        int section;
    } cases[] = {{0, 1},
                 {4 * d + s - 1, 1},
                 {4 * d + s, 2},
                 {6 * d + 2 * s - 1, 2},
                 {6 * d + 2 * s, 3},
                 {8 * d + 3 * s - 1, 3},
                 {8 * d + 3 * s, 4},
                 {10 * d + 4 * s, 5},
                 {12 * d + 5 * s, 6},
                 {200, 6}};
    for (const auto& c : cases) EXPECT_EQ(dtp->HitTestSection(c.x), c.section) << "x " << c.x;
    // A press on a section selects it.
    kittest::Click(dtp, QPoint(2 + 10 * d + 4 * s + 1, 15));
    EXPECT_EQ(dtp->GetSelSection(), 5);
}

TEST_F(PickerFixture, DropDownCalendarPicksADay) {
    dtp->SetTime(Make(2024, 5, 17, 8, 30, 0));
    uitest::Recorder<EventDateTimeChanged> changed(dtp);
    CRect sq;
    dtp->GetButtonRects(&sq, nullptr);
    EXPECT_EQ(sq.Height(), 28);
    EXPECT_EQ(sq.right, 249);
    kittest::Click(dtp, uitest::Center(sq));
    ASSERT_TRUE(dtp->IsDropDownOpen());
    EXPECT_EQ(dtp->GetButtonState(), 2);
    EXPECT_EQ(dtp->GetSelSection(), 0);
    SDropDownWnd* dd = dtp->GetDropDown();
    ASSERT_TRUE(kittest::WaitFor([&] { return dd->isVisible(); }));
    EXPECT_EQ(dd->size(), QSize(310, 248));
    // Below the field, moved down by offset-y.
    QPoint fieldBottom = dtp->mapToGlobal(QPoint(0, dtp->height()));
    EXPECT_EQ(dd->geometry().topLeft(), fieldBottom + QPoint(0, 2));

    SCalendarExOVS* cal = dtp->GetCalendar();
    ASSERT_TRUE(cal && cal->isVisible());
    EXPECT_EQ(cal->GetShownMonth(), 5);
    EXPECT_EQ(cal->GetCell(cal->GetSelCell()).day, 17);
    EXPECT_EQ(cal->size(), QSize(310, 248));

    // A second press on the button while it is open opens no other one.
    kittest::Click(dtp, uitest::Center(sq));
    EXPECT_EQ(dtp->GetDropDown(), dd);

    // Typing does not raise the change event; a day clicked in the calendar does and closes it.
    EXPECT_TRUE(changed.got.empty());
    int cell = cal->GetSelCell() + 8;  // the 25th
    QPoint c = uitest::Center(cal->GetCellRect(cell));
    kittest::SendMouse(cal, QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
    kittest::SendMouse(cal, QEvent::MouseButtonRelease, c, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(changed.got.size(), 1u);
    EXPECT_EQ(changed.got[0].newTime.wDay, 25);
    EXPECT_EQ(changed.got[0].newTime.wMonth, 5);
    EXPECT_EQ(changed.got[0].newTime.wHour, 8);
    EXPECT_FALSE(dtp->IsDropDownOpen());
    EXPECT_EQ(dtp->GetButtonState(), 0);
    EXPECT_EQ(cal->parentWidget(), dtp);
    EXPECT_FALSE(cal->isVisible());
    EXPECT_EQ(dtp->GetWindowText(), SStringW(L"2024-05-25 08:30:00"));
}

TEST(DateTimePicker, OpensAboveWhenTheScreenEndsBelow) {
    QScreen* scr = QGuiApplication::primaryScreen();
    ASSERT_TRUE(scr);
    int bottom = scr->geometry().bottom();
    auto host = uitest::MakeHost(R"(<SOUI width="300" height="60"><root>
      <dateTimePickerovs name="dtp" pos="10,10,260,40"/>
    </root></SOUI>)",
                                 40, bottom - 120);
    ASSERT_TRUE(host);
    auto* dtp = host->FindChildByName2<SDateTimePickerOVS>(L"dtp");
    ASSERT_TRUE(dtp);
    kittest::Pump(100);
    QPoint top = dtp->mapToGlobal(QPoint(0, 0));
    if (top.y() + dtp->height() + 176 <= bottom + 1) GTEST_SKIP() << "the window manager placed it higher";
    CRect r = dtp->CalcDropRect();
    EXPECT_EQ(r.Width(), 220);
    EXPECT_EQ(r.Height(), 176);
    EXPECT_EQ(r.bottom, top.y());
    EXPECT_EQ(r.left, top.x());
}
