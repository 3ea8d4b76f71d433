// The business object recording the other modes for real: split parts, the
// test-pattern camera alone and over the screen, a second monitor, and a
// recorded window that is closed and started again. Files are probed and
// their pictures decoded with the FFmpeg programs.
#include <QImage>

#include <cstdlib>
#include <filesystem>

#include "engine/IRecSrc.h"
#include "engine/IRecSrcDevices.h"
#include "engine/IRecTask.h"
#include "modes/CameraDevMgr.h"
#include "modes/SceneLookup.h"
#include "platform/modules/testkit/MediaCheck.h"
#include "core/tests/BllMainTestUtil.h"
#include "core/tests/RecordedPicture.h"

using namespace ombrilo::core::test;
using namespace ombrilo::modes::test;
namespace fs = std::filesystem;
namespace testkit = ombrilo::testkit;

namespace {

// The recorded files that lie in the output folder, by extension.
std::set<std::wstring> FilesInOutput(CBllMain* bll, const char* ext) {
    std::set<std::wstring> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(StrW2U8(bll->GetSetting()->out_dir), ec))
        if (e.path().extension() == ext) found.insert(StrU82W(e.path().string()));
    return found;
}

class BllModes : public BllRecord {
protected:
    // Records for `ms` and waits until the recording is listed.
    std::vector<CRecFileItem> Record(int ms) {
        StartRecording();
        Pump(ms);
        return StopAndList();
    }
};

TEST_F(BllModes, SplitByTimeListsEveryPartAndEachPlays) {
    CFileSetting& s = *bll->GetSetting();
    s.subsection_open = 1;
    s.subsection_type = 1;
    s.subsection_duration = 1000;
    auto files = Record(3500);
    s.subsection_open = 0;
    // Three whole seconds and a last short part; on a loaded machine the
    // first frames may come late, so the last part may be missing.
    ASSERT_GE(files.size(), 3u);
    EXPECT_LE(files.size(), 4u);
    std::set<std::wstring> listed;
    for (const CRecFileItem& f : files) listed.insert(f.path);
    EXPECT_EQ(listed, FilesInOutput(bll, ".mp4"));
    // One recording: the parts share the first part's stamp and count up.
    const std::string first = fs::path(StrW2U8(*listed.begin())).filename().string();
    ASSERT_EQ(first.substr(17), "_1.mp4");
    int part = 0;
    double total = 0;
    for (const std::wstring& path : listed) {
        const std::string name = fs::path(StrW2U8(path)).filename().string();
        SCOPED_TRACE(name);
        EXPECT_EQ(name.substr(0, 17), first.substr(0, 17));
        EXPECT_EQ(name.substr(17), "_" + std::to_string(++part) + ".mp4");
        std::string errors;
        EXPECT_TRUE(testkit::DecodesCleanly(StrW2U8(path), &errors)) << errors;
        Probe p = FfProbe(path);
        EXPECT_EQ(p.width, 640);
        EXPECT_EQ(p.height, 360);
        if (part < int(listed.size())) {
            EXPECT_NEAR(p.duration, 1.0, 0.3);
        }
        total += p.duration;
    }
    EXPECT_NEAR(total, 3.5, 1.0);
}

TEST_F(BllModes, WebcamModeRecordsTheTestCameraAtItsSize) {
    ASSERT_EQ(ctrl->SwitchMode(L"Webcam"), 1);
    IModeBuilder* mode = bll->GetModeList()->GetCurBuilder();
    ASSERT_EQ(mode->GetModeType(), kModeDshow);
    IRecTask* scene = mode->GetScene();
    // The camera comes from the camera manager's restore.
    ASSERT_TRUE(PumpUntil([&] { return !scene->ListOfType(kRecSrcDShow).empty(); }, 15000));
    auto* cam = dynamic_cast<IRecSrcDShow*>(scene->ListOfType(kRecSrcDShow)[0]);
    ASSERT_NE(cam, nullptr);
    StartTestCamera(cam);
    ASSERT_TRUE(WaitForCameraSize(scene, cam, 320, 240));

    Ui().cameraWindows.clear();
    auto files = Record(2000);
    ASSERT_EQ(files.size(), 1u);
    // Its recording window showed the scene while it recorded, and was
    // dropped at the stop.
    const std::vector<std::pair<bool, IRecTask*>> windows{{true, scene}, {false, nullptr}};
    EXPECT_EQ(Ui().cameraWindows, windows);
    EXPECT_EQ(mode->GetModeWindow(), 0u);
    Probe p = FfProbe(files[0].path);
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 240);
    EXPECT_NEAR(p.duration, 2.0, 0.6);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_COLOUR(FrameColour(files[0].path, 1.0, 40 + 80 * i, 120), kBars[i], 40);
    }
    CCameraDevMgr::Instance()->PostActivate(cam, false);
    EXPECT_TRUE(PumpUntil([&] { return CCameraDevMgr::Instance()->GetLoadingCount() == 0; }));
}

