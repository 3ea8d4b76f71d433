// The recording road driven through the business object, recorded for real:
// libobs on a 640x360 test display, the files probed with ffprobe, the
// recorded-file list and its file checked. The shell's windows are a double.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "common/PathUtil.h"
#include "core/BllMain.h"
#include "common/DataFolder.h"
#include "core/FormatInfo.h"
#include "core/TextTr.h"
#include "core/tests/BllMainTestUtil.h"
#include "engine/IRecOutput.h"
#include "engine/IRecSrc.h"
#include "engine/IRecSrcDevices.h"
#include "engine/IRecTask.h"
#include "common/WindowHelpers.h"
#include "modes/IModeBuilder.h"
#include "modes/ModeBuilderCrop.h"
#include "modes/tests/ModesTestUtil.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace ombrilo::core::test;
using namespace ombrilo::modes::test;
namespace fs = std::filesystem;

namespace {

TEST_F(BllRecord, StartBuildsEveryModeAndTheShellWindows) {
    CModeList* modes = bll->GetModeList();
    for (const char* name :
         {"Full Screen", "Webcam", "Split-screen Recording", "Audio", "Container for the webcam window"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(modes->Get(StrU82W(name)), nullptr);
    }
    EXPECT_EQ(modes->GetCurName(), L"Full Screen");
    EXPECT_NE(ctrl->GetOutput(), nullptr);
    EXPECT_EQ(ctrl->GetRecordBar(), reinterpret_cast<SPartRecordBar*>(&Ui()));
    // The camera list's completion reaches the main window.
    EXPECT_TRUE(PumpUntil([&] { return Env().mainWindow.Count(0x69A) > 0 || ctrl->CheckCameraDevices() == 0; }));
}

TEST_F(BllRecord, FullScreenRecordingIsProbedListedAndStored) {
    QElapsedTimer ran;
    ran.start();
    IRecOutput* out = StartRecording();
    EXPECT_EQ(Ui().minimised, 1);
    Pump(3000);
    EXPECT_EQ(ctrl->SetRecord(0, 0), kModeDone);
    const double ranSeconds = ran.elapsed() / 1000.0;
    ASSERT_TRUE(WaitForEnd(0, false));
    EXPECT_EQ(Ui().pages, std::vector<int>{1});
    EXPECT_EQ(Env().mainWindow.Count(0x479), 0);
    // The stopped output stays readable until the next start.
    EXPECT_EQ(ctrl->GetOutput(), out);
    EXPECT_TRUE(bll->IsIdle());

    auto files = NewFiles();
    ASSERT_EQ(files.size(), 1u);
    const fs::path path(StrW2U8(files[0].path));
    EXPECT_EQ(path.parent_path(), fs::path(StrW2U8(bll->GetSetting()->out_dir)));
    std::string name = path.filename().string();
    ASSERT_EQ(name.size(), std::string("20250224_15-30-45_1.mp4").size()) << name;
    EXPECT_EQ(name.substr(17), "_1.mp4");
    EXPECT_NEAR(double(files[0].duration), 3.0, 1.0);
    EXPECT_FALSE(files[0].size.empty());
    Probe p = FfProbe(files[0].path);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 360);
    // From the start to the stop, however late the first frame came.
    EXPECT_NEAR(p.duration, ranSeconds, 0.5);
    // The list's file holds the new item.
    EXPECT_NE(ReadAll(StrW2U8(bll->GetFileList()->GetPath())).find(name), std::string::npos);
}

TEST_F(BllRecord, RecordButtonFollowsTheOutputState) {
    // A start under way: a second press is ignored.
    IRecOutput* idle = ctrl->GetOutput();
    idle->Add(kRecStarting);
    EXPECT_EQ(bll->ToggleRecord(), 0);
    EXPECT_EQ(ctrl->GetOutput(), idle);
    idle->Remove(kRecStarting);

    IRecOutput* out = StartRecording();
    EXPECT_NE(out, idle);
    EXPECT_FALSE(bll->IsIdle());
    EXPECT_EQ(bll->ToggleRecord(), 1);
    EXPECT_TRUE(PumpUntil([&] { return out->Has(kRecPaused); }));
    EXPECT_EQ(bll->ToggleRecord(), 1);
    EXPECT_TRUE(PumpUntil([&] { return !out->Has(kRecPaused); }));
    EXPECT_TRUE(out->Has(kRecActive));
    EXPECT_EQ(ctrl->GetOutput(), out);
    // Long enough to write a file on a loaded machine.
    Pump(1500);
    ctrl->SetRecord(0, 0);
    ASSERT_TRUE(WaitForEnd(0, false));
    EXPECT_EQ(NewFiles().size(), 1u);
}

TEST_F(BllRecord, AutomaticStopByDurationTurnsItselfOffAndLeavesThePowerActionForExit) {
    CFileSetting& s = *bll->GetSetting();
    s.auto_stop_enable = 1;
    s.auto_stop_type = 1;
    s.auto_stop_time = 2000;
    s.auto_stop_enable_type = 1;
    s.auto_stop_ended_action = 2;
    StartRecording();
    ASSERT_TRUE(WaitForEnd(0, true));
    EXPECT_EQ(s.auto_stop_enable, 0);
    auto files = NewFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NEAR(FfProbe(files[0].path).duration, 2.0, 0.6);
    // The exit request instead of the file page; the machine stays on until
    // the program exits.
    EXPECT_TRUE(PumpUntil([&] { return Env().mainWindow.Count(0x479) == 1; }));
    EXPECT_TRUE(Ui().pages.empty());
    EXPECT_EQ(bll->GetPendingPowerAction(), 2);
    EXPECT_EQ(Env().power.powerOffs, 0);
    EXPECT_TRUE(bll->RunPendingPowerAction());
    EXPECT_EQ(Env().power.powerOffs, 1);
    EXPECT_FALSE(bll->RunPendingPowerAction());
    EXPECT_EQ(Env().power.powerOffs, 1);
}

TEST_F(BllRecord, StopByTheUserNeverTriggersThePowerAction) {
    CFileSetting& s = *bll->GetSetting();
    s.auto_stop_enable = 1;
    s.auto_stop_type = 1;
    s.auto_stop_time = 60000;
    s.auto_stop_enable_type = 2;
    s.auto_stop_ended_action = 1;
    StartRecording();
    Pump(1000);
    ctrl->SetRecord(0, 0);
    ASSERT_TRUE(WaitForEnd(0, true));
    EXPECT_EQ(bll->GetPendingPowerAction(), 0);
    EXPECT_EQ(Ui().pages, std::vector<int>{1});
    Pump(200);
    EXPECT_EQ(Env().mainWindow.Count(0x479), 0);
    // Set for every recording, the automatic stop stays on.
    EXPECT_EQ(s.auto_stop_enable, 1);
    EXPECT_FALSE(bll->RunPendingPowerAction());
    EXPECT_EQ(Env().power.hibernates, 0);
}

TEST_F(BllRecord, FreeSpaceCheckStopsAtTwoHundredMebibytes) {
    struct Case {
        const char* what;
        bool known;
        uint64_t freeBytes;
        int answer;
    } cases[] = {
        {"volume cannot be determined", false, 0, 0},
        {"one byte more than the limit", true, CBllMain::kMinFreeBytes + 1, 0},
        {"exactly the limit", true, CBllMain::kMinFreeBytes, 1},
    };
    StartRecording();
    Pump(1500);
    std::wstring askedFolder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBllMain::SetFreeSpaceProvider([&](const std::wstring& folder, uint64_t& bytes) {
            askedFolder = folder;
            bytes = c.freeBytes;
            return c.known;
        });
        EXPECT_EQ(bll->OnRecordTick(1), c.answer);
        EXPECT_EQ(askedFolder, bll->GetSetting()->out_dir);
        EXPECT_EQ(ctrl->GetNormalRecall()->GetDurationText(), L"00:00:01");
        if (c.answer == 0) {
            EXPECT_TRUE(Ui().tips.empty());
            EXPECT_FALSE(bll->IsIdle());
        }
    }
    ASSERT_EQ(Ui().tips.size(), 1u);
    EXPECT_EQ(Ui().tips[0], std::vector<std::wstring>{Tr(L"剩余空间不足!")});
    ASSERT_TRUE(WaitForEnd(0, false));
    EXPECT_EQ(NewFiles().size(), 1u);
    EXPECT_EQ(bll->GetPendingPowerAction(), 0);
}

