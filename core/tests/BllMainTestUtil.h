#pragma once
// The business object under the test session: a stand-in for the shell's
// windows that records what it was asked, a main-window double that records
// posted messages (hot keys included), a power service stub, and the fixture
// that drives one business object per test program.
#include <gtest/gtest.h>
#include <obs.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/PathUtil.h"
#include "common/StrConv.h"
#include "common/WindowHelpers.h"
#include "core/BllMain.h"
#include "core/BllMainUI.h"
#include "core/FormatInfo.h"
#include "core/ModeList.h"
#include "core/TextTr.h"
#include "engine/IRecOutput.h"
#include "engine/IRecTask.h"
#include "engine/IRecSrcDevices.h"
#include "modes/CameraDevMgr.h"
#include "modes/DisplayEnum.h"
#include "modes/IModeBuilder.h"
#include "modes/tests/ModesTestUtil.h"
#include "platform/desktop/Power.h"
#include "platform/soui/soui.h"

namespace ombrilo::core::test {

class UiDouble : public IBllMainUI {
public:
    int tipAnswer = 1;
    std::vector<std::vector<std::wstring>> tips;
    std::vector<std::wstring> toasts;
    int windowsCreated = 0, windowsDestroyed = 0, overlays = 0, views = 0, states = 0, audio = 0, exits = 0, resets = 0,
        minimised = 0, loading = 0, options = 0;
    std::vector<int> pages;

    void CreateKeyboardOverlay() override { ++overlays; }
    SPartRecordBar* CreateWindows() override {
        ++windowsCreated;
        return reinterpret_cast<SPartRecordBar*>(this);
    }
    void DestroyWindows() override { ++windowsDestroyed; }
    int ShowTip(const std::wstring&, const std::vector<std::wstring>& lines, const std::wstring&,
                const std::wstring&) override {
        tips.push_back(lines);
        return tipAnswer;
    }
    void ShowToast(const std::wstring& text) override { toasts.push_back(text); }
    // A test of the real dialogs puts them here; when empty, the answers
    // kept in this double are given.
    std::function<int()> optionsDialog;
    std::function<int(IRecTask*, CRegionChoice&)> regionDialog;
    std::function<int(IRecTask*, CWindowInfo&)> windowPicker;
    int RunOptionsDialog() override { return ++options, optionsDialog ? optionsDialog() : 1; }
    int RunKeyboardOptions() override { return 1; }
    // As the main view's preview does: the current mode's scene goes on the
    // output channel that recordings take their picture from.
    void UpdateView(CModeList* modes, CFileSetting*) override {
        ++views;
        IModeBuilder* builder = modes ? modes->GetCurBuilder() : nullptr;
        if (builder && builder->GetScene() && builder->GetScene()->GetScene())
            obs_set_output_source(7, obs_scene_get_source(builder->GetScene()->GetScene()));
    }
    void UpdateRecordState(IModeBuilder*, CFileSetting*) override { ++states; }
    void UpdateAudio(SPartRecordBar*, CFileSetting*) override { ++audio; }
    void SetViewPage(int page) override { pages.push_back(page); }
    void CloseToExit() override { ++exits; }
    void MinimizeMainWindow() override { ++minimised; }
    void ActivateMainWindow() override {}
    void ShowLoading(const std::wstring&) override { ++loading; }
    void UpdateFlow(bool, bool) override {}
    bool RunCountdown(SOUI::HWND, int) override { return true; }
    int windowTipAnswer = 1;
    int RunWindowTip() override { return ++windowTips, windowTipAnswer; }
    std::vector<bool> mainWindowShown;
    void ShowMainWindow(bool show) override { mainWindowShown.push_back(show); }
    // The region dialog's answer and choice.
    int regionAnswer = 100;
    CRegionChoice region;
    int RunRegionDialog(IRecTask* scene, CRegionChoice& choice) override {
        ++regionDialogs;
        if (regionDialog) return regionDialog(scene, choice);
        choice = region;
        return regionAnswer;
    }
    std::vector<std::pair<bool, CRecRect>> frames;
    SOUI::HWND ShowRegionFrame(bool show, int, const CRecRect& insets) override {
        frames.push_back({show, insets});
        return show ? 1 : 0;
    }
    // The picker's answer and window.
    int pickerAnswer = 100;
    CWindowInfo picked;
    int RunWindowPicker(IRecTask* scene, CWindowInfo& chosen) override {
        ++pickers;
        if (windowPicker) return windowPicker(scene, chosen);
        chosen = picked;
        return pickerAnswer;
    }
    std::vector<bool> watches;
    std::function<SOUI::HWND(bool, IRecSrcWindow*)> windowWatch;
    SOUI::HWND WatchWindow(bool start, IRecSrcWindow* source) override {
        watches.push_back(start);
        if (windowWatch) return windowWatch(start, source);
        return start ? 2 : 0;
    }
    // The camera mode's recording window: (shown, scene) per call.
    std::vector<std::pair<bool, IRecTask*>> cameraWindows;
    SOUI::HWND ShowCameraWindow(bool show, IRecTask* scene) override {
        cameraWindows.push_back({show, scene});
        return show ? 3 : 0;
    }
    std::vector<CRecRect> flashes;
    void Flash(const CRecRect& area) override { flashes.push_back(area); }
    int windowTips = 0, regionDialogs = 0, pickers = 0;
    void ResetAfterRecording() override { ++resets; }
};

// The shell's main window as far as the core posts to it.
class ShellWindowDouble : public SOUI::SHostWnd {
public:
    std::vector<std::pair<SOUI::UINT, SOUI::WPARAM>> messages;
    SOUI::BOOL ProcessWindowMessage(SOUI::HWND, SOUI::UINT msg, SOUI::WPARAM wp, SOUI::LPARAM, SOUI::LRESULT& res,
                                    SOUI::DWORD) override {
        if (msg != 0x479 && msg != 0x69A && msg != SOUI::WM_HOTKEY) return FALSE;
        messages.push_back({msg, wp});
        res = 0;
        return TRUE;
    }
    int Count(SOUI::UINT msg, int wp = -1) const {
        int n = 0;
        for (auto& [m, w] : messages) n += m == msg && (wp < 0 || int(w) == wp);
        return n;
    }
};

class PowerStub : public ombrilo::desktop::IPowerService {
public:
    int hibernates = 0, powerOffs = 0;
    int InhibitSleep(const std::string&, const std::string&) override { return -1; }
    bool Hibernate() override { return ++hibernates, true; }
    bool PowerOff() override { return ++powerOffs, true; }
    bool Reboot() override { return false; }
    bool LogOut() override { return false; }
};

using namespace ombrilo::modes::test;
namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::wstring Tr(const wchar_t* text) { return ombrilo::core::TrText(text).c_str(); }

// One business object for the whole program, as in the application.
struct Shared {
    UiDouble ui;
    ShellWindowDouble mainWindow;
    PowerStub power;
    CBllMain* bll = nullptr;
};

inline Shared& Env() {
    static Shared* shared = nullptr;
    if (!shared) {
        shared = new Shared();
        CBllMain::SetUI(&shared->ui);
        shared->mainWindow.Create(0);
        ombrilo::modes::SetMainWindow(shared->mainWindow.m_hWnd);
        ombrilo::desktop::SetPowerService(&shared->power);
        shared->bll = CBllMain::Instance();
        shared->bll->Start();
    }
    return *shared;
}

class BllEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        if (!CBllMain::Existing()) return;
        CBllMain::Release();
        CBllMain::SetUI(nullptr);
        ombrilo::desktop::SetPowerService(nullptr);
    }
};

