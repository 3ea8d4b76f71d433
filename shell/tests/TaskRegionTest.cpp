// "Reset Area" of the scheduled-task dialog as the program wires it: the
// region overlay over the engine's monitors, and the task stored with the
// region picked there.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/CappedSemaphore.h"
#include "common/StrConv.h"
#include "dialogs/SDlgOptionCrop.h"
#include "dialogs/tests/ScreenShot.h"
#include "modes/tests/ModesTestEngine.h"
#include "platform/soui/HostWidget.h"
#include "platform/soui/SComboBox.h"
#include "platform/soui/SEdit.h"
#include "platform/soui/tests/KitTestUtil.h"
#include "scheduler/AdpaterTimerTask.h"
#include "scheduler/DlgOptionTimerTask.h"
#include "scheduler/MgrRecTimer.h"
#include "scheduler/tests/TaskDialogRun.h"
#include "scheduler/tests/TimerTestUtil.h"
#include "shell/ProgramWiring.h"
#include "uikit/ModalWndStack.h"
#include "uikit/SDateTimePickerOVS.h"
#include "uikit/tests/BasesTestUtil.h"

using namespace SOUI;
using namespace ombrilo::scheduler;
using namespace ombrilo::scheduler::test;
using ombrilo::uikit::test::WaitFor;

namespace {

// The engine, whose monitors the overlay shows.
const auto* const kEngine = ::testing::AddGlobalTestEnvironment(new ModesEngineEnv);
constexpr int kWaitMs = 20000;

std::wstring Text(SWindow* w) { return w ? std::wstring(w->GetWindowText().c_str()) : L"<none>"; }

SYSTEMTIME Tomorrow(int h, int m) {
    SYSTEMTIME now = GetNowLocalTime();
    SYSTEMTIME day = MsToLocalTime(LocalTimeToMs(At(now.wYear, now.wMonth, now.wDay, 12)) + 86'400'000LL);
    return At(day.wYear, day.wMonth, day.wDay, h, m, 0);
}

using TaskRegionTest = TaskDialogTest;

// "Reset Area" opens the region overlay from the task's region (1000 x 600
// centred on the 1280 x 720 monitor); the region typed there is the one the
// stored task crops to.
TEST_F(TaskRegionTest, ResetAreaPicksTheRegionTheTaskRecords) {
    ombrilo::shell::InstallRegionPicker();
    SDlgOptionTimerTask dlg(adapter);
    CRect startRegion;
    bool overlaySeen = false;
    std::wstring shown;
    int result = RunDialogWith(dlg, [&] {
        dlg.FindChildByName(L"edit_name_ovs")->SetWindowText(L"region");
        dlg.FindChildByName2<SDateTimePickerOVS>(L"dtp_start_ovs")->SetTime(Tomorrow(10, 0));
        dlg.FindChildByName2<SComboBox>(L"cbb_mode_ovs")->SetCurSel(1);  // Custom
        dlg.UpdateModePage();
        // The overlay runs its own loop inside the click.
        QTimer::singleShot(0, [&] {
            SDlgOptionCrop* crop = nullptr;
            WaitFor(
                [&] {
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (auto* host = dynamic_cast<HostWidget*>(w); host && w->isVisible() && host->m_host)
                            if (auto* c = dynamic_cast<SDlgOptionCrop*>(host->m_host)) crop = c;
                    return crop != nullptr;
                },
                kWaitMs);
            if (!crop) {
                ADD_FAILURE() << "Reset Area opened no region overlay";
                return;
            }
            overlaySeen = true;
            startRegion = crop->GetRegion();
            for (auto [name, text] : {std::pair{L"width", "640"}, std::pair{L"height", "480"}}) {
                SEdit* edit = crop->FindChildByName2<SEdit>(name);
                QLineEdit* line = edit ? edit->findChild<QLineEdit*>() : nullptr;
                if (!line) {
                    ADD_FAILURE() << "no side field";
                    crop->EndDialog(102);
                    return;
                }
                line->selectAll();
                QTest::keyClick(line, Qt::Key_Backspace);
                QTest::keyClicks(line, text);
            }
            kittest::Pump(300);
            ombrilo::dialogs::test::Shot("task_region_overlay");
            QTest::keyClick(crop->FindChildByName2<SEdit>(L"width")->findChild<QLineEdit*>(), Qt::Key_Return);
        });
        kittest::Click(dlg.FindChildByName(L"btn_selCrop_ovs"), QPoint(10, 10));
        WaitFor([&] { return Text(dlg.FindChildByName(L"txt_crop_area_ovs")) == L"W:640  H:480"; }, kWaitMs);
        shown = Text(dlg.FindChildByName(L"txt_crop_area_ovs"));
        kittest::Pump(300);
        ombrilo::dialogs::test::Shot("task_region_chosen");
        kittest::Click(dlg.FindChildByName(L"btn_ok_ovs"), QPoint(10, 10));
        if (!tips.empty()) dlg.OnCancel();
    });
    ombrilo::scheduler::SDlgOptionTimerTask::SetRegionPicker({});
    ASSERT_TRUE(overlaySeen);
    EXPECT_EQ(startRegion, CRect(140, 60, 1140, 660));
    EXPECT_EQ(shown, L"W:640  H:480");
    ASSERT_EQ(result, SDlgOptionTimerTask::kAdded) << (tips.empty() ? std::wstring() : tips[0].back());
    ASSERT_EQ(mgr->GetTaskCount(), 1);
    EXPECT_EQ(mgr->GetTaskAt(0).m_modeType, 2);
    // Margins inside the monitor: left 140, top 60, right 1280 - 780, bottom 720 - 540.
    std::string file = ReadFile(dir / "timer-queue-job.xml");
    EXPECT_NE(file.find("crop=\"140,60,500,180\""), std::string::npos) << file;
}

}  // namespace