TEST_F(BllRecord, TwoRecordingsStartedInOneSecondBothSurvive) {
    IRecOutput* first = StartRecording();
    Pump(1000);
    ctrl->SetRecord(0, 0);
    // The next start comes before the first recording has finished: the first
    // output is kept for its pending events.
    ASSERT_EQ(ctrl->SetRecord(1, 0), 1);
    IRecOutput* second = ctrl->GetOutput();
    EXPECT_NE(second, first);
    EXPECT_EQ(ctrl->GetRetiredCount(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return second->Has(kRecActive); }, 20000));
    Pump(1000);
    ctrl->SetRecord(0, 0);
    ASSERT_TRUE(PumpUntil([&] { return Ui().resets >= 2 && bll->IsIdle(); }, 30000));
    EXPECT_TRUE(PumpUntil([&] { return ctrl->GetRetiredCount() == 0; }));

    auto files = NewFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NE(files[0].path, files[1].path);
    for (const auto& f : files) {
        SCOPED_TRACE(StrW2U8(f.path));
        Probe p = FfProbe(f.path);
        EXPECT_EQ(p.width, 640);
        EXPECT_NEAR(p.duration, 1.0, 0.6);
    }
}

TEST_F(BllRecord, CloseDuringRecordingAsksStopsListsAndThenExits) {
    StartRecording();
    Ui().tipAnswer = 2;
    EXPECT_EQ(bll->ConfirmClose(), 0);
    ASSERT_EQ(Ui().tips.size(), 1u);
    EXPECT_EQ(Ui().tips[0].size(), 2u);
    EXPECT_FALSE(bll->Has(CBllMain::kExitAfterRecording));
    Pump(500);
    EXPECT_FALSE(bll->IsIdle());

    Ui().tipAnswer = 1;
    EXPECT_EQ(bll->ConfirmClose(), 0);
    EXPECT_TRUE(bll->Has(CBllMain::kExitAfterRecording));
    ASSERT_TRUE(WaitForEnd(0, false));
    EXPECT_EQ(NewFiles().size(), 1u);
    EXPECT_TRUE(PumpUntil([&] { return Env().mainWindow.Count(0x479) == 1; }));
    EXPECT_TRUE(Ui().pages.empty());
    EXPECT_EQ(Ui().exits, 0);
    // The exit request comes back here with the output idle.
    EXPECT_EQ(bll->ConfirmClose(), 1);
    EXPECT_EQ(Ui().exits, 1);
    EXPECT_EQ(Ui().tips.size(), 2u);
}