// A window of another program, as the picker would hand it over.
struct ProbeWindow {
    QProcess process;
    XWnd window = 0;
    std::wstring title;
    // colour: the window's background as RRGGBB, white when empty.
    explicit ProbeWindow(const QString& title_, const QString& colour = {}) {
        QStringList args{title_};
        title = title_.toStdWString();
        if (!colour.isEmpty()) args << "" << colour;
        process.start(QString(OMBRILO_BIN_DIR) + "/tests/ombrilo_probe_window", args);
        window = FindWindowWait(L"Probe", title, 10000);
    }
    ~ProbeWindow() {
        process.kill();
        process.waitForFinished(5000);
    }
};

class BllRecord : public ::testing::Test {
protected:
    void SetUp() override {
        Shared& env = Env();
        bll = env.bll;
        ctrl = bll->GetRecordCtrl();
        CFileSetting& s = *bll->GetSetting();
        s.out_dir = ombrilo::WidePath(TestFolder() / "out");
        s.video_format = GetFormatInfo(L"MP4");
        s.audio_format = GetFormatInfo(L"MP3");
        s.window_enable_countdown = 0;
        s.source.microphone.enable = 0;
        s.source.system.enable = 0;
        s.source.click_sound_enable = 0;
        s.auto_stop_enable = 0;
        s.auto_stop_ended_action = 0;
        s.subsection_open = 0;
        s.compat_enableHardcore = 0;
        CBllMain::SetFreeSpaceProvider(nullptr);
        ctrl->SwitchMode(L"Full Screen");
        env.ui = UiDouble();
        env.mainWindow.messages.clear();
        env.power = PowerStub();
        filesBefore.clear();
        for (const CRecFileItem& item : bll->GetFileList()->GetItems()) filesBefore.insert(item.path);
    }
    void TearDown() override {
        if (!bll->IsIdle()) {
            ctrl->SetRecord(0, 0);
            PumpUntil([&] { return Env().ui.resets > 0 && bll->IsIdle(); }, 20000);
        }
        bll->Remove(CBllMain::kExitAfterRecording);
        ombrilo::desktop::SetPowerService(&Env().power);
        bll->RunPendingPowerAction();
    }
    UiDouble& Ui() { return Env().ui; }

