// The webcam window over the test-pattern camera of the "Container for the
// webcam window" mode: the picture arrives, turns and mirrors only in the
// window, the window keeps the camera's shape, and closing it clears the
// camera.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/MgrMainThreadTask.h"
#include "core/BllMain.h"
#include "core/FileSetting.h"
#include "core/ModeList.h"
#include "core/RecordCtrl.h"
#include "dialogs/CameraDuplicator.h"
#include "dialogs/SDlgCamera.h"
#include "dialogs/SDlgCameraControls.h"
#include "common/FileIni.h"
#include "common/StrConv.h"
#include "engine/ObsRecSrcDevices.h"
#include "platform/soui/HostWidget.h"
#include "platform/soui/SComboBox.h"
#include "shell/ProgramWiring.h"
#include <climits>
#include "dialogs/SDlgDShow.h"
#include "dialogs/SDlgSelectVolume.h"
#include "dialogs/tests/ScreenShot.h"
#include "engine/CaptureEngine.h"
#include "engine/EngineHelpers.h"
#include "engine/IRecOutput.h"
#include "engine/IRecSrcDevices.h"
#include "engine/IRecTask.h"
#include "modes/CameraDevMgr.h"
#include "modes/IModeBuilder.h"
#include "modes/SceneLookup.h"
#include "platform/soui/SSkin.h"
#include "platform/soui/SSlider.h"
#include "platform/soui/STabCtrl.h"
#include "uikit/ModalWndStack.h"
#include "uikit/tests/ProgramUi.h"
#include "uikit/SDlgBaseWnd.h"
#include "uikit/tests/BasesTestUtil.h"

using namespace SOUI;
using ombrilo::core::kModeCameraWindowName;
using ombrilo::dialogs::test::Shot;
using ombrilo::uikit::test::WaitFor;