TEST_F(BllRecord, SplitAndAutomaticStopAreNotUsedTogether) {
    CFileSetting& s = *bll->GetSetting();
    struct Case {
        int autoStop, split, answer, switchAfter;
    } cases[] = {{1, 1, -1, 0}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.autoStop << c.split);
        s.auto_stop_enable = c.autoStop;
        s.subsection_open = c.split;
        int on = 1;
        size_t toasts = Ui().toasts.size();
        EXPECT_EQ(bll->CheckSplitAndStop(on), c.answer);
        EXPECT_EQ(on, c.switchAfter);
        EXPECT_EQ(Ui().toasts.size(), toasts + (c.answer == -1 ? 1 : 0));
    }
}

TEST_F(BllRecord, ModeNamesOfButtonsAndStoredTypes) {
    const std::pair<int, const wchar_t*> commands[] = {
        {50, L"Full Screen"}, {51, L"Custom"},           {52, L"Webcam"}, {53, L"Split-screen Recording"},
        {54, L"Audio"},       {55, L"Window Recording"}, {49, L""},       {56, L""},
    };
    for (auto& [id, name] : commands) EXPECT_EQ(CBllMain::ModeNameOfCommand(id), name) << id;
    const std::pair<int, const wchar_t*> types[] = {
        {0, L"Full Screen"},
        {1, L"Window Recording"},
        {2, L"Custom"},
        {3, L"Webcam"},
        {4, L""},
        {5, L"Split-screen Recording"},
        {6, L"Audio"},
        {9, L""},
        {-1, L""},
    };
    for (auto& [type, name] : types) EXPECT_EQ(CBllMain::ModeNameOfType(type), name) << type;
}