// A camera chosen in a screen mode is the webcam window's; one chosen in the
// camera mode is that mode's own, and the other camera keeps its device.
TEST_F(BllModes, CameraChoiceGoesToTheWebcamWindowInScreenModesAndToTheCameraModeInIt) {
    using ombrilo::core::kModeCameraWindowName;
    using ombrilo::core::kModeWebcamName;
    CCameraDevMgr* mgr = CCameraDevMgr::Instance();
    ASSERT_TRUE(PumpUntil([&] { return mgr->GetLoadingCount() == 0; }));
    CCameraDevMgr::DeviceMap devices;
    ASSERT_EQ(mgr->GetDeviceList(devices), 0);
    ASSERT_EQ(devices["Ombrilo Test Camera1"], "testpattern:1");
    CModeList* modes = bll->GetModeList();
    auto idOf = [&](const wchar_t* mode) {
        IRecSrcDShow* cam = FindSourceDShow(modes->GetScene(mode), kRecSrcDShow);
        return cam ? cam->GetDeviceId() : std::string("(no camera)");
    };
    ASSERT_EQ(ctrl->SwitchMode(kModeWebcamName), 1);
    ASSERT_TRUE(PumpUntil([&] { return idOf(kModeWebcamName) != "(no camera)"; }, 15000));
    ASSERT_TRUE(PumpUntil([&] { return idOf(kModeCameraWindowName) != "(no camera)"; }, 15000));

    const struct {
        const wchar_t* mode;
        const wchar_t* device;
        std::string window, webcam;  // device ids afterwards
    } steps[] = {
        {L"Full Screen", L"Ombrilo Test Camera1", "testpattern:1", ""},
        {kModeWebcamName, L"Ombrilo Test Camera", "testpattern:1", "testpattern:0"},
        {kModeWebcamName, L"", "testpattern:1", ""},
        {L"Custom", L"", "", ""},
    };
    ASSERT_EQ(ctrl->SetCameraDevice(L""), kModeDone);
    for (const auto& step : steps) {
        SCOPED_TRACE(StrW2U8(std::wstring(step.mode) + L" <- " + step.device));
        ASSERT_EQ(ctrl->SwitchMode(step.mode), 1);
        EXPECT_EQ(ctrl->SetCameraDevice(step.device), kModeDone);
        EXPECT_EQ(idOf(kModeCameraWindowName), step.window);
        EXPECT_EQ(idOf(kModeWebcamName), step.webcam);
    }
    ASSERT_EQ(ctrl->SwitchMode(L"Full Screen"), 1);
}

TEST_F(BllModes, FullScreenWithTheCameraAtTheBottomRightRecordsBoth) {
    ColourPatch screen(0, 0, 640, 360, 0x2080C0);
    std::system("xdotool mousemove 630 10");
    IModeBuilder* mode = bll->GetModeList()->GetCurBuilder();
    ASSERT_EQ(mode->GetModeType(), kModeFullscreen);
    IRecTask* scene = mode->GetScene();
    auto* cam = dynamic_cast<IRecSrcDShow*>(scene->CreateSource(kRecSrcDShow));
    ASSERT_NE(cam, nullptr);
    StartTestCamera(cam);
    ASSERT_TRUE(WaitForCameraSize(scene, cam, 320, 240));
    ASSERT_TRUE(AnchorSourceBottomRight(scene, cam, 0, 0));

    auto files = Record(2000);
    ASSERT_EQ(files.size(), 1u);
    Probe p = FfProbe(files[0].path);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 360);
    EXPECT_COLOUR(FrameColour(files[0].path, 1.0, 100, 100), QColor(0x20, 0x80, 0xC0), 24);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_COLOUR(FrameColour(files[0].path, 1.0, 320 + 40 + 80 * i, 240), kBars[i], 40);
    }
    CCameraDevMgr::Instance()->RegisterSource(cam, false);
    scene->RemoveAllOfType(kRecSrcDShow);
}

