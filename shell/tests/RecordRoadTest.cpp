// The dialogs on the business object's road to a recording: the settings'
// frame rate reaching the engine, a typed region width and a window picked
// with the mouse, each checked in the recorded file.
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <obs.h>

#include <cmath>
#include <functional>
#include <set>

#include "common/DataFolder.h"
#include "common/GdiScreenGrab.h"
#include "core/tests/BllMainTestUtil.h"
#include "dialogs/AdapterSelWindow.h"
#include "dialogs/SDlgOptionApp.h"
#include "dialogs/SDlgOptionCrop.h"
#include "dialogs/SDlgOptionSelWindow.h"
#include "dialogs/tests/ModalRun.h"
#include "dialogs/tests/ScreenShot.h"
#include "modes/tests/ModesTestEngine.h"
#include "platform/soui/SEdit.h"
#include "platform/soui/SItemPanel.h"
#include "shell/SDlgTipWindowChange.h"
#include "uikit/SComboBoxEx.h"
#include "uikit/SCtrlHotkeyEx.h"
#include "uikit/STileViewEx.h"
#include "uikit/WindowBitmap.h"
#include "uikit/tests/BasesTestUtil.h"
#include "uikit/tests/ProgramUi.h"

using namespace SOUI;
using namespace ombrilo::core::test;

namespace {

// A dialog of the road ends itself when the body is done with it; a fatal
// failure ends it instead.
template <class Dlg>
int RunModal(Dlg& dlg, const std::function<void()>& body) {
    return ombrilo::dialogs::test::RunModal(dlg, 0, "the dialog", body, [&] {
        if (::testing::Test::HasFatalFailure()) dlg.EndDialog(-1);
    });
}

bool Sh(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

std::string Output(const std::string& cmd) {
    std::string out;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, f)) out += buf;
        pclose(f);
    }
    return out;
}

// A real pointer click at a point of a widget. The top-level's geometry is
// asked rather than mapToGlobal, which Qt may not have updated yet for a
// window the window manager just placed.
bool ClickOnScreen(QWidget* w, QPoint local) {
    const QPoint at = w->window()->geometry().topLeft() + w->mapTo(w->window(), local);
    return Sh("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1");
}

// One decoded frame of a recording, 1 s in.
QImage DecodeFrame(const std::wstring& file) {
    const std::string png = (TestFolder() / "frame.png").string();
    if (!Sh("ffmpeg -v error -y -ss 1 -i '" + StrW2U8(file) + "' -frames:v 1 '" + png + "'")) return {};
    return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
}

// Mean difference per channel of the two pictures' middle halves, both
// brought to one small size (the frame and a screen grab differ in encoding
// and by the window manager's border).
double MiddleDifference(const QImage& a, const QImage& b) {
    auto middle = [](const QImage& img) {
        return img.copy(img.width() / 4, img.height() / 4, img.width() / 2, img.height() / 2)
            .scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    };
    QImage x = middle(a), y = middle(b);
    double sum = 0;
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) {
            QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (16 * 16 * 3);
}

int Colours(SOUI::CWindowBitmap& picture) {
    QImage img(120, 90, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        picture.Draw(p, CRect(0, 0, 120, 90));
    }
    std::set<QRgb> seen;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) seen.insert(img.pixel(x, y));
    return int(seen.size());
}

// Another program's window, ended with the test.
struct Program {
    Program(const QString& exe, const QStringList& args, const std::wstring& cls, const std::wstring& title) {
        process.start(exe, args);
        window = process.waitForStarted(10000) ? FindWindowWait(cls, title, 20000) : 0;
    }
    ~Program() {
        process.kill();
        process.waitForFinished(5000);
    }
    QProcess process;
    XWnd window = 0;
};

// The application's main window as far as these dialogs reach it: the
// hand-overs to the main thread, and the stop command of the window tip,
// which the program's main window turns into a stop of the recording.
class TaskWindow : public SOUI::SHostWnd {
public:
    SOUI::BOOL ProcessWindowMessage(SOUI::HWND hWnd, SOUI::UINT msg, SOUI::WPARAM wp, SOUI::LPARAM lp,
                                    SOUI::LRESULT& res, SOUI::DWORD) override {
        if (msg == SOUI::WM_COMMAND && wp == SDlgTipWindowChange::kCmdStopRecord) {
            ++stops;
            CBllMain::Instance()->GetRecordCtrl()->SetRecord(0, 0);
        } else if (msg == WM_MAINTHREAD_TASK) {
            CMainThreadDispatcher::Instance().OnTaskMessage(WndHandle(hWnd), msg, wp, lp);
        } else {
            return FALSE;
        }
        res = 0;
        return TRUE;
    }
    int stops = 0;
};
TaskWindow* g_mainWindow = nullptr;