TEST_F(BllRecord, AudioModeNeverStartsWithBothDevicesOff) {
    const std::string iniBefore = ReadAll(ombrilo::FsPath(GetSettingIniPath()));
    int audioUpdates = Ui().audio;
    EXPECT_EQ(ctrl->SwitchMode(L"Audio"), 1);
    CFileSetting& s = *bll->GetSetting();
    EXPECT_EQ(s.source.microphone.enable, 1);
    EXPECT_EQ(s.source.system.enable, 1);
    EXPECT_EQ(s.ui_mode, kModeVoice);
    EXPECT_GT(Ui().audio, audioUpdates);
    EXPECT_EQ(ReadAll(ombrilo::FsPath(GetSettingIniPath())), iniBefore);
    // Only the microphone: it is the one source while recording.
    ctrl->SetAudioSwitches(1, 0);
    s.audio_quality = 128;
    IRecOutput* out = StartRecording();
    IRecTask* scene = bll->GetModeList()->GetCurScene();
    EXPECT_EQ(scene->ListOfType(kRecSrcADevIn).size(), 1u);
    EXPECT_EQ(scene->ListOfType(kRecSrcADevOut).size(), 0u);
    EXPECT_FALSE(out->GetParams().needVideo);
    Pump(2500);
    ctrl->SetRecord(0, 0);
    EXPECT_TRUE(scene->ListOfType(kRecSrcADevIn).empty());
    ASSERT_TRUE(WaitForEnd(0, false));
    auto files = NewFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::path(StrW2U8(files[0].path)).extension(), ".mp3");
    Probe p = FfProbe(files[0].path);
    EXPECT_EQ(p.kinds, std::vector<std::string>{"audio"});
    EXPECT_NEAR(p.duration, 2.5, 0.6);
}

TEST_F(BllRecord, SelectingTheShownMonitorChangesNothing) {
    IRecSrcMonitor* monitor = bll->GetModeList()->GetCurMonitorSource(kRecSrcMonitor);
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(ctrl->SelectMonitor(monitor->GetMonitor()), 0);
    // Without a camera source the resolution changes nothing either.
    EXPECT_EQ(ctrl->SetCameraResolution(L"320x240"), 0);
}

