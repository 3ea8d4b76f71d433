// The task dialog and the task list on the program's own resources, driven
// as a user would on the test session's X server.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "common/CappedSemaphore.h"
#include "common/tests/TestDir.h"
#include "platform/soui/soui.h"
#include "platform/soui/tests/KitTestUtil.h"
#include "scheduler/AdpaterTimerTask.h"
#include "scheduler/DlgOptionTimerTask.h"
#include "scheduler/MgrRecTimer.h"
#include "scheduler/tests/TaskDialogRun.h"
#include "scheduler/tests/TimerTestUtil.h"
#include "uikit/ModalWndStack.h"
#include "uikit/SComboBoxEx.h"
#include "uikit/SDateTimePickerOVS.h"
#include "uikit/SMCListViewEx.h"

using namespace SOUI;
using namespace ombrilo::scheduler;
using namespace ombrilo::scheduler::test;

namespace {

constexpr int kWaitMs = 20000;

// The dialog with its controls open to the test.
class DlgProbe : public SDlgOptionTimerTask {
public:
    using SDlgOptionTimerTask::SDlgOptionTimerTask;
    SWindow* Name() { return m_editName; }
    SWindow* Hour() { return m_editHour; }
    SWindow* Minute() { return m_editMinute; }
    SWindow* Second() { return m_editSecond; }
    SWindow* Everyday() { return m_radioEveryday; }
    SWindow* Timing() { return m_radioTiming; }
    SDateTimePickerOVS* Start() { return m_dtpStart; }
    SComboBox* Mode() { return m_cbbMode; }
    SComboBox* Voice() { return m_cbbVoice; }
    STabCtrl* Tab() { return m_tabOpt; }
    void SetDuration(int h, int m, int s) { WriteDuration(h * 3600 + m * 60 + s); }
};

std::wstring Text(SWindow* w) { return w ? std::wstring(w->GetWindowText().c_str()) : L"<none>"; }

using TaskUiTest = TaskDialogTest;

TEST_F(TaskUiTest, DefaultsAndDurationFields) {
    DlgProbe dlg(adapter);
    SYSTEMTIME before = GetNowLocalTime();
    std::wstring name;
    SYSTEMTIME start{};
    std::vector<std::pair<std::wstring, intptr_t>> modes, voices;
    std::wstring afterUp, afterUp2, afterDown, minute61, minute60;
    int tabAtStart = -1, tabForAudio = -1, tabForRegion = -1;
    std::wstring region;
    int result = RunDialogWith(dlg, [&] {
        name = Text(dlg.Name());
        dlg.Start()->GetTime(start);
        for (int i = 0; i < dlg.Mode()->GetCount(); ++i)
            modes.push_back({dlg.Mode()->GetLBText(i).c_str(), dlg.Mode()->GetItemData(i)});
        for (int i = 0; i < dlg.Voice()->GetCount(); ++i)
            voices.push_back({dlg.Voice()->GetLBText(i).c_str(), dlg.Voice()->GetItemData(i)});
        EXPECT_EQ(Text(dlg.Hour()) + L":" + Text(dlg.Minute()) + L":" + Text(dlg.Second()), L"00:10:00");
        EXPECT_EQ(dlg.GetDuration(), 600'000);
        EXPECT_TRUE(dlg.Timing()->IsChecked());
        tabAtStart = dlg.Tab()->GetCurSel();
        dlg.Mode()->SetCurSel(2);
        dlg.UpdateModePage();
        tabForAudio = dlg.Tab()->GetCurSel();
        dlg.Mode()->SetCurSel(1);
        dlg.UpdateModePage();
        tabForRegion = dlg.Tab()->GetCurSel();
        region = Text(dlg.FindChildByName(L"txt_crop_area_ovs"));

        dlg.SetDuration(23, 59, 59);
        dlg.OnDurationStep(1);
        afterUp = Text(dlg.Hour()) + L":" + Text(dlg.Minute()) + L":" + Text(dlg.Second());
        dlg.OnDurationStep(1);
        afterUp2 = Text(dlg.Hour()) + L":" + Text(dlg.Minute()) + L":" + Text(dlg.Second());
        dlg.SetDuration(0, 0, 0);
        dlg.OnDurationStep(-1);
        afterDown = Text(dlg.Hour()) + L":" + Text(dlg.Minute()) + L":" + Text(dlg.Second());
        // Typed values go through the change notification.
        dlg.Minute()->SetWindowText(L"61");
        minute61 = Text(dlg.Minute());
        dlg.Minute()->SetWindowText(L"60");
        minute60 = Text(dlg.Minute());
        if (const char* shot = std::getenv("OMBRILO_SHOT_DIR")) {
            dlg.Mode()->SetCurSel(0);
            dlg.UpdateModePage();
            dlg.SetDuration(0, 10, 0);
            kittest::Pump(300);
            dlg.GetHostWidget()->grab().save(QString::fromUtf8(shot) + "/task-dialog.png");
        }
        kittest::Click(dlg.FindChildByName(L"btn_no_ovs"), QPoint(10, 10));
    });
    EXPECT_EQ(result, SDlgOptionTimerTask::kCancelled);
    EXPECT_EQ(name.substr(0, 5), L"Task-");
    EXPECT_EQ(name.size(), 20u);
    int64_t ahead = LocalTimeToMs(start) - LocalTimeToMs(before);
    EXPECT_GE(ahead, 3'590'000);
    EXPECT_LE(ahead, 3'660'000);
    ASSERT_EQ(modes.size(), 3u);
    EXPECT_EQ(modes[0], (std::pair<std::wstring, intptr_t>{L"Full Screen", 0}));
    EXPECT_EQ(modes[1].second, 2);
    EXPECT_EQ(modes[2].second, 6);
    ASSERT_EQ(voices.size(), 4u);
    EXPECT_EQ(voices[0], (std::pair<std::wstring, intptr_t>{L"Mic and Sys Sound", 3}));
    EXPECT_EQ(voices[3], (std::pair<std::wstring, intptr_t>{L"No Sound", 0}));
    EXPECT_EQ(tabAtStart, 0);
    EXPECT_EQ(tabForAudio, 2);
    EXPECT_EQ(tabForRegion, 1);
    EXPECT_EQ(region, L"W:1000  H:600");
    EXPECT_EQ(afterUp, L"24:00:00");
    EXPECT_EQ(afterUp2, L"24:00:00");
    EXPECT_EQ(afterDown, L"00:00:00");
    EXPECT_EQ(minute61, L"01");
    EXPECT_EQ(minute60, L"60");
}

// Tomorrow (or later) at a time of day, local.
SYSTEMTIME Tomorrow(int h, int m, int s = 0, int days = 1) {
    SYSTEMTIME now = GetNowLocalTime();
    SYSTEMTIME day = MsToLocalTime(LocalTimeToMs(At(now.wYear, now.wMonth, now.wDay, 12)) + days * 86'400'000LL);
    return At(day.wYear, day.wMonth, day.wDay, h, m, s);
}

TEST_F(TaskUiTest, CreateValidatesAddsOrSaysWhy) {
    struct Case {
        const char* what;
        std::wstring name;
        SYSTEMTIME start;
        int h, m, s;
        bool daily;
        int result;
        std::wstring lastLine;
    } cases[] = {
        {"empty name", L"", Tomorrow(10, 0), 0, 10, 0, false, 0, L"任务名字不能为空。"},
        {"zero duration", L"a", Tomorrow(10, 0), 0, 0, 0, false, 0, L"录制时长不能为0！"},
        {"start passed", L"a", At(2020, 1, 1, 10, 0), 0, 10, 0, false, 0, L"定时任务的开始时间必须大于当前系统时间。"},
        {"past midnight", L"a", Tomorrow(23, 30), 0, 30, 0, false, 0, L"定时任务的任务时长不得超过当天日期。"},
        {"up to 23:59:59", L"late", Tomorrow(23, 30), 0, 29, 59, false, SDlgOptionTimerTask::kAdded, L""},
        {"daily over midnight", L"night", Tomorrow(23, 30, 0, 3), 2, 0, 0, true, SDlgOptionTimerTask::kAdded, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tips.clear();
        DlgProbe dlg(adapter);
        int result = RunDialogWith(dlg, [&] {
            dlg.Name()->SetWindowText(c.name);
            dlg.Start()->SetTime(c.start);
            dlg.SetDuration(c.h, c.m, c.s);
            if (c.daily) kittest::Click(dlg.Everyday(), QPoint(5, 5));
            dlg.Mode()->SetCurSel(2);  // audio: nothing to pick
            kittest::Click(dlg.FindChildByName(L"btn_ok_ovs"), QPoint(10, 10));
            // A refused task leaves the dialog open with a tip.
            if (!tips.empty()) dlg.OnCancel();
        });
        if (c.result == SDlgOptionTimerTask::kAdded) {
            EXPECT_EQ(result, c.result);
            EXPECT_TRUE(tips.empty());
        } else {
            EXPECT_EQ(result, SDlgOptionTimerTask::kCancelled);  // stayed open until cancelled
            ASSERT_EQ(tips.size(), 1u);
            EXPECT_EQ(tips[0].back(), c.lastLine);
        }
    }
    ASSERT_EQ(mgr->GetTaskCount(), 2);
    CDataTimerRec late = mgr->GetTaskAt(0);
    EXPECT_EQ(late.m_name, L"late");
    EXPECT_EQ(late.m_date.m_duration, (29 * 60 + 59) * 1000);
    EXPECT_EQ(late.m_modeType, 6);
    EXPECT_EQ(late.m_modeName, L"Audio");
    EXPECT_EQ(mgr->GetTaskAt(1).m_date.m_repeatKind, CTimerDate::kDaily);
    // Each add reached the file at once.
    std::string file = ReadFile(P("timer-queue-job.xml"));
    EXPECT_NE(file.find("name=\"late\""), std::string::npos);
    EXPECT_NE(file.find("name=\"night\""), std::string::npos);
}

TEST_F(TaskUiTest, ConflictsAreListedByNameStartAndTime) {
    CTimerDate stored = Window(Tomorrow(10, 0), kHour);
    CDataTimerRec rec;
    rec.m_name = L"Morning";
    rec.m_modeType = 6;
    ASSERT_EQ(mgr->AddTask(stored, rec, nullptr), 1);
    struct Case {
        const char* what;
        std::wstring name;
        SYSTEMTIME start;
        std::vector<std::wstring> lines;
    } cases[] = {
        {"same name, apart", L"Morning", Tomorrow(14, 0), {L"Task name conflicts with 【Morning】."}},
        {"same start",
         L"Other",
         Tomorrow(10, 0),
         {L"Start time conflicts with[Morning].", L"Recording time conflicts with[Morning]."}},
        {"overlap", L"Other", Tomorrow(10, 30), {L"Recording time conflicts with[Morning]."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tips.clear();
        DlgProbe dlg(adapter);
        int result = RunDialogWith(dlg, [&] {
            dlg.Name()->SetWindowText(c.name);
            dlg.Start()->SetTime(c.start);
            dlg.Mode()->SetCurSel(2);
            kittest::Click(dlg.FindChildByName(L"btn_ok_ovs"), QPoint(10, 10));
            if (!tips.empty()) dlg.OnCancel();
        });
        EXPECT_EQ(result, SDlgOptionTimerTask::kCancelled);
        ASSERT_EQ(tips.size(), 1u);
        EXPECT_EQ(tips[0], c.lines);
    }
    EXPECT_EQ(mgr->GetTaskCount(), 1);
}

// The list of lv_task as the recording-task options lay it out.
const char* kList = R"(<SOUI name="lv_host" width="560" height="260"><root colorBkgnd="#ffffff">
  <mclistviewex name="lv_task" pos="0,0,-0,-0" headerHeight="36" dividerSize="0" hscrollshow="0">
    <header2 name="hdr" matchParent="1" colorText="#666666">
      <items><item width="160">视频名</item><item width="182">录制时间 </item><item width="85">录制模式</item>
             <item width="54">状态</item><item width="44">操作</item></items>
    </header2>
    <template itemHeight="40">
      <window name="col1"><text name="txt_name" pos="8,0,-0,-0" colorText="#333333" dotted="1"/></window>
      <window name="col2"><text name="txt_starttime" pos="0,0,-0,-0" colorText="#666666" dotted="1"/></window>
      <window name="col3"><text name="txt_mode" pos="0,0,-0,-0" colorText="#666666" dotted="1"/></window>
      <window name="col4"><text name="txt_state" pos="0,0,-0,-0" colorText="#666666"/></window>
      <window name="col5"><button name="btn_remove" pos="|-10,|-10,@20,@20" text="×"/></window>
    </template>
  </mclistviewex>
</root></SOUI>)";

TEST_F(TaskUiTest, ListRowsShowTheTasksAndRemoveRefusesTheRunningOne) {
    // A manager with its own clock, so that one task is running.
    std::atomic<int64_t> now{LocalTimeToMs(At(2025, 3, 1, 8, 30))};
    auto clocked =
        std::make_unique<FakeRunMgr>([&] { return MsToLocalTime(now.load()); }, 3'600'000, W("timer-log.txt"));
    clocked->LoadTasks(W("list.xml"), nullptr);
    struct Add {
        const wchar_t* name;
        CTimerDate date;
    } adds[] = {
        {L"daily", Window(At(2025, 3, 1, 8, 0), kHour, CTimerDate::kDaily)},
        {L"evening", Window(At(2025, 3, 1, 23, 0), 30 * kMin)},
        {L"later", Window(At(2025, 3, 5, 6, 0), 45 * kMin)},
    };
    for (auto& a : adds) {
        CDataTimerRec r;
        r.m_name = a.name;
        r.m_modeName = L"Audio";
        r.m_modeType = 6;
        CTimerDate d = a.date;
        ASSERT_EQ(clocked->AddTask(d, r, nullptr), 1) << a.name;
    }
    // The daily one began today before the clock: it moved to tomorrow 08:00.
    // Bring the clock into the evening window to have it run.
    now = LocalTimeToMs(At(2025, 3, 1, 23, 5));
    clocked->GetSchedule().Tick();
    ASSERT_TRUE(kittest::WaitFor([&] { return clocked->GetRunningTask().m_date.IsSet(); }, kWaitMs));
    clocked->SetTaskStatus(clocked->GetRunningTask().m_date, L"Running");
    adapter->SetManager(clocked.get());

    std::vector<SWindow*> refusedFrom;
    CAdpaterTimerTask::SetRefuseTip([&](SWindow* list) { refusedFrom.push_back(list); });
    {
        SHostWnd host;
        pugi::xml_document doc;
        doc.load_string(kList);
        pugi::xml_node root = doc.child("SOUI");
        ASSERT_TRUE(host.CreateEx(0, WS_VISIBLE, 0, 40, 40, 0, 0, &root));
        ASSERT_TRUE(
            kittest::WaitFor([&] { return host.GetHostWidget() && host.GetHostWidget()->isVisible(); }, kWaitMs));
        auto* lv = host.FindChildByName2<SMCListViewEx>(L"lv_task");
        ASSERT_NE(lv, nullptr);
        lv->SetAdapter(adapter);
        kittest::Pump(100);
        auto rowText = [&](int i, const wchar_t* name) {
            SItemPanel* row = lv->GetItemPanel(i);
            SWindow* w = row ? row->FindChildByName(name) : nullptr;
            return Text(w);
        };
        ASSERT_EQ(adapter->getCount(), 3);
        EXPECT_EQ(rowText(0, L"txt_name"), L"evening");
        EXPECT_EQ(rowText(0, L"txt_starttime"), L"2025-03-01 23:00:00-23:30:00");
        EXPECT_EQ(rowText(0, L"txt_state"), L"Running");
        EXPECT_EQ(rowText(1, L"txt_name"), L"daily");
        EXPECT_EQ(rowText(1, L"txt_starttime"), L"Everyday 08:00:00-09:00:00");
        EXPECT_EQ(rowText(1, L"txt_mode"), L"Audio");
        EXPECT_EQ(rowText(2, L"txt_state"), L"Pending");
        // Rows alternate: first, third on the second class.
        COLORREF c0 = lv->GetItemPanel(0)->GetStyle().colorBkgnd;
        COLORREF c1 = lv->GetItemPanel(1)->GetStyle().colorBkgnd;
        COLORREF c2 = lv->GetItemPanel(2)->GetStyle().colorBkgnd;
        EXPECT_NE(c0, c1);
        EXPECT_EQ(c0, c2);
        if (const char* shot = std::getenv("OMBRILO_SHOT_DIR"))
            host.GetHostWidget()->grab().save(QString::fromUtf8(shot) + "/task-list.png");

        // The running row stays, with the refusal tip.
        kittest::Click(lv->GetItemPanel(0)->FindChildByName(L"btn_remove"), QPoint(5, 5));
        kittest::Pump(50);
        EXPECT_EQ(refusedFrom.size(), 1u);
        EXPECT_EQ(adapter->getCount(), 3);
        // Any other row goes at once, and leaves the file.
        kittest::Click(lv->GetItemPanel(2)->FindChildByName(L"btn_remove"), QPoint(5, 5));
        ASSERT_TRUE(kittest::WaitFor([&] { return adapter->getCount() == 2; }, kWaitMs));
        EXPECT_EQ(refusedFrom.size(), 1u);
        EXPECT_EQ(ReadFile(P("list.xml")).find("later"), std::string::npos);
        kittest::Pump(50);
        lv->SetAdapter(nullptr);
    }
    CAdpaterTimerTask::SetRefuseTip({});
    adapter->SetManager(mgr.get());
}

}  // namespace