    // Starts through the record button and waits until the output runs.
    IRecOutput* StartRecording() {
        EXPECT_EQ(bll->ToggleRecord(), 1);
        IRecOutput* out = ctrl->GetOutput();
        // Running, and the start handled: the receiver names the new file.
        EXPECT_TRUE(PumpUntil(
            [&] {
                return out->Has(kRecActive) && ctrl->GetNormalRecall()->GetFilePath() == StrU82W(out->GetParams().path);
            },
            20000));
        return out;
    }
    // Waits for the end-of-recording handler, the record bar's ticks running
    // meanwhile when asked.
    bool WaitForEnd(int ends, bool tick, int ms = 20000) {
        QElapsedTimer t;
        t.start();
        qint64 nextTick = 1000;
        while (Ui().resets <= ends && t.elapsed() < ms) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (tick && t.elapsed() >= nextTick && !bll->IsIdle()) {
                bll->OnRecordTick(int(nextTick / 1000));
                nextTick += 1000;
            }
        }
        return Ui().resets > ends;
    }
    // Hands the probe's window to the window picker's double once the window
    // manager has framed it; false when it never shows.
    bool PickProbeWindow(const ProbeWindow& probe, CRecRect& frame) {
        if (!probe.window || !PumpUntil([&] { return GetWindowFrameRect(probe.window, frame) && frame.Width() > 200; }))
            return false;
        Ui().pickerAnswer = kModeDone;
        Ui().picked.hwnd = probe.window;
        Ui().picked.className = L"Probe";
        Ui().picked.title = probe.title;
        Ui().picked.exePath = StrU82W(std::string(OMBRILO_BIN_DIR) + "/tests/ombrilo_probe_window");
        return true;
    }
    // Stops the recording and waits for its end: the files it added to the
    // list.
    std::vector<CRecFileItem> StopAndList() {
        ctrl->SetRecord(0, 0);
        EXPECT_TRUE(WaitForEnd(0, false));
        return NewFiles();
    }
    // The list's items that this test added.
    std::vector<CRecFileItem> NewFiles() {
        std::vector<CRecFileItem> added;
        for (const CRecFileItem& item : bll->GetFileList()->GetItems())
            if (!filesBefore.count(item.path)) added.push_back(item);
        return added;
    }

    CBllMain* bll = nullptr;
    CRecordCtrl* ctrl = nullptr;
    std::set<std::wstring> filesBefore;
};

// Chooses the test camera's first device at 320x240 for a camera of a scene
// and switches it on through the camera manager.
inline void StartTestCamera(IRecSrcDShow* cam) {
    CCameraDevMgr* mgr = CCameraDevMgr::Instance();
    ASSERT_TRUE(PumpUntil([&] { return mgr->GetLoadingCount() == 0; }));
    cam->SetDeviceId("testpattern:0");
    cam->SetResType(1);
    cam->SetResolution("320x240");
    mgr->RegisterSource(cam, true);
    mgr->PostActivate(cam, true);
    ASSERT_TRUE(PumpUntil([&] { return mgr->GetLoadingCount() == 0 && cam->IsActive(); }));
}

inline bool WaitForCameraSize(IRecTask* scene, IRecSrc* cam, int w, int h) {
    return PumpUntil(
        [&] {
            CRecRect b = scene->GetBoundingRect(cam->GetName());
            return b.Width() == w && b.Height() == h;
        },
        15000);
}

// The business object's test program: the engine on the test display, the
// test-pattern camera, and the business object released at the end.
inline int RunBllTests(int argc, char** argv) {
    ::testing::AddGlobalTestEnvironment(new BllEnvironment());
    return ombrilo::modes::test::RunModesTests(argc, argv);
}

}  // namespace ombrilo::core::test