namespace {

// A click in the middle of a button: the window's resize border lies over
// the toolbar's outer pixels.
void Press(SWindow* button) {
    ASSERT_TRUE(button);
    kittest::Click(button, QPoint(button->width() / 2, button->height() / 2));
}

TEST(CameraWindow, ShapeRules) {
    // Dragging edges of a window at 16:9, at least 200 wide.
    const CRect start(100, 100, 740, 460);
    struct {
        int edge;
        CRect proposed, expected;
    } cases[] = {
        {SDlgCamera::kRight, {100, 100, 900, 460}, {100, 100, 900, 550}},
        {SDlgCamera::kLeft, {20, 100, 740, 460}, {20, 55, 740, 460}},
        {SDlgCamera::kBottom, {100, 100, 740, 640}, {100, 100, 1060, 640}},
        {SDlgCamera::kTopLeft, {0, 10, 740, 460}, {-60, 10, 740, 460}},
        {SDlgCamera::kBottomLeft, {0, 100, 740, 550}, {-60, 100, 740, 550}},
        {SDlgCamera::kTopRight, {100, 10, 900, 460}, {100, 10, 900, 460}},
        {SDlgCamera::kRight, {100, 100, 150, 460}, {100, 100, 300, 212}},  // below the minimum width
    };
    for (const auto& c : cases) EXPECT_EQ(SDlgCamera::KeepAspect(c.proposed, c.edge, 16, 9, 200), c.expected) << c.edge;
    // No shape known: free.
    EXPECT_EQ(SDlgCamera::KeepAspect(start, SDlgCamera::kRight, 0, 9, 200), start);

    struct {
        const wchar_t* text;
        bool ok;
        int w, h;
    } sizes[] = {{L"1280x720", true, 1280, 720}, {L"640x480x2", true, 640, 2}, {L"none", false, 0, 0}};
    for (const auto& c : sizes) {
        int w = 0, h = 0;
        EXPECT_EQ(SDlgCamera::ParseResolution(c.text, w, h), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(std::pair(w, h), std::pair(c.w, c.h)) << c.text;
        }
    }
}

TEST(CameraWindow, ShowsTurnsAndMirrorsTheCameraPictureAndCloseClearsTheCamera) {
    CCameraDevMgr* mgr = CCameraDevMgr::Instance();
    int loaded = 0;
    mgr->PostLoadDevices([&](int, int, int) { return ++loaded; });
    ASSERT_TRUE(WaitFor([&] { return loaded == 1; }, 20000));
    CCameraDevMgr::DeviceMap devices;
    ASSERT_EQ(mgr->GetDeviceList(devices), 0);
    ASSERT_FALSE(devices.empty());

    CModeList* modes = CBllMain::Instance()->GetModeList();
    IModeBuilder* container = modes->GetOrCreate(kModeCameraWindowName, kModeCamera);
    ASSERT_TRUE(container);
    modes->SetCurrent(kModeCameraWindowName);
    ASSERT_TRUE(WaitFor([&] { return FindSourceDShow(container->GetScene(), kRecSrcDShow) != nullptr; }, 20000));
    IRecSrcDShow* camera = FindSourceDShow(container->GetScene(), kRecSrcDShow);
    // The one device at 640 x 360.
    for (const auto& [name, id] : devices)
        if (id == "testpattern:1") {
            ASSERT_EQ(container->SetDevice(SStrFromUtf8(name)), kModeDone);
        }
    ASSERT_EQ(camera->GetDeviceId(), "testpattern:1");
    camera->SetActive(true);

    SDlgCamera* dlg = SDlgCamera::Instance();
    ASSERT_TRUE(dlg->InitHidden());
    EXPECT_FALSE(dlg->GetHostWidget()->isVisible());
    dlg->Show(true);
    ASSERT_TRUE(WaitFor([&] { return dlg->GetHostWidget()->isVisible(); }));
    ASSERT_EQ(dlg->GetCameraSource(), camera);
    CCameraDuplicator* dup = dlg->GetDuplicator();
    ASSERT_TRUE(dup);
    ASSERT_TRUE(WaitFor([&] { return dup->GetFrameCount() > 2; }, 20000)) << "no camera frames reached the window";
    // First show with the picture: top-right corner of the desktop, at the camera's shape.
    CRect rc = dlg->GetWindowRect();
    EXPECT_EQ(rc.right, 1280);
    EXPECT_EQ(rc.top, 0);
    EXPECT_EQ(rc.Height(), rc.Width() * 360 / 640);
    EXPECT_EQ(dup->GetPicture().size(), QSize(640, 360));
    // The pointer over the window shows the toolbar.
    dlg->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    EXPECT_EQ(dlg->FindChildByName2<STabCtrl>(L"tab_tool")->GetCurSel(), 0);
    EXPECT_TRUE(WaitFor([&] { return dlg->FindChildByName(L"wnd_tool_content")->isVisible(); }));
    kittest::Pump(100);
    Shot("webcam_window");

    // Four turns bring the picture and the window back; one turn stands them on end.
    const CSize shape = rc.Size();
    Press(dlg->FindChildByName(L"btn_rotate"));
    EXPECT_EQ(dlg->GetRotation(), 90);
    EXPECT_EQ(dlg->GetWindowRect().Size(), CSize(shape.cy, shape.cx));
    EXPECT_EQ(dup->GetPicture().size(), QSize(360, 640));
    for (int i = 0; i < 3; ++i) Press(dlg->FindChildByName(L"btn_rotate"));
    EXPECT_EQ(dlg->GetRotation(), 0);
    EXPECT_EQ(dlg->GetWindowRect().Size(), shape);
    EXPECT_EQ(dlg->GetWindowRect().TopLeft(), rc.TopLeft());

    // Mirroring starts from -1: the first click mirrors.
    EXPECT_EQ(dlg->GetMirror(), -1);
    Press(dlg->FindChildByName(L"btn_mirror"));
    EXPECT_EQ(dlg->GetMirror(), 1);
    EXPECT_EQ(dup->GetMirror(), 1);
    Press(dlg->FindChildByName(L"btn_mirror"));
    EXPECT_EQ(dup->GetMirror(), -1);

    // Dragging the right edge keeps the camera's shape.
    RECT drag{rc.left, rc.top, rc.left + 500, rc.bottom};
    dlg->SendMessage(WM_SIZING, SDlgCamera::kRight, LPARAM(&drag));
    EXPECT_EQ(drag.bottom - drag.top, 500 * 360 / 640);

    // The window manager's close only hides; the close button also clears the camera.
    dlg->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_FALSE(dlg->GetHostWidget()->isVisible());
    EXPECT_EQ(camera->GetDeviceId(), "testpattern:1");
    dlg->Show(true);
    // Later shows leave the window where it is.
    EXPECT_EQ(dlg->GetWindowRect().TopLeft(), rc.TopLeft());
    Press(dlg->FindChildByName(L"btn_close"));
    EXPECT_FALSE(dlg->GetHostWidget()->isVisible());
    EXPECT_EQ(camera->GetDeviceId(), "");
    SDlgCamera::DestroyInstance();
}

std::wstring SkinName(SWindow* w) { return w->GetSkin() ? std::wstring(w->GetSkin()->GetName()) : L"<none>"; }

// The open volume pop-up's slider, or null.
SSliderBar* PopupSlider() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        for (QWidget* w : top->findChildren<QWidget*>())
            if (auto* s = dynamic_cast<SSliderBar*>(w); s && s->GetName() == L"sldr_volume") return s;
    }
    return nullptr;
}