TEST_F(BllRecord, RegionIsClampedToItsMonitorWithEvenSides) {
    struct Case {
        const char* what;
        CRecRect chosen;  // on the monitor: left, right, top, bottom
        bool ok;
        CRecRect expected;
    } cases[] = {
        {"inside, even", CRecRect(100, 420, 50, 290), true, CRecRect(100, 420, 50, 290)},
        {"odd sides lose a pixel", CRecRect(100, 421, 50, 291), true, CRecRect(100, 420, 50, 290)},
        {"half off the right and bottom edges", CRecRect(500, 900, 300, 500), true, CRecRect(500, 640, 300, 360)},
        {"off the left and top edges", CRecRect(-50, 101, -20, 41), true, CRecRect(0, 100, 0, 40)},
        {"drawn right to left", CRecRect(420, 100, 290, 50), true, CRecRect(100, 420, 50, 290)},
        {"zero width", CRecRect(100, 100, 50, 290), false, CRecRect()},
        {"one pixel high", CRecRect(100, 420, 50, 51), false, CRecRect()},
        {"wholly outside", CRecRect(700, 800, 10, 100), false, CRecRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRegionChoice choice;
        choice.onMonitor = c.chosen;
        choice.monitorRect = CRecRect(100, 740, 20, 380);  // the monitor elsewhere on the desktop
        ASSERT_EQ(CModeBuilderCrop::NormalizeRegion(choice), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(choice.onMonitor, c.expected);
        EXPECT_EQ(choice.onScreen,
                  CRecRect(100 + c.expected.left, 100 + c.expected.right, 20 + c.expected.top, 20 + c.expected.bottom));
    }
}

TEST_F(BllRecord, CustomRegionRecordsItsEvenSizeAndTakesScreenshots) {
    IRecSrcMonitor* fullMonitor = bll->GetModeList()->GetCurMonitorSource(kRecSrcMonitor);
    ASSERT_NE(fullMonitor, nullptr);
    // Cancelled: the previous mode stays, the main window comes back.
    Ui().regionAnswer = 102;
    EXPECT_EQ(bll->SelectMode(51, 50), kModeRefused);
    EXPECT_EQ(bll->GetModeList()->GetCurName(), L"Full Screen");
    EXPECT_EQ(Ui().mainWindowShown, (std::vector<bool>{false, true}));
    // A zero-size region is refused with a tip.
    Ui().regionAnswer = kModeDone;
    Ui().region.monitor = fullMonitor->GetMonitor();
    Ui().region.monitorRect = CRecRect(0, 640, 0, 360);
    Ui().region.onMonitor = CRecRect(100, 100, 50, 290);
    EXPECT_EQ(bll->SelectMode(51, 50), kModeRefused);
    EXPECT_EQ(Ui().tips.size(), 1u);
    EXPECT_EQ(bll->GetModeList()->GetCurName(), L"Full Screen");
    // An odd region.
    Ui().region.onMonitor = CRecRect(100, 421, 50, 291);
    EXPECT_EQ(bll->SelectMode(51, 50), kModeDone);
    ASSERT_EQ(bll->GetModeList()->GetCurName(), L"Custom");
    IModeBuilder* crop = bll->GetModeList()->GetCurBuilder();
    EXPECT_EQ(crop->GetCanvasSize(), std::make_pair(320, 240));
    IRecTask* scene = crop->GetScene();
    IRecSrcMonitor* mon = bll->GetModeList()->GetCurMonitorSource(kRecSrcMonitor);
    EXPECT_EQ(scene->GetCrop(mon->GetName()), CRecRect(100, 220, 50, 70));
    // A re-check shows no dialog.
    int dialogs = Ui().regionDialogs;
    EXPECT_EQ(crop->PrepareRecord(1), kModeNotDone);
    EXPECT_EQ(Ui().regionDialogs, dialogs);

    // Screenshots are taken only while recording.
    crop->Screenshot();
    EXPECT_TRUE(Ui().flashes.empty());
    StartRecording();
    ASSERT_EQ(Ui().frames.size(), 1u);
    EXPECT_TRUE(Ui().frames[0].first);
    EXPECT_EQ(Ui().frames[0].second, CRecRect(100, 220, 50, 70));
    crop->Screenshot();
    ASSERT_EQ(Ui().flashes.size(), 1u);
    EXPECT_EQ(Ui().flashes[0], CRecRect(100, 420, 50, 290));
    Pump(1500);
    ctrl->SetRecord(0, 0);
    ASSERT_TRUE(WaitForEnd(0, false));
    ASSERT_EQ(Ui().frames.size(), 2u);
    EXPECT_FALSE(Ui().frames[1].first);

    auto files = NewFiles();
    ASSERT_EQ(files.size(), 1u);
    Probe p = FfProbe(files[0].path);
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 240);
    std::vector<fs::path> shots;
    for (const auto& e : fs::directory_iterator(StrW2U8(bll->GetSetting()->out_dir)))
        if (e.path().filename().string().rfind("screenshot_", 0) == 0) shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 1u);
    // screenshot_YYYYMMDD_HHMMSSmmmm.png
    EXPECT_EQ(shots[0].filename().string().size(), std::string("screenshot_20250303_0905070042.png").size());
    QImage shot(QString::fromStdString(shots[0].string()));
    EXPECT_EQ(shot.size(), QSize(320, 240));
}