class DialogRoad : public BllRecord {};

TEST_F(DialogRoad, FrameRateChosenInTheSettingsIsStoredAndRunsTheEngine) {
    Ui().optionsDialog = [&] {
        SDlgOptionApp dlg;
        return RunModal(dlg, [&] {
            auto* fps = dlg.FindChildByName2<SComboBoxEx>(L"cbb_fps");
            ASSERT_TRUE(fps);
            const int at = fps->FindItemByData(30);
            ASSERT_GE(at, 0);
            fps->OnSelChosen(at);
            QTest::keyClick(dlg.GetHostWidget(), Qt::Key_Escape);
        });
    };
    bll->GetSetting()->video_fps = 25;
    bll->ShowOptionsDialog();
    EXPECT_EQ(Ui().options, 1);

    // The file is UTF-16LE with the new rate.
    std::string bytes = ReadAll(StrW2U8(GetSettingIniPath()));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
    EXPECT_EQ(uint8_t(bytes[1]), 0xFE);
    std::wstring text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += wchar_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
    EXPECT_NE(text.find(L"video_fps=30\r\n"), std::wstring::npos);

    obs_video_info ovi{};
    ASSERT_TRUE(obs_get_video_info(&ovi));
    EXPECT_EQ(ovi.fps_num / std::max(ovi.fps_den, 1u), 30u);
}

TEST_F(DialogRoad, CtrlRTypedIntoAHotkeyFieldStartsNoRecording) {
    bll->RegisterHotkeys(true, 0);
    const int before = Env().mainWindow.Count(SOUI::WM_HOTKEY, 1);
    Ui().optionsDialog = [&] {
        SDlgOptionApp dlg;
        return RunModal(dlg, [&] {
            kittest::Click(dlg.FindChildByName(L"btn_hotkey_ovs"));
            auto* field = dlg.FindChildByName2<SCtrlHotkeyEx>(L"hk_start_ovs");
            ASSERT_TRUE(field);
            field->SetFocus();
            ASSERT_TRUE(PumpUntil([&] { return field->IsFocusedState() == 1; }));
            // The key the recorder answers to, pressed for real while the field takes keys.
            ASSERT_TRUE(Sh("xdotool key ctrl+r"));
            Pump(500);
            EXPECT_EQ(Env().mainWindow.Count(SOUI::WM_HOTKEY, 1), before);
            dlg.FindChildByName(L"tab_main_ovs")->SetFocus();
            ASSERT_TRUE(PumpUntil([&] { return field->IsFocusedState() == 0; }));
            QTest::keyClick(dlg.GetHostWidget(), Qt::Key_Escape);
        });
    };
    bll->ShowOptionsDialog();
    EXPECT_TRUE(bll->IsIdle());
    // Once the dialog is closed the same key reaches the recorder again.
    EXPECT_EQ(bll->GetSetting()->GetHotkey(1)->status, 0);
    ASSERT_TRUE(Sh("xdotool key ctrl+r"));
    EXPECT_TRUE(PumpUntil([&] { return Env().mainWindow.Count(SOUI::WM_HOTKEY, 1) == before + 1; }));
    bll->RegisterHotkeys(false, 0);
}

TEST_F(DialogRoad, ResizingTheRecordedWindowShowsTheTipOverItAndItsStopEndsTheRecording) {
    Program term("xterm", {"-title", "tip-term", "-geometry", "50x12+300+200"}, L"XTerm", L"tip-term");
    ASSERT_TRUE(term.window);
    CRecRect frame;
    ASSERT_TRUE(PumpUntil([&] { return GetWindowFrameRect(term.window, frame) && frame.Width() > 200; }));
    Ui().pickerAnswer = kModeDone;
    Ui().picked.hwnd = term.window;
    Ui().picked.className = L"XTerm";
    Ui().picked.title = L"tip-term";
    Ui().picked.exePath = L"/usr/bin/xterm";
    // The watcher as the program keeps it: one tip window, watching while recording.
    std::unique_ptr<SDlgTipWindowChange> tip;
    Ui().windowWatch = [&](bool start, IRecSrcWindow* source) -> HWND {
        if (!start) {
            if (tip) tip->WatchWindow(false, nullptr);
            return 0;
        }
        if (!tip) {
            tip = std::make_unique<SDlgTipWindowChange>(true);
            if (!tip->Create(0)) return 0;
            tip->SendMessage(WM_INITDIALOG);
        }
        tip->WatchWindow(true, source);
        return tip->m_hWnd;
    };
    ASSERT_EQ(bll->SelectMode(55, 50), kModeDone);
    StartRecording();
    ASSERT_TRUE(tip);
    Pump(1000);
    EXPECT_FALSE(tip->IsWindowVisible());

    ASSERT_TRUE(Sh("xdotool windowsize " + std::to_string(term.window) + " 500 300"));
    ASSERT_TRUE(PumpUntil([&] { return tip->IsWindowVisible(); }, 20000)) << "no tip after the resize";
    SysRect over;
    ASSERT_TRUE(PumpUntil([&] {
        CRect me = tip->GetWindowRect();
        return GetXWindowRect(term.window, over) && std::abs(me.CenterPoint().x - (over.left + over.right) / 2) <= 2 &&
               std::abs(me.CenterPoint().y - (over.top + over.bottom) / 2) <= 2;
    })) << "the tip is not centred over the window";
    Pump(300);
    ombrilo::dialogs::test::Shot("window_change_tip");

    // Its "Stop Recording", clicked with the pointer.
    SWindow* stop = tip->FindChildByName(L"btn_stop");
    ASSERT_TRUE(stop && stop->IsVisible());
    ASSERT_TRUE(ClickOnScreen(stop, stop->rect().center()));
    EXPECT_TRUE(PumpUntil([&] { return g_mainWindow->stops == 1; }));
    ASSERT_TRUE(WaitForEnd(0, false));
    auto files = NewFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_GT(FfProbe(files[0].path).duration, 0.5);
    tip.reset();
    ctrl->SwitchMode(L"Full Screen");
}