TEST_F(BllModes, SecondMonitorIsRecordedAndScreenshotWithItsOwnPixels) {
    ASSERT_EQ(std::system("xrandr --setmonitor RecLeft 320/50x360/60+0+0 screen && "
                          "xrandr --setmonitor RecRight 320/50x360/60+320+0 none"),
              0);
    ColourPatch left(0, 0, 320, 360, 0xC03020);
    ColourPatch right(320, 0, 320, 360, 0x20B040);
    std::system("xdotool mousemove 10 10");
    MonitorRectMap monitors;
    GetMonitorRects(monitors);
    int second = -1;
    for (const auto& [value, rect] : monitors)
        if (rect == CRecRect(320, 640, 0, 360)) second = value;
    ASSERT_NE(second, -1) << monitors.size() << " monitors";
    IRecSrcMonitor* mon = bll->GetModeList()->GetCurMonitorSource(kRecSrcMonitor);
    ASSERT_NE(mon, nullptr);
    const int before = mon->GetMonitor();
    EXPECT_EQ(ctrl->SelectMonitor(second), 1);
    IModeBuilder* mode = bll->GetModeList()->GetCurBuilder();
    EXPECT_EQ(mode->GetCanvasSize(), std::make_pair(320, 360));

    StartRecording();
    mode->Screenshot();
    Pump(1500);
    auto files = StopAndList();
    ASSERT_EQ(files.size(), 1u);
    Probe p = FfProbe(files[0].path);
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 360);
    EXPECT_COLOUR(FrameColour(files[0].path, 1.0, 160, 180), QColor(0x20, 0xB0, 0x40), 24);
    EXPECT_COLOUR(FrameColour(files[0].path, 1.0, 4, 180), QColor(0x20, 0xB0, 0x40), 24);

    ASSERT_EQ(Ui().flashes.size(), 1u);
    EXPECT_EQ(Ui().flashes[0], CRecRect(320, 640, 0, 360));
    auto shots = FilesInOutput(bll, ".png");
    ASSERT_EQ(shots.size(), 1u);
    QImage shot(QString::fromStdWString(*shots.begin()));
    ASSERT_EQ(shot.size(), QSize(320, 360));
    EXPECT_EQ(shot.pixelColor(160, 180).name(), "#20b040");
    EXPECT_EQ(shot.pixelColor(0, 0).name(), "#20b040");

    std::system("xrandr --delmonitor RecRight; xrandr --delmonitor RecLeft");
    ctrl->SelectMonitor(before);
}

TEST_F(BllModes, WindowModeFollowsTheWindowWhenItsProgramStartsAgain) {
    auto probe = std::make_unique<ProbeWindow>("rec-restart-probe");
    CRecRect frame;
    ASSERT_TRUE(PickProbeWindow(*probe, frame));
    ASSERT_EQ(bll->SelectMode(55, 50), kModeDone);
    IModeBuilder* mode = bll->GetModeList()->GetCurBuilder();
    auto* src = dynamic_cast<IRecSrcWindow*>(mode->GetScene()->ListOfType(kRecSrcWindow)[0]);
    ASSERT_NE(src, nullptr);

    StartRecording();
    Pump(1500);
    // The program ends and comes back with a green window of the same title.
    probe.reset();
    probe = std::make_unique<ProbeWindow>("rec-restart-probe", "20C040");
    // The X server may give the new window the old one's id.
    ASSERT_NE(probe->window, 0u);
    EXPECT_TRUE(PumpUntil([&] { return FindWindowOfSource(src) == probe->window; }));
    Pump(2500);
    EXPECT_FALSE(bll->IsIdle());
    auto files = StopAndList();
    ASSERT_EQ(files.size(), 1u);
    Probe p = FfProbe(files[0].path);
    ASSERT_GT(p.duration, 3.0);
    const int cx = (frame.Width() & ~3) / 2, cy = (frame.Height() & ~1) / 2;
    EXPECT_COLOUR(FrameColour(files[0].path, 0.5, cx, cy), QColor(Qt::white), 24);
    EXPECT_COLOUR(FrameColour(files[0].path, p.duration - 0.5, cx, cy), QColor(0x20, 0xC0, 0x40), 24);
    ctrl->SwitchMode(L"Full Screen");
}

TEST_F(BllModes, WindowScreenshotShowsTheWindowUnderAnotherOne) {
    ProbeWindow probe("rec-covered-probe", "3050D0");
    CRecRect frame;
    ASSERT_TRUE(PickProbeWindow(probe, frame));
    ASSERT_EQ(bll->SelectMode(55, 50), kModeDone);
    IModeBuilder* mode = bll->GetModeList()->GetCurBuilder();
    StartRecording();
    // An unmanaged window over all of it: raising the probe cannot uncover it.
    ColourPatch cover(frame.left, frame.top, frame.Width(), frame.Height(), 0xE0A010);
    Pump(300);
    mode->Screenshot();
    ctrl->SetRecord(0, 0);
    ASSERT_TRUE(WaitForEnd(0, false));
    ASSERT_EQ(Ui().flashes.size(), 1u);
    EXPECT_EQ(Ui().flashes[0], frame);
    auto shots = FilesInOutput(bll, ".png");
    ASSERT_EQ(shots.size(), 1u);
    QImage shot(QString::fromStdWString(*shots.begin()));
    ASSERT_FALSE(shot.isNull());
    // The window's own pixels with its frame, the flashed size: its colour
    // everywhere inside.
    EXPECT_EQ(shot.size(), QSize(frame.Width(), frame.Height()));
    SysRect inside;
    ASSERT_TRUE(GetXWindowRect(probe.window, inside));
    const QPoint origin(inside.left - frame.left, inside.top - frame.top);
    for (QPoint at : {QPoint(1, 1), QPoint(100, 60), QPoint(198, 118)})
        EXPECT_EQ(shot.pixelColor(origin + at).name(), "#3050d0") << at.x() << "," << at.y();
    ctrl->SwitchMode(L"Full Screen");
}

}  // namespace

int main(int argc, char** argv) { return RunBllTests(argc, argv); }
