// Scheduled recordings run for real through the business object: libobs on
// a 640x360 test display, files probed with ffprobe, the failure log and the
// task file read back. The shell's windows are the core's test double.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/PathUtil.h"
#include "common/AppParams.h"
#include "common/StrConv.h"
#include "core/BllMain.h"
#include "core/FormatInfo.h"
#include "core/tests/BllMainTestUtil.h"
#include "dialogs/DialogServices.h"
#include "dialogs/SDlgOptionRectask.h"
#include "engine/CaptureEngine.h"
#include "engine/IRecOutput.h"
#include "modes/IModeBuilder.h"
#include "modes/MemoFactory.h"
#include "modes/MemoMonitor.h"
#include "modes/MemoTask.h"
#include "modes/ModeBuilderFactory.h"
#include "modes/tests/ModesTestUtil.h"
#include "common/tests/TestDir.h"
#include "platform/soui/tests/KitTestUtil.h"
#include "scheduler/BllRecTimer.h"
#include "scheduler/DlgOptionTimerTask.h"
#include "scheduler/tests/TimerTestUtil.h"
#include "resources/UiResources.h"
#include "uikit/ThemeName.h"
#include "uikit/Controls.h"
#include "uikit/ModalWndStack.h"
#include "uikit/SDateTimePickerOVS.h"
#include "uikit/SMCListViewEx.h"

using namespace ombrilo::core::test;
using namespace ombrilo::modes::test;
using namespace ombrilo::scheduler;
using ombrilo::dialogs::DialogServices;
using ombrilo::scheduler::test::DateXml;
using ombrilo::scheduler::test::ExpectOneExpiredEntry;
using ombrilo::scheduler::test::TaskFile;
using ombrilo::scheduler::test::U16;
namespace fs = std::filesystem;