// Opens a volume pop-up with its button, clicks its slider at a height (0 the
// top, 1 the bottom) and closes it with a click outside.
void SetVolumeWith(SWindow* button, double height) {
    QTimer::singleShot(0, [button, height] {
        SSliderBar* slider = nullptr;
        if (!WaitFor([&] { return (slider = PopupSlider()) != nullptr; }, 20000)) {
            ADD_FAILURE() << "no volume pop-up";
            return;
        }
        // Over its button: centred, its lower edge 5 pixels above it.
        const CRect popup = slider->GetContainer()->GetWindowRect();
        const CRect a = button->GetWindowRect();
        POINT anchor{a.left, a.top};
        button->GetContainer()->ClientToScreen(&anchor);
        EXPECT_EQ(popup.bottom, anchor.y - 5);
        EXPECT_NEAR(popup.left + popup.Width() / 2, anchor.x + a.Width() / 2, 1);
        const int y = std::clamp(int(slider->height() * height), 1, slider->height() - 2);
        kittest::Click(slider, QPoint(slider->width() / 2, y));
        SDlgHoverBase::MouseHookProc(WM_LBUTTONUP, POINT{1, 1});
    });
    Press(button);
}

TEST(CameraRecordingWindow, SizedByTheCanvasNotClosableByTheUserVolumesFromThePopup) {
    EXPECT_EQ(SDlgSelectVolume::PositionOfVolume(1.0f), 100);
    EXPECT_FLOAT_EQ(SDlgSelectVolume::VolumeOfPosition(0), 0.0f);
    EXPECT_FLOAT_EQ(SDlgSelectVolume::VolumeOfPosition(80), 0.8f);

    CModeList* modes = CBllMain::Instance()->GetModeList();
    IModeBuilder* webcam = modes->GetOrCreate(ombrilo::core::kModeWebcamName, kModeDshow);
    ASSERT_TRUE(webcam);
    modes->SetCurrent(ombrilo::core::kModeWebcamName);
    ASSERT_TRUE(WaitFor([&] { return FindSourceDShow(webcam->GetScene(), kRecSrcDShow) != nullptr; }, 20000));
    webcam->ResizeCanvas(640, 480);
    CSourceSetting& audio = CBllMain::Instance()->GetSetting()->source;
    audio.microphone.enable = 1;
    audio.system.enable = 0;

    SDlgDShow dlg;
    ASSERT_TRUE(dlg.CreateHidden());
    // No recording: the texts keep their first values.
    EXPECT_EQ(std::wstring(dlg.FindChildByName(L"txt_duration")->GetWindowText()), L"00:00:00");
    EXPECT_TRUE(dlg.FindChildByName(L"btn_volume_system")->IsDisabled());
    // During the countdown the output exists but has not started: the
    // window's updates show a zero time, not a blank one.
    IRecOutput* armed = CCaptureEngine::Instance()->CreateOutput(0);
    ASSERT_TRUE(armed);
    webcam->SetOutput(armed);
    SWindow* size = dlg.FindChildByName(L"txt_file_size");
    const std::wstring firstSize = size->GetWindowText();
    dlg.ShowPreview(true);
    ASSERT_TRUE(WaitFor([&] { return dlg.GetHostWidget()->isVisible(); }));
    EXPECT_TRUE(WaitFor([&] { return std::wstring(size->GetWindowText()) != firstSize; }, 10000)) << "no update ran";
    EXPECT_EQ(std::wstring(dlg.FindChildByName(L"txt_duration")->GetWindowText()), L"00:00:00");
    webcam->SetOutput(nullptr);
    CCaptureEngine::Instance()->FreeOutput(&armed);
    const CRect rc = dlg.GetWindowRect();
    // 88 pixels for the caption and the buttons under the picture.
    EXPECT_EQ(rc.Height(), rc.Width() * 480 / 640 + 88);
    const auto& tops = CModalWndStack::Instance()->GetTopWnds();
    EXPECT_NE(std::find(tops.begin(), tops.end(), dlg.m_hWnd), tops.end());
    kittest::Pump(300);
    Shot("webcam_recording_window");

    // Only the mode closes it.
    dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_TRUE(dlg.GetHostWidget()->isVisible());
    // Maximising swaps the buttons.
    dlg.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    EXPECT_TRUE(WaitFor([&] { return dlg.FindChildByName(L"btn_restore")->IsVisible(); }));
    EXPECT_FALSE(dlg.FindChildByName(L"btn_max")->IsVisible());
    dlg.SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    EXPECT_TRUE(WaitFor([&] { return dlg.FindChildByName(L"btn_max")->IsVisible(); }));

    // The slider's top is full volume, its bottom silence, shown on the button.
    SWindow* mic = dlg.FindChildByName(L"btn_volume_microphone");
    SetVolumeWith(mic, 0.0);
    EXPECT_GT(audio.microphone.volume, 0.95f);
    EXPECT_EQ(SkinName(mic), L"vcd_btn_microphone_normal");
    SetVolumeWith(mic, 1.0);
    EXPECT_LT(audio.microphone.volume, 0.05f);
    EXPECT_EQ(SkinName(mic), L"vcd_btn_microphone_mute");

    dlg.ShowPreview(false);
    EXPECT_FALSE(dlg.GetHostWidget()->isVisible());
    const auto& after = CModalWndStack::Instance()->GetTopWnds();
    EXPECT_EQ(std::find(after.begin(), after.end(), dlg.m_hWnd), after.end());
}