TEST_F(DialogRoad, TypedRegionWidthIsTheWidthOfTheRecordedFile) {
    Ui().regionDialog = [&](IRecTask* scene, CRegionChoice& choice) {
        SDlgOptionCrop dlg(scene);
        const int result = RunModal(dlg, [&] {
            // An override-redirect window over the whole desktop (the
            // platform window's id: the widget's may be the one replaced
            // when the dialog changed its window flags).
            char id[32];
            std::snprintf(id, sizeof id, "0x%lx",
                          static_cast<unsigned long>(dlg.GetHostWidget()->window()->windowHandle()->winId()));
            const std::string child = "xwininfo -root -children | grep '^ *" + std::string(id) + " '";
            ASSERT_TRUE(PumpUntil([&] { return Output(child).find("1280x720+0+0") != std::string::npos; }, 20000))
                << id << "\n"
                << Output("xwininfo -root -children");
            EXPECT_NE(Output(std::string("xwininfo -id ") + id).find("Override Redirect State: yes"),
                      std::string::npos);

            SEdit* width = dlg.FindChildByName2<SEdit>(L"width");
            QLineEdit* line = width ? width->findChild<QLineEdit*>() : nullptr;
            ASSERT_TRUE(line);
            line->selectAll();
            QTest::keyClick(line, Qt::Key_Backspace);
            QTest::keyClicks(line, "640");
            QTest::keyClick(line, Qt::Key_Return);
        });
        if (result == 101) dlg.GetChoice(choice);
        return result;
    };
    ASSERT_EQ(bll->SelectMode(51, 50), kModeDone);
    ASSERT_EQ(bll->GetModeList()->GetCurName(), L"Custom");
    StartRecording();
    Pump(1500);
    auto files = StopAndList();
    ASSERT_EQ(files.size(), 1u);
    Probe p = FfProbe(files[0].path);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 432);  // the untouched side: the screen's height less two fifths
    ctrl->SwitchMode(L"Full Screen");
}

