// The program's main window in this process, set up as the start-up does it
// (English tables, the message handlers, the engine, the business object
// with the shell's windows): what a user sees after a click or a key that
// cannot do what it asks.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "common/Log.h"
#include "common/StrConv.h"
#include "core/AdapterListFile.h"
#include "core/BllMain.h"
#include "core/FileSetting.h"
#include "core/ModeList.h"
#include "engine/CaptureEngine.h"
#include "engine/EngineHelpers.h"
#include "engine/IRecOutput.h"
#include "engine/IRecSrcDevices.h"
#include "engine/IRecTask.h"
#include "engine/media/MCCodecCaps.h"
#include "modes/CameraDevMgr.h"
#include "modes/IModeBuilder.h"
#include "platform/soui/SItemPanel.h"
#include "platform/soui/tests/KitTestUtil.h"
#include "shell/MessageHandlers.h"
#include "shell/ProgramWiring.h"
#include "shell/SDlgMain.h"
#include "shell/ShellMainUI.h"
#include "shell/tests/MainWindowRun.h"
#include "uikit/SCtrlSwitch.h"
#include "uikit/SMCListViewEx.h"
#include "uikit/tests/TipReader.h"
#include "web/AccountModule.h"
#include "web/CatchHelperDll.h"
#include "web/tests/TestServer.h"

using namespace SOUI;
using ombrilo::uikit::test::ReadNextTip;
using ombrilo::uikit::test::ShownTip;
namespace fs = std::filesystem;

namespace {

SDlgMain* Main() { return SDlgMain::Instance(); }
CBllMain* Bll() { return CBllMain::Instance(); }

bool PumpUntil(const std::function<bool()>& done, int ms = 20000) { return kittest::WaitFor(done, ms); }

// What the tip showed that `act` opens inside its own call.
ShownTip TipOf(const std::function<void()>& act) {
    ShownTip shown;
    ReadNextTip(&shown, 15000);
    act();
    PumpUntil([&] { return shown.seen; }, 16000);
    return shown;
}

fs::path Folder() {
    fs::path dir = fs::path(std::getenv("HOME")) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir);
    return dir;
}

fs::path Touch(const fs::path& p) {
    std::ofstream(p) << "data";
    return p;
}

CRecFileItem Item(const fs::path& p) {
    CRecFileItem item;
    item.path = StrU82W(p.string());
    item.time = L"00:00:03";
    item.date = L"2025/02/24/ 15:30:48";
    item.size = L"1KB";
    item.duration = 3;
    return item;
}

std::string LogText() {
    std::ifstream f(ombrilo::GetLogFilePath());
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

TEST(FailureTips, TheFileListsAndTheEnginesTipsShowOverTheMainWindowInEnglish) {
    const fs::path dir = Folder();
    CAdapterListFile* list = Bll()->GetFileList();
    const fs::path gone = Touch(dir / "gone.mp4");
    list->AddOrUpdate(Item(gone));
    Main()->SelectPage(1);
    auto* lv = Main()->FindChildByName2<SMCListViewEx>(L"lv_file");
    ASSERT_NE(lv, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return lv->GetItemPanel(0) && lv->IsVisible(TRUE); }));
    SWindow* play = lv->GetItemPanel(0)->FindChildByName(L"btn_file_play");
    ASSERT_NE(play, nullptr);
    fs::remove(gone);
    const size_t before = list->GetCount();
    ShownTip tip = TipOf([&] { kittest::Click(play, QPoint(12, 12)); });
    ASSERT_TRUE(tip.seen) << "playing a deleted file shows a tip";
    EXPECT_EQ(tip.title, L"Tips");
    EXPECT_EQ(tip.lines, (std::vector<std::wstring>{L"The file does not exist!", StrU82W(gone.string())}));
    EXPECT_EQ(tip.ok, L"OK");
    EXPECT_EQ(list->GetCount(), before - 1);

    // The three reasons a rename is refused.
    const fs::path a = Touch(dir / "a.mp4");
    Touch(dir / "b.mp4");
    CRecFileItem item = Item(a);
    struct Case {
        std::wstring name;
        const wchar_t* line;
    } cases[] = {
        {L"x?y", L"Rename failed. The file name can't contain invalid characters."},
        {L"b", L"Rename failed. The file already exists."},
        {L"c", L"Rename failed"},
    };
    for (const Case& c : cases) {
        if (c.name == L"c") fs::remove(a);  // the move itself fails
        tip = TipOf([&] { list->Rename(item.path, c.name, item); });
        ASSERT_TRUE(tip.seen) << StrW2U8(c.name);
        EXPECT_EQ(tip.title, L"Tips");
        EXPECT_EQ(tip.lines, std::vector<std::wstring>{c.line});
        EXPECT_EQ(item.path, StrU82W(a.string()));
    }

    // The engine's own messages and the common message box.
    tip = TipOf([] { ShowEngineMessage("输出创建失败", "错误"); });
    EXPECT_EQ(tip.title, L"Error");
    EXPECT_EQ(tip.lines, std::vector<std::wstring>{L"Failed to create the output"});
    tip = TipOf([] { ShowMessageBoxText(nullptr, L"first line\nsecond line", L"提示", 0); });
    EXPECT_EQ(tip.title, L"Tips");
    EXPECT_EQ(tip.lines, (std::vector<std::wstring>{L"first line", L"second line"}));
    // Each is in the log as shown.
    EXPECT_NE(LogText().find("Tips: The file does not exist!"), std::string::npos);
    EXPECT_NE(LogText().find("Error: Failed to create the output"), std::string::npos);
    Main()->SelectPage(0);
}