TEST_F(BllRecord, SplitScreenScreenshotWhileIdleMakesTheMissingFolder) {
    ASSERT_FALSE(fs::exists(StrW2U8(bll->GetSetting()->out_dir)));
    ctrl->SwitchMode(L"Split-screen Recording");
    bll->GetModeList()->GetCurBuilder()->Screenshot();
    ASSERT_EQ(Ui().flashes.size(), 1u);
    EXPECT_EQ(Ui().flashes[0], CRecRect(0, 640, 0, 360));
    std::vector<fs::path> shots;
    for (const auto& e : fs::directory_iterator(StrW2U8(bll->GetSetting()->out_dir))) shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].extension(), ".png");
    EXPECT_EQ(QImage(QString::fromStdString(shots[0].string())).size(), QSize(640, 360));
    // A folder that cannot be made: a tip, no flash.
    fs::path blocker = TestFolder() / "file";
    std::ofstream(blocker) << "x";
    bll->GetSetting()->out_dir = ombrilo::WidePath(blocker / "out");
    bll->GetModeList()->GetCurBuilder()->Screenshot();
    EXPECT_EQ(Ui().flashes.size(), 1u);
    EXPECT_EQ(Ui().tips.size(), 1u);
}

TEST_F(BllRecord, WindowModeRecordsThePickedWindowAtItsFrameSize) {
    ProbeWindow probe("rec-window-probe");
    CRecRect frame;
    ASSERT_TRUE(PickProbeWindow(probe, frame));
    EXPECT_EQ(bll->SelectMode(55, 50), kModeDone);
    ASSERT_EQ(bll->GetModeList()->GetCurName(), L"Window Recording");
    IModeBuilder* mode = bll->GetModeList()->GetCurBuilder();
    EXPECT_EQ(mode->GetCanvasSize(), std::make_pair(frame.Width(), frame.Height()));
    auto* src = dynamic_cast<IRecSrcWindow*>(mode->GetScene()->ListOfType(kRecSrcWindow)[0]);
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->GetWindowExe(), "ombrilo_probe_window");
    EXPECT_EQ(src->GetWindowClass(), "Probe");

    // The tip about resizing refused: no start.
    Ui().windowTipAnswer = 2;
    IRecOutput* before = ctrl->GetOutput();
    EXPECT_EQ(bll->ToggleRecord(), 1);
    EXPECT_EQ(Ui().windowTips, 1);
    EXPECT_FALSE(ctrl->GetOutput()->Has(kRecStarting));
    EXPECT_NE(ctrl->GetOutput(), before);
    EXPECT_TRUE(bll->IsIdle());

    Ui().windowTipAnswer = 1;
    StartRecording();
    EXPECT_EQ(Ui().watches, std::vector<bool>{true});
    mode->Screenshot();
    ASSERT_EQ(Ui().flashes.size(), 1u);
    Pump(1500);
    ctrl->SetRecord(0, 0);
    ASSERT_TRUE(WaitForEnd(0, false));
    EXPECT_EQ(Ui().watches, (std::vector<bool>{true, false}));
    auto files = NewFiles();
    ASSERT_EQ(files.size(), 1u);
    // libobs's output runs at the canvas cut to a width of a multiple of 4
    // and an even height.
    Probe p = FfProbe(files[0].path);
    EXPECT_EQ(p.width, frame.Width() & ~3);
    EXPECT_EQ(p.height, frame.Height() & ~1);
    // The probe window is white inside.
    std::vector<fs::path> shots;
    for (const auto& e : fs::directory_iterator(StrW2U8(bll->GetSetting()->out_dir)))
        if (e.path().extension() == ".png") shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 1u);
    QImage shot(QString::fromStdString(shots[0].string()));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(frame.Width(), frame.Height())) << "the window with its frame";
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(Qt::white));
}