// The webcam window's settings button opens the camera's own controls: read
// from the device, applied as they change, kept by OK for the next runs,
// put back by Cancel.
SDlgCameraControls* OpenControls() {
    SDlgCameraControls* found = nullptr;
    WaitFor(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* host = dynamic_cast<HostWidget*>(w); host && w->isVisible() && host->m_host)
                    if (auto* d = dynamic_cast<SDlgCameraControls*>(host->m_host)) found = d;
            return found != nullptr;
        },
        20000);
    return found;
}

int DeviceValue(IRecSrcDShow* camera, uint32_t id) {
    for (const CameraControl& c : camera->GetControls())
        if (c.id == id) return c.value;
    return INT_MIN;
}

TEST(CameraWindow, SettingsButtonShowsTheDevicesControls) {
    constexpr uint32_t kBrightness = 0x00980900, kAutoWb = 0x0098090c, kWbTemperature = 0x0098091a;
    constexpr uint32_t kPowerLine = 0x00980918;
    int loaded = 0;
    CCameraDevMgr::Instance()->PostLoadDevices([&](int, int, int) { return ++loaded; });
    ASSERT_TRUE(WaitFor([&] { return loaded == 1; }, 20000));
    CModeList* modes = CBllMain::Instance()->GetModeList();
    IModeBuilder* container = modes->GetOrCreate(kModeCameraWindowName, kModeCamera);
    ASSERT_TRUE(container);
    modes->SetCurrent(kModeCameraWindowName);
    ASSERT_TRUE(WaitFor([&] { return FindSourceDShow(container->GetScene(), kRecSrcDShow) != nullptr; }, 20000));
    IRecSrcDShow* camera = FindSourceDShow(container->GetScene(), kRecSrcDShow);
    CCameraDevMgr::DeviceMap devices;
    ASSERT_EQ(CCameraDevMgr::Instance()->GetDeviceList(devices), 0);
    for (const auto& [name, id] : devices)
        if (id == "testpattern:1") {
            ASSERT_EQ(container->SetDevice(SStrFromUtf8(name)), kModeDone);
        }
    ASSERT_EQ(camera->GetDeviceId(), "testpattern:1");
    camera->SetActive(true);
    SDlgCamera* window = SDlgCamera::Instance();
    ASSERT_TRUE(window->InitHidden());
    window->Show(true);
    ASSERT_TRUE(WaitFor([&] { return window->GetHostWidget()->isVisible(); }));
    window->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    ASSERT_TRUE(WaitFor([&] { return window->FindChildByName(L"wnd_tool_content")->isVisible(); }));

    ombrilo::shell::InstallCameraSettings();
    const int before = DeviceValue(camera, kBrightness);
    int chosen = INT_MIN;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        SDlgCameraControls* dlg = OpenControls();
        if (!dlg) {
            ADD_FAILURE() << "the settings button opened no dialog";
            return;
        }
        seen = true;
        EXPECT_EQ(dlg->GetControls().size(), 7u);
        auto* combo = dynamic_cast<SComboBox*>(dlg->FindControl(kPowerLine));
        auto* slider = dynamic_cast<SSliderBar*>(dlg->FindControl(kBrightness));
        if (!combo || !slider || !dlg->FindControl(kWbTemperature) || !dlg->FindControl(kAutoWb)) {
            ADD_FAILURE() << "a control has no row";
            dlg->EndDialog(IDCANCEL);
            return;
        }
        EXPECT_EQ(combo->GetCount(), 3);
        EXPECT_EQ(combo->GetLBText(combo->GetCurSel()), L"50 Hz");
        // The temperature is the camera's own while its automatic switch is on.
        EXPECT_TRUE(dlg->FindControl(kWbTemperature)->IsDisabled());
        kittest::Click(dlg->FindControl(kAutoWb), QPoint(5, 5));
        EXPECT_EQ(DeviceValue(camera, kAutoWb), 0);
        EXPECT_FALSE(dlg->FindControl(kWbTemperature)->IsDisabled());
        kittest::Click(slider, QPoint(slider->width() * 3 / 4, slider->height() / 2));
        chosen = slider->GetValue();
        EXPECT_EQ(DeviceValue(camera, kBrightness), chosen);
        kittest::Pump(100);
        Shot("camera_settings");
        Press(dlg->FindChildByName(L"btn_ok"));
    });
    Press(window->FindChildByName(L"btn_setting"));
    ASSERT_TRUE(seen);
    EXPECT_NE(chosen, before);
    EXPECT_EQ(DeviceValue(camera, kBrightness), chosen);
    // Kept with the camera's settings for the next runs.
    std::wstring kept;
    ProfileReadString(CObsRecSrcDShow::GetControlStorePath(), L"testpattern:1", L"controls", kept);
    EXPECT_NE(kept.find(std::to_wstring(kBrightness) + L"=" + std::to_wstring(chosen)), std::wstring::npos)
        << StrW2U8(kept);

    // Cancel puts back what the device had.
    QTimer::singleShot(0, [&] {
        SDlgCameraControls* dlg = OpenControls();
        if (!dlg) {
            ADD_FAILURE() << "the settings button opened no dialog";
            return;
        }
        auto* slider = dynamic_cast<SSliderBar*>(dlg->FindControl(kBrightness));
        if (!slider) {
            ADD_FAILURE() << "no brightness row";
            dlg->EndDialog(IDCANCEL);
            return;
        }
        kittest::Click(slider, QPoint(2, slider->height() / 2));
        EXPECT_NE(DeviceValue(camera, kBrightness), chosen);
        Press(dlg->FindChildByName(L"btn_no"));
    });
    Press(window->FindChildByName(L"btn_setting"));
    EXPECT_EQ(DeviceValue(camera, kBrightness), chosen);
    IRecSrcDShow::SetConfigDialogRunner(nullptr);
    Press(window->FindChildByName(L"btn_close"));
    SDlgCamera::DestroyInstance();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("OMBRILO_CAMERA_BACKEND", "testpattern", 1);
    SApplication app(argc, argv, L"ClsOmbrilo");
    auto ui = ombrilo::uikit::test::SetupProgramUi(app);
    SetEngineProgramDir(OMBRILO_BIN_DIR);
    CCaptureEngine* engine = CCaptureEngine::Instance();
    engine->GetVideoConfig()->baseWidth = 640;
    engine->GetVideoConfig()->baseHeight = 360;
    engine->Init(0, true, true);
    // The camera manager hands its results to the main thread through a
    // window of the program's modeless base, which runs them.
    SDlgBaseWnd taskWindow(L"");
    taskWindow.Create(0);
    CMainThreadDispatcher::Instance().SetWindow(taskWindow.m_hWnd);
    CMainThreadDispatcher::Instance().FlushPending();
    int rc = RUN_ALL_TESTS();
    CBllMain::Release();
    CCameraDevMgr::Instance()->StopAll();
    CMainThreadDispatcher::Instance().SetWindow(0);
    taskWindow.DestroyWindow();
    engine->Shutdown();
    return rc;
}