TEST(FailureTips, TheWebcamHotKeyWithoutACameraSaysThereIsNone) {
    CCameraDevMgr::DeviceMap devices;
    ASSERT_TRUE(PumpUntil([&] { return CCameraDevMgr::Instance()->GetDeviceList(devices) == 0; }));
    ASSERT_TRUE(devices.empty()) << "the test session has no camera";
    Bll()->RegisterHotkeys(true, 0);
    ShownTip tip = TipOf([] { QProcess::execute("xdotool", {"key", "ctrl+F1"}); });
    Bll()->RegisterHotkeys(false, 0);
    ASSERT_TRUE(tip.seen) << "ctrl + F1 shows a tip";
    EXPECT_EQ(tip.title, L"Tips");
    EXPECT_EQ(tip.lines, std::vector<std::wstring>{L"No video device detected!"});
}

// Answers each tip that opens during `act` with the next of `answers`, and
// keeps what each showed.
std::vector<ShownTip> AnswerTips(const std::vector<int>& answers, const std::function<void()>& act) {
    std::vector<ShownTip> seen;
    HWND last = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        SDlgTipChina* tip = ombrilo::uikit::test::TopTip();
        if (!tip || tip->m_hWnd == last || seen.size() >= answers.size()) return;
        last = tip->m_hWnd;
        seen.push_back(ombrilo::uikit::test::ReadTip(tip));
        tip->EndDialog(answers[seen.size() - 1]);
    });
    timer.start(20);
    act();
    timer.stop();
    return seen;
}

// The user agrees to send a crash report and the server refuses it: a tip
// says it was not sent, and the report stays to be offered again.
TEST(FailureTips, ACrashReportTheServerRefusedIsOfferedAgain) {
    const fs::path dir = Folder();
    const fs::path crashes = StrW2U8(CCatchHelperDll::GetReportFolder());
    fs::remove_all(crashes);
    fs::create_directories(crashes);
    std::ofstream(crashes / "crash-4242.txt") << "signal=11 code=1 address=0x10 pid=4242\nversion=test\n";
    webtest::TestServer server;
    ASSERT_TRUE(server.Start(dir / "server", true));
    std::ofstream(dir / "config.ini") << "[service]\nCrashReportHost=" << server.Base()
                                      << "/status/503\nCaFile=" << server.CertPath() << "\n";
    CAccountModule::Instance()->Init(L"", StrU82W((dir / "config.ini").string()));
    ombrilo::shell::InstallCrashCatcher();

    // "Close" on the first tip, "Send" on the second, OK on the third.
    const std::vector<ShownTip> tips = AnswerTips({2, 1, 1}, [] { ombrilo::shell::OfferCrashReports(); });
    CAccountModule::Instance()->Init(L"", StrU82W((dir / "none.ini").string()));
    ASSERT_EQ(tips.size(), 3u);
    EXPECT_NE(tips[0].All().find(L"The program ended unexpectedly last time."), std::wstring::npos);
    EXPECT_NE(tips[1].All().find(L"Send the error report to the developers?"), std::wstring::npos);
    EXPECT_EQ(tips[2].lines, std::vector<std::wstring>{
                                 L"The error report could not be sent. You will be asked again at the next start."});
    auto reqs = server.WaitRequests(1);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0]["path"].asString(), "/status/503/DoLoadLog.php");
    // Still pending, not set aside as seen.
    EXPECT_EQ(CCatchHelperDll::GetPendingReports().size(), 1u);
    EXPECT_TRUE(fs::exists(crashes / "crash-4242.txt"));
    fs::remove_all(crashes);
}