namespace {

// A countdown would precede a recording started from the record button.
class CountingUi : public UiDouble {
public:
    int countdowns = 0;
    bool RunCountdown(SOUI::HWND, int) override {
        ++countdowns;
        return true;
    }
};

fs::path LogPath() { return fs::path(StrW2U8(CAppParams::Instance()->GetTimerLogPath())); }

SYSTEMTIME FromNow(int64_t ms) { return MsToLocalTime(LocalTimeToMs(GetNowLocalTime()) + ms); }

struct Env {
    CountingUi ui;
    ShellWindowDouble mainWindow;
    PowerStub power;
    CBllMain* bll = nullptr;
    fs::path data;
    SYSTEMTIME onceStart{};
};

Env& Start() {
    static Env* env = nullptr;
    if (env) return *env;
    env = new Env();
    env->data = fs::path(StrW2U8(CAppParams::Instance()->GetTimerQueuePath())).parent_path();
    fs::create_directories(env->data);
    // Before the program starts: a once task ten seconds ahead for four
    // seconds, a once task from yesterday and a daily task.
    env->onceStart = FromNow(10'000);
    std::string xml = TaskFile(DateXml("soon", env->onceStart, 4000, false) +
                               DateXml("yesterday", FromNow(-86'400'000), 60'000, false) +
                               DateXml("every day", FromNow(6 * 3'600'000), 60'000, true));
    std::ofstream(env->data / "timer-queue-job.xml", std::ios::binary) << xml;

    CBllMain::SetUI(&env->ui);
    env->mainWindow.Create(0);
    ombrilo::modes::SetMainWindow(env->mainWindow.m_hWnd);
    ombrilo::desktop::SetPowerService(&env->power);
    InstallScheduler();
    env->bll = CBllMain::Instance();
    CFileSetting& s = *env->bll->GetSetting();
    s.out_dir = ombrilo::WidePath(fs::path(std::getenv("HOME")) / "out");
    s.video_format = GetFormatInfo(L"MP4");
    s.audio_format = GetFormatInfo(L"MP3");
    s.window_enable_countdown = 1;  // the scheduled run must skip it
    s.source.microphone.enable = 0;
    s.source.system.enable = 0;
    s.source.click_sound_enable = 0;
    s.compat_enableHardcore = 0;
    env->bll->Start();
    return *env;
}

std::vector<CRecFileItem> Files() { return CBllMain::Existing()->GetFileList()->GetItems(); }

TEST(TimerRun, OnceTaskRecordsWithoutCountdownAndExpiredOneIsLogged) {
    Env& env = Start();
    CBllRecTimer* mgr = GetTimerManager();
    ASSERT_NE(mgr, nullptr);
    // Loaded: the coming task and the daily one; yesterday's is logged.
    ASSERT_EQ(mgr->GetTaskCount(), 2);
    CDataTimerRec daily = mgr->GetTaskAt(1);
    EXPECT_EQ(daily.m_name, L"every day");
    std::wstring shown = CAdpaterTimerTask::FormatWindow(daily.m_date);
    EXPECT_EQ(shown.substr(0, 9), L"Everyday ");
    EXPECT_EQ(shown.size(), 26u);

    size_t before = Files().size();
    // The task's window: 10 s from the start, 4 s long.
    ASSERT_TRUE(PumpUntil([&] { return mgr->GetRunningTask().m_status == L"Running"; }, 40'000));
    EXPECT_EQ(CBllMain::Existing()->GetModeList()->GetCurName(), L"Task Scheduler");
    ASSERT_TRUE(PumpUntil([&] { return Files().size() > before && mgr->GetTaskCount() == 1; }, 40'000));
    EXPECT_EQ(env.ui.countdowns, 0);
    std::vector<CRecFileItem> files = Files();
    bool found = false;
    for (const CRecFileItem& f : files) {
        Probe probe = FfProbe(f.path);
        if (probe.duration < 0) continue;
        found = true;
        EXPECT_GE(probe.duration, 2.5);
        EXPECT_LE(probe.duration, 6.0);
        EXPECT_EQ(probe.width, 640);
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(mgr->GetTaskAt(0).m_name, L"every day");

    ExpectOneExpiredEntry(TempDirTest::ReadFile(LogPath()), "yesterday");
    // The file already holds only the daily task.
    std::string file = TempDirTest::ReadFile(env.data / "timer-queue-job.xml");
    EXPECT_EQ(file.find("soon"), std::string::npos);
    EXPECT_NE(file.find("every day"), std::string::npos);
}

std::wstring Text(SOUI::SWindow* w) { return w ? std::wstring(w->GetWindowText().c_str()) : L"<none>"; }

std::wstring RowText(SOUI::SMCListViewEx* lv, int row, const wchar_t* name) {
    SOUI::SItemPanel* panel = lv->GetItemPanel(row);
    return Text(panel ? panel->FindChildByName(name) : nullptr);
}

void SaveShot(SOUI::SHostWnd& wnd, const char* file) {
    if (const char* dir = std::getenv("OMBRILO_SHOT_DIR"))
        wnd.GetHostWidget()->grab().save(QString::fromUtf8(dir) + "/" + file);
}

// The recording-task options' task page, given the manager as the program
// does: its list shows the stored tasks, its add button runs the task dialog
// and the new task is selected; a row's remove button takes a task out.
TEST(TimerRun, TaskPageOfTheOptionsListsAddsAndRemovesTasks) {
    Start();
    CBllRecTimer* mgr = GetTimerManager();
    ASSERT_NE(mgr, nullptr);
    auto& services = DialogServices::Get();
    services.timerTaskAdapter = &GetTimerTaskAdapter;
    services.createTimerTask = &RunTimerTaskDialog;
    services.timerLogLastText = &GetTimerLogLastText;

    SYSTEMTIME tomorrow = MsToLocalTime(LocalTimeToMs(GetNowLocalTime()) + 86'400'000);
    tomorrow.wHour = 10;
    tomorrow.wMinute = tomorrow.wSecond = tomorrow.wMilliseconds = 0;
    const int before = mgr->GetTaskCount();
    bool taskDialogSeen = false;
    SDlgOptionRectask dlg(2);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "a dialog did not end";
        CModalWndStack::Instance()->CloseAll();
    });
    watchdog.start(120'000);
    QTimer::singleShot(0, [&] {
        if (!PumpUntil([&] { return dlg.m_hWnd && dlg.GetHostWidget()->isVisible(); }, 20'000)) return;
        auto* lv = dlg.FindChildByName2<SOUI::SMCListViewEx>(L"lv_task");
        ASSERT_NE(lv, nullptr);
        ASSERT_EQ(lv->GetAdapter(), static_cast<SOUI::IMcAdapterEx*>(GetTimerTaskAdapter()));
        Pump(100);
        int daily = -1;
        for (int i = 0; i < before; ++i)
            if (RowText(lv, i, L"txt_name") == L"every day") daily = i;
        ASSERT_GE(daily, 0);
        EXPECT_EQ(RowText(lv, daily, L"txt_starttime").substr(0, 9), L"Everyday ");
        EXPECT_EQ(RowText(lv, daily, L"txt_state"), L"Pending");
        // Yesterday's task was logged in this run.
        EXPECT_EQ(dlg.FindChildByName(L"link_log")->GetStyle().colorText, SOUI::RGBA(0x00, 0xb7, 0xee, 0xff));
        SaveShot(dlg, "task-page.png");

        // The task dialog, driven as a user would: a start tomorrow at 10:00.
        QTimer::singleShot(0, [&] {
            SDlgOptionTimerTask* task = nullptr;
            PumpUntil(
                [&] {
                    task = dynamic_cast<SDlgOptionTimerTask*>(
                        SOUI::HostFromHandle(CModalWndStack::Instance()->GetTopOwner()));
                    return task && task->GetHostWidget()->isVisible();
                },
                20'000);
            if (!task) return;
            taskDialogSeen = true;
            task->FindChildByName(L"edit_name_ovs")->SetWindowText(L"from the page");
            task->FindChildByName2<SOUI::SDateTimePickerOVS>(L"dtp_start_ovs")->SetTime(tomorrow);
            Pump(100);
            SaveShot(*task, "task-dialog.png");
            // On a loaded machine the dialog can be shown before its first layout.
            SOUI::SWindow* ok = task->FindChildByName(L"btn_ok_ovs");
            ASSERT_TRUE(PumpUntil([&] { return ok->IsVisible(TRUE) && ok->GetWindowRect().Width() > 10; }, 20'000))
                << "OK button width " << ok->GetWindowRect().Width();
            kittest::Click(ok, QPoint(10, 10));
        });
        kittest::Click(dlg.FindChildByName(L"btn_create_timer"), QPoint(10, 10));
        // Back from the task dialog: the new task is the last row, selected.
        ASSERT_TRUE(PumpUntil([&] { return mgr->GetTaskCount() == before + 1; }, 20'000));
        Pump(100);
        int last = before;
        EXPECT_EQ(lv->GetSel(), last);
        EXPECT_EQ(RowText(lv, last, L"txt_name"), L"from the page");
        EXPECT_EQ(RowText(lv, last, L"txt_mode"), L"Full Screen");
        SaveShot(dlg, "task-page-added.png");

        kittest::Click(lv->GetItemPanel(last)->FindChildByName(L"btn_remove"), QPoint(5, 5));
        EXPECT_TRUE(PumpUntil([&] { return mgr->GetTaskCount() == before; }));
        kittest::Click(dlg.FindChildByName(L"btn_ok"), QPoint(10, 10));
    });
    EXPECT_EQ(dlg.DoModal(0), 8);
    EXPECT_TRUE(taskDialogSeen);
    EXPECT_EQ(mgr->GetTaskCount(), before);
    std::string file = TempDirTest::ReadFile(Start().data / "timer-queue-job.xml");
    EXPECT_EQ(file.find("from the page"), std::string::npos);
    services = DialogServices{};
}

TEST(TimerRun, TaskDuringAManualRecordingIsLoggedAndTheRecordingGoesOn) {
    Env& env = Start();
    CBllRecTimer* mgr = GetTimerManager();
    CBllMain* bll = CBllMain::Existing();
    bll->GetSetting()->window_enable_countdown = 0;
    bll->GetRecordCtrl()->SwitchMode(L"Full Screen");
    ASSERT_EQ(bll->ToggleRecord(), 1);
    IRecOutput* out = bll->GetRecordCtrl()->GetOutput();
    ASSERT_TRUE(PumpUntil([&] { return out->Has(kRecActive); }, 20'000));

    CDataTimerRec rec;
    rec.m_name = L"busy";
    rec.m_modeType = 6;
    CTimerDate date;
    date.m_start = FromNow(2000);
    date.m_duration = 2000;
    CDataTimerRec copy = rec;
    ASSERT_EQ(mgr->AddTask(date, copy, mgr->GetTimerRecall()), 1);
    ASSERT_TRUE(PumpUntil([&] { return mgr->GetTaskCount() == 1; }, 20'000));  // finished as if it had run
    std::string log = TempDirTest::ReadFile(LogPath());
    EXPECT_NE(log.find(U16("Task Name: \"busy\"")), std::string::npos);
    EXPECT_NE(log.find(U16("\"A task is currently in progress. Failed to launch the task now!\"")), std::string::npos);
    Pump(500);
    EXPECT_TRUE(out->Has(kRecActive));
    EXPECT_EQ(bll->GetModeList()->GetCurName(), L"Full Screen");
    int resets = env.ui.resets;
    bll->GetRecordCtrl()->SetRecord(0, 0);
    EXPECT_TRUE(PumpUntil([&] { return env.ui.resets > resets && bll->IsIdle(); }, 20'000));
}

TEST(TimerRun, ShutDownEndsQuicklyWithARunningTaskAndWithOneThatCouldNotStart) {
    Env& env = Start();
    CBllRecTimer* mgr = GetTimerManager();
    CDataTimerRec failing;
    failing.m_name = L"no builder";
    failing.m_modeType = 42;  // a mode without a builder (a hand-edited file): it cannot start
    CTimerDate early;
    early.m_start = FromNow(1500);
    early.m_duration = 1500;
    ASSERT_EQ(mgr->AddTask(early, failing, mgr->GetTimerRecall()), 1);
    ASSERT_TRUE(PumpUntil([&] { return mgr->GetTask(early).m_name.empty(); }, 20'000));
    // Its run did not stay waiting for a recording that never began.
    EXPECT_TRUE(PumpUntil(
        [&] {
            std::list<TimerTaskPtr> running;
            return !mgr->GetSchedule().GetRunning(running);
        },
        20'000));

    CDataTimerRec rec;
    rec.m_name = L"long";
    rec.m_modeType = 0;
    rec.m_builder = CModeBuilderFactory::Instance()->Create(0);
    auto* memo = static_cast<CMemoTask*>(CMemoFactory::Instance()->Create(kMemoTask, nullptr, nullptr));
    auto* monitor = static_cast<CMemoMonitor*>(CMemoFactory::Instance()->Create(kMemoMonitor, nullptr, nullptr));
    monitor->m_index = 0;
    memo->AddRecord(monitor);
    rec.m_builder->SetMemo(memo);
    CTimerDate date;
    date.m_start = FromNow(1500);
    date.m_duration = 600'000;
    ASSERT_EQ(mgr->AddTask(date, rec, mgr->GetTimerRecall()), 1);
    ASSERT_TRUE(PumpUntil([&] { return mgr->GetRunningTask().m_status == L"Running"; }, 30'000));
    IRecOutput* out = CBllMain::Existing()->GetRecordCtrl()->GetOutput();
    ASSERT_TRUE(out && out->Has(kRecActive));

    QElapsedTimer t;
    t.start();
    ShutdownScheduler();
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(GetTimerManager(), nullptr);
    // The recording was stopped; the once task that did run stays in the
    // file, the one that could not start is gone and was logged.
    EXPECT_TRUE(PumpUntil([&] { return !out->Has(kRecActive); }, 20'000));
    std::string file = TempDirTest::ReadFile(env.data / "timer-queue-job.xml");
    EXPECT_NE(file.find("every day"), std::string::npos);
    EXPECT_EQ(file.find("no builder"), std::string::npos);
    const std::string log = TempDirTest::ReadFile(LogPath());
    const size_t entry = log.find(U16("Task Name: \"no builder\""));
    ASSERT_NE(entry, std::string::npos);
    // Its reason is written, not left empty.
    EXPECT_NE(
        log.find(U16("Failure Reason:\"The recording could not be started, so the task failed to launch.\""), entry),
        std::string::npos);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("OMBRILO_CAMERA_BACKEND", "testpattern", 1);
    SOUI::SApplication app(argc, argv, L"ClsOmbrilo");
    ombrilo::uikit::RegisterControls(app);
    ombrilo::resources::SetupUiResources(app);
    auto globals = ombrilo::resources::LoadGlobalUiDefinitions(ombrilo::resources::kProgramResIndex,
                                                               ombrilo::uikit::GetThemeName());
    ombrilo::resources::InstallLanguage(L"lang", L"en", L"en", L"LANGGLOBAL");
    SetEngineProgramDir(OMBRILO_BIN_DIR);
    CCaptureEngine* engine = CCaptureEngine::Instance();
    engine->GetVideoConfig()->baseWidth = 640;
    engine->GetVideoConfig()->baseHeight = 360;
    engine->Init(0, true, true);
    SOUI::SHostWnd taskWindow;
    taskWindow.Create(0);
    CMainThreadDispatcher::Instance().SetWindow(taskWindow.m_hWnd);
    CMainThreadDispatcher::Instance().FlushPending();
    int rc = RUN_ALL_TESTS();
    ShutdownScheduler();
    if (CBllMain::Existing()) CBllMain::Release();
    CBllMain::SetUI(nullptr);
    CMainThreadDispatcher::Instance().SetWindow(0);
    taskWindow.DestroyWindow();
    engine->Shutdown();
    return rc;
}
