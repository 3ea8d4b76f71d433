// The recording-task options on a real X server: typed numbers are limited
// and written back, split and auto stop exclude each other, the log link
// shows a failure.
#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "common/AppParams.h"
#include "common/StrConv.h"
#include "core/BllMain.h"
#include "dialogs/DialogServices.h"
#include "dialogs/SDlgOptionRectask.h"
#include "platform/soui/SHeader.h"
#include "platform/soui/STabCtrl.h"
#include "uikit/ModalWndStack.h"
#include "uikit/SCtrlEditEx.h"
#include "core/tests/BllMainTestUtil.h"
#include "dialogs/tests/ModalRun.h"
#include "dialogs/tests/ScreenShot.h"
#include "uikit/tests/BasesTestUtil.h"
#include "uikit/tests/TipReader.h"

using namespace SOUI;
using ombrilo::dialogs::DialogServices;
using ombrilo::uikit::test::WaitFor;

namespace {

struct RectaskDialogTest : ::testing::Test {
    void SetUp() override {
        CBllMain::Release();
        CBllMain::SetUI(&ui);
        setting = CBllMain::Instance()->GetSetting();
    }
    void TearDown() override {
        DialogServices::Get().timerLogLastText = nullptr;
        CModalWndStack::DestroyInstance();
        CBllMain::Release();
        CBllMain::SetUI(nullptr);
    }

    // The body runs inside the modal loop; the dialog is closed with OK after it.
    int Run(int page, const std::function<void(SDlgOptionRectask&)>& body) {
        SDlgOptionRectask dlg(page);
        return ombrilo::dialogs::test::RunModal(
            dlg, 0, "the dialog", [&] { body(dlg); }, [&] { dlg.EndDialog(8); });
    }