// No web host is configured in the test session.
TEST(FailureTips, SiteButtonsAndTheUpdateCheckWithoutAServiceSaySo) {
    for (const wchar_t* button : {L"btn_web", L"btn_customer"}) {
        SWindow* w = Main()->FindChildByName(button);
        ASSERT_TRUE(w && w->IsVisible(TRUE)) << StrW2U8(button);
        ShownTip tip = TipOf([&] { kittest::Click(w, QPoint(10, 10)); });
        ASSERT_TRUE(tip.seen) << StrW2U8(button);
        EXPECT_EQ(tip.lines, std::vector<std::wstring>{L"No website address is configured, so this page cannot be "
                                                       L"opened."});
    }
    // The caption menu's "Software Guide" and "Check for Updates".
    ShownTip tip = TipOf([] { Main()->SendMessage(WM_COMMAND, 1, 0); });
    ASSERT_TRUE(tip.seen);
    EXPECT_EQ(tip.lines,
              std::vector<std::wstring>{L"No website address is configured, so this page cannot be opened."});
    tip = TipOf([] { Main()->SendMessage(WM_COMMAND, 4, 0); });
    ASSERT_TRUE(tip.seen);
    EXPECT_EQ(tip.lines, std::vector<std::wstring>{L"No update service is configured, so updates cannot be checked."});
    EXPECT_TRUE(Main()->m_hWnd != 0);
}

TEST(MainView, AWindowThatIsGoneIsNamedApartFromItsErrorAndTheNoteGoesWithTheMode) {
    CRecordCtrl* ctrl = Bll()->GetRecordCtrl();
    ctrl->SwitchMode(L"Window Recording");
    IModeBuilder* mode = Bll()->GetModeList()->GetCurBuilder();
    ASSERT_TRUE(mode && mode->GetScene());
    auto sources = mode->GetScene()->ListOfType(kRecSrcWindow);
    ASSERT_FALSE(sources.empty());
    auto* src = dynamic_cast<IRecSrcWindow*>(sources[0]);
    src->SetWindowHost(0);
    src->SetWindowTitle("bash");
    src->SetWindowClass("NoSuchClass");
    src->SetWindowExe("bash");
    Bll()->RefreshMainView();
    kittest::Pump(200);
    SWindow* note = Main()->FindChildByName(L"wnd_option_window_mode");
    SWindow* name = Main()->FindChildByName(L"txt_window_name");
    ASSERT_TRUE(note && name);
    EXPECT_TRUE(note->IsVisible(TRUE));
    EXPECT_EQ(name->GetWindowText(), L"bash - Window error");
    ctrl->SwitchMode(L"Webcam");
    Bll()->RefreshMainView();
    kittest::Pump(200);
    kittest::Pump(1500);  // past the note's own second
    EXPECT_FALSE(note->IsVisible(TRUE));
    ctrl->SwitchMode(L"Full Screen");
    Bll()->RefreshMainView();
    kittest::Pump(200);
}