// A window closed before the start would be recorded as a still picture:
// the start is refused with a tip and the picker opens.
TEST_F(BllRecord, WindowModeRefusesAClosedWindowAndOpensThePicker) {
    {
        ProbeWindow probe("closed-window-probe");
        CRecRect frame;
        ASSERT_TRUE(PickProbeWindow(probe, frame));
        EXPECT_EQ(bll->SelectMode(55, 50), kModeDone);
    }
    ASSERT_EQ(bll->GetModeList()->GetCurName(), L"Window Recording");
    IModeBuilder* mode = bll->GetModeList()->GetCurBuilder();
    auto* src = dynamic_cast<IRecSrcWindow*>(mode->GetScene()->ListOfType(kRecSrcWindow)[0]);
    ASSERT_NE(src, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return FindWindowOfSource(src) == 0; }));
    Ui().windowTipAnswer = 1;
    Ui().pickerAnswer = 100;  // the user closes the picker
    const size_t tips = Ui().tips.size();
    const int pickers = Ui().pickers, windowTips = Ui().windowTips;
    EXPECT_EQ(bll->ToggleRecord(), 1);
    ASSERT_EQ(Ui().tips.size(), tips + 1);
    EXPECT_EQ(Ui().tips.back(), std::vector<std::wstring>{Tr(L"要录制的窗口已关闭或已最小化，请重新选择窗口。")});
    EXPECT_EQ(Ui().pickers, pickers + 1);
    EXPECT_EQ(Ui().windowTips, windowTips);
    EXPECT_FALSE(ctrl->GetOutput() && ctrl->GetOutput()->Has(kRecStarting));
    EXPECT_TRUE(bll->IsIdle());
    EXPECT_TRUE(NewFiles().empty());
}

TEST_F(BllRecord, HotKeysOfTheSettingsAreGrabbedAndConflictsKeepTheirStatus) {
    CFileSetting& s = *bll->GetSetting();
    bll->RegisterHotkeys(true, 0);
    for (auto& [id, info] : s.hotkeys) EXPECT_EQ(info->status, 0) << id;
    // Ctrl+R reaches the main window as hot key 1, each press once.
    ASSERT_EQ(std::system("xdotool key ctrl+r"), 0);
    EXPECT_TRUE(PumpUntil([&] { return Env().mainWindow.Count(SOUI::WM_HOTKEY, 1) == 1; }));
    ASSERT_EQ(std::system("xdotool key ctrl+r"), 0);
    EXPECT_TRUE(PumpUntil([&] { return Env().mainWindow.Count(SOUI::WM_HOTKEY, 1) == 2; }));
    bll->RegisterHotkeys(false, 0);
    for (auto& [id, info] : s.hotkeys) EXPECT_EQ(info->status, 100) << id;
    ASSERT_EQ(std::system("xdotool key ctrl+r"), 0);
    Pump(300);
    EXPECT_EQ(Env().mainWindow.Count(SOUI::WM_HOTKEY, 1), 2);

    // Another program holds Ctrl+R: that record stays refused, the others work.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const KeyCode r = XKeysymToKeycode(other, XK_r);
    XGrabKey(other, r, ControlMask, DefaultRootWindow(other), True, GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    bll->RegisterHotkeys(true, 0);
    EXPECT_EQ(s.GetHotkey(1)->status, -1);
    EXPECT_EQ(s.GetHotkey(2)->status, 0);
    // Re-registering around an id that is not in the table changes no status.
    bll->UpdateHotkey(true, 77);
    EXPECT_EQ(s.GetHotkey(1)->status, -1);
    EXPECT_EQ(s.GetHotkey(2)->status, 0);
    XCloseDisplay(other);
    // The key is free again; a key with neither modifier nor key code is
    // never grabbed.
    CHotkeyInfo* pause = s.GetHotkey(2);
    const uint16_t mods = pause->modifiers, vk = pause->vk;
    pause->modifiers = pause->vk = 0;
    bll->UpdateHotkey(true, 1);
    EXPECT_EQ(s.GetHotkey(1)->status, 0);
    EXPECT_EQ(pause->status, 100);
    pause->modifiers = mods, pause->vk = vk;
    bll->RegisterHotkeys(false, 0);
}

TEST_F(BllRecord, OptionsDialogReRegistersHotKeysAndRefreshesTheViews) {
    int views = Ui().views, states = Ui().states;
    bll->ShowOptionsDialog();
    EXPECT_EQ(Ui().options, 1);
    EXPECT_EQ(Ui().views, views + 1);
    EXPECT_EQ(Ui().states, states + 1);
    EXPECT_EQ(bll->GetSetting()->GetHotkey(1)->status, 0);
    bll->RegisterHotkeys(false, 0);
}

}  // namespace

int main(int argc, char** argv) { return RunBllTests(argc, argv); }