    ombrilo::core::test::UiDouble ui;
    CFileSetting* setting = nullptr;
};

// Types text into a number field and ends the entry with Enter; the field's text afterwards.
std::wstring Type(SDlgOptionRectask& dlg, const wchar_t* name, const QString& text) {
    auto* edit = dlg.FindChildByName2<SCtrlEditEx>(name);
    if (!edit) return L"<missing>";
    edit->SetFocus();
    if (!WaitFor([&] { return edit->IsEditing(); })) return L"<no focus>";
    QWidget* editor = QApplication::focusWidget();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    if (!WaitFor([&] { return !edit->IsEditing(); })) return L"<still editing>";
    return edit->GetWindowText();
}

TEST_F(RectaskDialogTest, SplitFieldsAreLimitedAndWrittenBack) {
    setting->subsection_open = 1;
    Run(0, [&](SDlgOptionRectask& dlg) {
        EXPECT_EQ(dlg.FindChildByName2<STabCtrl>(L"tab_main")->GetCurSel(), 0);
        EXPECT_TRUE(dlg.FindChildByName(L"btn_page_subsection")->IsChecked());
        EXPECT_EQ(Type(dlg, L"edit_subsection_duration", "800"), L"720");
        EXPECT_EQ(setting->subsection_duration, 43200000);
        EXPECT_EQ(Type(dlg, L"edit_subsection_size", "0"), L"1");
        EXPECT_EQ(setting->subsection_size, 1048576);
        EXPECT_EQ(Type(dlg, L"edit_subsection_size", "250"), L"250");
        EXPECT_EQ(setting->subsection_size, 250 * 1048576LL);
        ombrilo::dialogs::test::Shot("task_options_split");
    });
}

TEST_F(RectaskDialogTest, StopTimeFieldsCombineAndStayWithinTwelveHours) {
    setting->auto_stop_enable = 1;
    setting->auto_stop_time = 5400000;  // 01:30:00
    Run(1, [&](SDlgOptionRectask& dlg) {
        EXPECT_EQ(dlg.FindChildByName2<SCtrlEditEx>(L"edit_auto_stop_minute")->GetWindowText(), L"30");
        EXPECT_EQ(Type(dlg, L"edit_auto_stop_second", "45"), L"45");
        EXPECT_EQ(setting->auto_stop_time, 5445000);
        EXPECT_EQ(Type(dlg, L"edit_auto_stop_hour", "15"), L"12");
        EXPECT_EQ(setting->auto_stop_time, 43200000);
        EXPECT_EQ(dlg.FindChildByName2<SCtrlEditEx>(L"edit_auto_stop_minute")->GetWindowText(), L"0");
        EXPECT_EQ(dlg.FindChildByName2<SCtrlEditEx>(L"edit_auto_stop_second")->GetWindowText(), L"0");

        Type(dlg, L"edit_auto_stop_hour", "0");
        Type(dlg, L"edit_auto_stop_minute", "0");
        EXPECT_EQ(Type(dlg, L"edit_auto_stop_second", "0"), L"1");
        EXPECT_EQ(setting->auto_stop_time, 1000);
        ombrilo::dialogs::test::Shot("task_options_auto_stop");
    });
}

TEST_F(RectaskDialogTest, SplitIsRefusedWhileAutoStopIsOnAndPagesSwitch) {
    setting->auto_stop_enable = 1;
    Run(0, [&](SDlgOptionRectask& dlg) {
        SWindow* split = dlg.FindChildByName(L"chk_subsection");
        ASSERT_TRUE(split);
        EXPECT_TRUE(dlg.FindChildByName(L"wnd_subsection_duration")->IsDisabled());
        kittest::Click(split);
        EXPECT_EQ(setting->subsection_open, 0);
        EXPECT_FALSE(split->IsChecked());
        ASSERT_EQ(ui.toasts.size(), 1u);
        EXPECT_NE(ui.toasts[0].find(L"cannot be used simultaneously"), std::wstring::npos);

        kittest::Click(dlg.FindChildByName(L"btn_page_autoStop"));
        EXPECT_EQ(dlg.GetPage(), 1);
        EXPECT_EQ(dlg.FindChildByName2<STabCtrl>(L"tab_main")->GetCurSel(), 1);
        EXPECT_TRUE(dlg.FindChildByName(L"btn_page_autoStop")->IsChecked());
        EXPECT_FALSE(dlg.FindChildByName(L"btn_page_subsection")->IsChecked());
        // Unticking the stop lets the split be ticked.
        kittest::Click(dlg.FindChildByName(L"chk_auto_stop"));
        EXPECT_EQ(setting->auto_stop_enable, 0);
        kittest::Click(dlg.FindChildByName(L"btn_page_subsection"));
        kittest::Click(split);
        EXPECT_EQ(setting->subsection_open, 1);
        EXPECT_FALSE(dlg.FindChildByName(L"wnd_subsection_duration")->IsDisabled());
    });
}

TEST_F(RectaskDialogTest, LogLinkIsHighlightedAfterAFailure) {
    for (bool failed : {false, true}) {
        DialogServices::Get().timerLogLastText = [failed] { return failed ? L"task failed" : L""; };
        Run(2, [&](SDlgOptionRectask& dlg) {
            SWindow* link = dlg.FindChildByName(L"link_log");
            ASSERT_TRUE(link);
            EXPECT_EQ(link->GetStyle().colorText, failed ? RGBA(0x00, 0xb7, 0xee, 0xff) : RGBA(0x33, 0x33, 0x33, 0xff))
                << failed;
            if (failed) {
                ombrilo::uikit::test::Pump(300);
                ombrilo::dialogs::test::Shot("task_options_tasks");
            }
        });
    }
}

// "Error Logs" before anything failed answers with a tip instead of nothing.
TEST_F(RectaskDialogTest, ErrorLogsWithNothingLoggedSaySo) {
    const std::string log = StrW2U8(CAppParams::Instance()->GetTimerLogPath());
    std::filesystem::remove(log);
    for (bool exists : {false, true}) {
        if (exists) std::ofstream(log, std::ios::binary) << "\xFF\xFE";  // created empty, as the scheduler does
        ombrilo::uikit::test::ShownTip tip;
        Run(2, [&](SDlgOptionRectask& dlg) {
            SWindow* link = dlg.FindChildByName(L"link_log");
            ASSERT_TRUE(link);
            ombrilo::uikit::test::ReadNextTip(&tip, 10000);
            kittest::Click(link, QPoint(5, 5));
            WaitFor([&] { return tip.seen; }, 11000);
        });
        ASSERT_TRUE(tip.seen) << exists;
        EXPECT_EQ(tip.title, L"Tips");
        EXPECT_EQ(tip.lines, std::vector<std::wstring>{L"No failed scheduled task has been logged yet."});
    }
    std::filesystem::remove(log);
}

// Every translated caption of the task list's header shows whole in its
// column as the list fits the columns to the page.
TEST_F(RectaskDialogTest, TaskListCaptionsFitTheirColumns) {
    Run(2, [&](SDlgOptionRectask& dlg) {
        auto* header = dlg.FindChildByName2<SHeaderCtrl>(L"lv_task_header");
        ASSERT_TRUE(header);
        ASSERT_EQ(header->GetItemCount(), 5);
        const QFontMetrics metrics(header->GetFont());
        for (int i = 0; i < header->GetItemCount(); ++i) {
            const QString caption = ToQString(header->GetItem(i)->text);
            EXPECT_LE(metrics.horizontalAdvance(caption), header->GetItemWidth(i)) << caption.toStdString();
        }
        EXPECT_EQ(ToQString(header->GetItem(2)->text), "Recording Mode");
    });
}

}  // namespace