// A split that is "effective only once" turns itself off with its recording:
// the main page's switch follows the stored setting.
TEST(MainView, OnceOnlySplitAndStopSwitchesFollowTheSettingAfterTheRecording) {
    CFileSetting* s = Bll()->GetSetting();
    s->window_enable_countdown = 0;
    s->source.microphone.enable = 0;
    s->source.system.enable = 0;
    s->out_dir = StrU82W(Folder().string());
    s->subsection_open = 1;
    s->subsection_open_type = 1;
    s->subsection_type = 1;
    s->subsection_duration = 600000;
    s->auto_stop_enable = 0;
    Bll()->GetRecordCtrl()->SwitchMode(L"Full Screen");
    Bll()->RefreshMainView();
    kittest::Pump(200);
    auto* split = Main()->FindChildByName2<SCtrlSwitch>(L"slider_subsection");
    ASSERT_NE(split, nullptr);
    EXPECT_TRUE(split->IsChecked());
    ASSERT_EQ(Bll()->ToggleRecord(), 1);
    IRecOutput* out = Bll()->GetRecordCtrl()->GetOutput();
    ASSERT_TRUE(out);
    ASSERT_TRUE(PumpUntil([&] { return out->Has(kRecActive); }));
    kittest::Pump(1000);
    Bll()->GetRecordCtrl()->SetRecord(0, 0);
    ASSERT_TRUE(PumpUntil([&] { return Bll()->IsIdle() && !out->Has(kRecActive); }));
    kittest::Pump(300);
    EXPECT_EQ(s->subsection_open, 0);
    EXPECT_FALSE(split->IsChecked());

    // The log tells the start and the stop.
    const std::string log = LogText();
    EXPECT_NE(log.find("recording started: mode Full Screen"), std::string::npos);
    EXPECT_NE(log.find("recording stopped:"), std::string::npos);
    Main()->SelectPage(0);
}

// The log says why each recording ended: a part finished by a split, the
// user's stop, the auto-stop limit.
TEST(MainView, TheLogSaysWhyARecordingEnded) {
    CFileSetting* s = Bll()->GetSetting();
    s->window_enable_countdown = 0;
    s->source.microphone.enable = 0;
    s->source.system.enable = 0;
    s->out_dir = StrU82W(Folder().string());
    s->auto_stop_ended_action = 0;
    Bll()->GetRecordCtrl()->SwitchMode(L"Full Screen");
    Bll()->RefreshMainView();
    kittest::Pump(200);
    struct Case {
        const char* what;
        bool split;     // a part every second, stopped by the user
        bool autoStop;  // stops itself after 1.5 s
        const char* logged;
    };
    const Case cases[] = {
        {"split, then stopped", true, false, "reason: stopped"},
        {"auto stop", false, true, "reason: limit reached (time)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s->subsection_open = c.split;
        s->subsection_open_type = 0;
        s->subsection_type = 1;
        s->subsection_duration = 1000;
        s->auto_stop_enable = c.autoStop;
        s->auto_stop_enable_type = 0;
        s->auto_stop_type = 1;
        s->auto_stop_time = 1500;
        const size_t before = LogText().size();
        ASSERT_EQ(Bll()->ToggleRecord(), 1);
        IRecOutput* out = Bll()->GetRecordCtrl()->GetOutput();
        ASSERT_TRUE(out);
        ASSERT_TRUE(PumpUntil([&] { return out->Has(kRecActive); }));
        if (c.split) {
            ASSERT_TRUE(
                PumpUntil([&] { return LogText().find("recording split: part ", before) != std::string::npos; }));
            Bll()->GetRecordCtrl()->SetRecord(0, 0);
        }
        ASSERT_TRUE(PumpUntil([&] { return Bll()->IsIdle() && !out->Has(kRecActive); }, 30000));
        ASSERT_TRUE(PumpUntil([&] { return LogText().find("recording stopped:", before) != std::string::npos; }));
        const std::string log = LogText().substr(before);
        const size_t stopped = log.find("recording stopped:");
        const std::string line = log.substr(stopped, log.find('\n', stopped) - stopped);
        EXPECT_NE(line.find(c.logged), std::string::npos) << line;
    }
    s->subsection_open = 0;
    s->auto_stop_enable = 0;
    Bll()->RefreshMainView();
    Main()->SelectPage(0);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    SOUI::SApplication app(argc, argv, L"ClsOmbrilo");
    return ombrilo::shell::test::RunTestsOverMainWindow(app, [] { InstallMediaLog(); });
}