TEST_F(DialogRoad, WindowPickedWithTheMouseIsWhatTheFileShows) {
    Program term("xterm", {"-title", "road-term", "-geometry", "60x20+0+0"}, L"XTerm", L"road-term");
    Program hidden("xterm", {"-title", "road-hidden", "-geometry", "30x10+500+0"}, L"XTerm", L"road-hidden");
    Program clock("xclock",
                  {"-geometry", "200x200+900+400", "-bg", "#3050d0", "-fg", "yellow", "-hd", "yellow", "-hl", "yellow"},
                  L"XClock", L"xclock");
    ASSERT_TRUE(term.window && hidden.window && clock.window);
    ASSERT_TRUE(Sh("xdotool windowminimize --sync " + std::to_string(hidden.window)));

    int clockTile = -1;
    Ui().windowPicker = [&](IRecTask* scene, CWindowInfo& chosen) {
        SDlgOptionSelWindow dlg(scene);
        const int result = RunModal(dlg, [&] {
            CAdapterSelWindow* adapter = dlg.GetAdapter();
            STileViewEx* tiles = dlg.GetTileView();
            ASSERT_TRUE(tiles);
            std::map<std::wstring, int> listed;
            for (size_t i = 0; i < adapter->GetWindows().size(); ++i) listed[adapter->GetWindows()[i].title] = int(i);
            ASSERT_TRUE(listed.count(L"road-term") && listed.count(L"xclock"));
            EXPECT_FALSE(listed.count(L"road-hidden"));    // minimised
            EXPECT_FALSE(listed.count(L"Select Window"));  // the picker itself
            for (const CWindowInfo& w : adapter->GetWindows()) EXPECT_NE(w.processId, uint32_t(getpid())) << w.title;
            const int termTile = listed[L"road-term"];
            clockTile = listed[L"xclock"];

            // Each thumbnail is a picture, not a flat rectangle.
            ASSERT_TRUE(PumpUntil(
                [&] {
                    return adapter->GetThumbnail(termTile)->HasPicture() &&
                           adapter->GetThumbnail(clockTile)->HasPicture();
                },
                30000));
            EXPECT_GE(Colours(*adapter->GetThumbnail(termTile)), 2);
            EXPECT_GE(Colours(*adapter->GetThumbnail(clockTile)), 2);
            ASSERT_TRUE(tiles->GetItemPanel(termTile) && tiles->GetItemPanel(clockTile));
            EXPECT_EQ(std::wstring(tiles->GetItemPanel(termTile)->FindChildByName(L"txt_window_name")->GetWindowText()),
                      L"xterm | road-term | XTerm");
            EXPECT_EQ(
                std::wstring(tiles->GetItemPanel(clockTile)->FindChildByName(L"txt_window_name")->GetWindowText()),
                L"xclock | xclock | XClock");

            // The clock's tile, then OK, with the pointer.
            SWindow* ok = dlg.FindChildByName(L"btn_ok");
            ASSERT_TRUE(ok);
            ombrilo::dialogs::test::Shot("window_picker_road");
            ASSERT_TRUE(ClickOnScreen(tiles, tiles->GetItemPanel(clockTile)->geometry().center()));
            ASSERT_TRUE(PumpUntil([&] { return !ok->IsDisabled(); }));
            ASSERT_TRUE(ClickOnScreen(ok, ok->rect().center()));
        });
        if (result == 101) chosen = dlg.GetAdapter()->GetSelected();
        return result;
    };
    ASSERT_EQ(bll->SelectMode(55, 50), kModeDone);
    ASSERT_EQ(bll->GetModeList()->GetCurName(), L"Window Recording");
    EXPECT_EQ(Ui().pickers, 1);

    StartRecording();
    Pump(2500);
    auto files = StopAndList();
    ASSERT_EQ(files.size(), 1u);
    QImage frame = DecodeFrame(files[0].path);
    ASSERT_FALSE(frame.isNull());

    CGdiScreenGrab window, desktop;
    ASSERT_EQ(window.SetWholeSource(clock.window), 0);
    QImage clockPicture = window.GrabToBitmap();
    ASSERT_FALSE(clockPicture.isNull());
    // The same size of the desktop where no clock is.
    desktop.SetArea(0, 0, 0, clockPicture.width(), clockPicture.height());
    QImage elsewhere = desktop.GrabToBitmap();
    ASSERT_FALSE(elsewhere.isNull());
    if (const char* dir = std::getenv("OMBRILO_SHOT_DIR")) {
        frame.save(QString::fromUtf8(dir) + "/window_mode_recorded.png");
        clockPicture.save(QString::fromUtf8(dir) + "/window_mode_clock.png");
        elsewhere.save(QString::fromUtf8(dir) + "/window_mode_desktop.png");
    }
    const double toClock = MiddleDifference(frame, clockPicture), toDesktop = MiddleDifference(frame, elsewhere);
    EXPECT_LT(toClock, 20) << "the recording is not the clock";
    EXPECT_GT(toDesktop, 60) << "the recording looks like the desktop";
    ctrl->SwitchMode(L"Full Screen");
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("OMBRILO_CAMERA_BACKEND", "testpattern", 1);
    SOUI::SApplication app(argc, argv, L"ClsOmbrilo");
    auto globals = ombrilo::uikit::test::SetupProgramUi(app);
    ::testing::AddGlobalTestEnvironment(new ModesEngineEnv);
    ::testing::AddGlobalTestEnvironment(new BllEnvironment);
    // Hand-overs to the main thread need their target window.
    TaskWindow taskWindow;
    taskWindow.Create(0);
    g_mainWindow = &taskWindow;
    CMainThreadDispatcher::Instance().SetWindow(taskWindow.m_hWnd);
    // Inside the application's loop, so that it knows its main window.
    int rc = 1;
    QTimer::singleShot(0, [&] {
        rc = RUN_ALL_TESTS();
        QApplication::quit();
    });
    app.Run(taskWindow.m_hWnd);
    CMainThreadDispatcher::Instance().SetWindow(0);
    taskWindow.DestroyWindow();
    return rc;
}
