// Every container the settings offer, recorded by the business object in
// every mode that can fill it: full screen, a region, a window, the test
// camera alone and over the screen with video formats, the audio mode with
// audio formats. Each file is probed (stream kinds, picture size, duration),
// decoded whole, and its picture and sound compared with what was recorded.
#include <QElapsedTimer>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/PathUtil.h"
#include "common/AppParams.h"
#include "engine/IRecSrc.h"
#include "engine/IRecSrcDevices.h"
#include "engine/IRecTask.h"
#include "platform/modules/testkit/MediaCheck.h"
#include "core/tests/BllMainTestUtil.h"
#include "core/tests/RecordedPicture.h"

using namespace ombrilo::core::test;
using namespace ombrilo::modes::test;
namespace fs = std::filesystem;
namespace testkit = ombrilo::testkit;

namespace {

// Long enough that a file cut by half a second in either direction is caught.
constexpr int kRecordMs = 1500;

// Containers that hold no sound: their files have a picture alone even with
// the microphone on.
bool HoldsNoAudio(const std::wstring& format) { return format == L"GIF"; }

const QColor kScreen(0x20, 0x80, 0xC0), kRegion(0xC0, 0x30, 0x20), kWindow(0x30, 0x50, 0xD0);

// A place of the recorded picture and the colour it must show there.
struct Spot {
    int x, y;
    QColor colour;
    int tolerance;
};

// What a mode's files must show: the picture size and a few known spots.
struct Picture {
    int width = 0, height = 0;
    std::vector<Spot> spots;
};

// The test camera's four bars in a 320x240 picture placed at (x, y).
std::vector<Spot> BarSpots(int x, int y) {
    std::vector<Spot> spots;
    for (int i = 0; i < 4; ++i) spots.push_back({x + 40 + 80 * i, y + 120, kBars[i], 40});
    return spots;
}

class BllFormats : public BllRecord {
protected:
    void SetUp() override {
        BllRecord::SetUp();
        // The test session's 440 Hz source: every video mode records sound.
        ctrl->SetAudioSwitches(1, 0);
    }

    // Records one row with the current mode in `format` and checks the file:
    // the stream kinds the container and mode call for, the picture size, the
    // duration against the time the output ran, a clean decode, the picture's
    // spots halfway through and the test source's 440 Hz tone.
    void RecordRow(const CFormatInfo& format, const Picture& picture) {
        const std::wstring name = format.name.c_str();
        SCOPED_TRACE(StrW2U8(name));
        CFileSetting& s = *bll->GetSetting();
        const bool audioMode = format.kind == FORMAT_KIND_AUDIO;
        if (audioMode) {
            s.audio_format = format;
            // What the settings store chooses for a format: its last quality.
            s.audio_quality = format.count > 0 ? format.bitrates[format.count - 1].value : 0;
        } else {
            s.video_format = format;
        }
        std::set<std::wstring> before;
        for (const CRecFileItem& item : bll->GetFileList()->GetItems()) before.insert(item.path);
        const int ends = Ui().resets;

        StartRecording();
        QElapsedTimer ran;
        ran.start();
        Pump(kRecordMs);
        const double seconds = ran.elapsed() / 1000.0;
        ctrl->SetRecord(0, 0);
        ASSERT_TRUE(WaitForEnd(ends, false));

        std::vector<std::wstring> added;
        for (const CRecFileItem& item : bll->GetFileList()->GetItems())
            if (!before.count(item.path)) added.push_back(item.path);
        ASSERT_EQ(added.size(), 1u);
        std::wstring ext = name;
        std::transform(ext.begin(), ext.end(), ext.begin(), ::towlower);
        EXPECT_EQ(ombrilo::WidePath(fs::path(StrW2U8(added[0])).extension()), L"." + ext);

        const testkit::ProbeResult p = testkit::Probe(StrW2U8(added[0]));
        ASSERT_TRUE(p.ok) << p.error;
        const int videos = p.Count("video"), audios = p.Count("audio");
        EXPECT_EQ(videos, audioMode ? 0 : 1);
        EXPECT_EQ(audios, HoldsNoAudio(name) ? 0 : 1);
        EXPECT_EQ(int(p.streams.size()), videos + audios);
        EXPECT_NEAR(p.duration, seconds, 0.5) << p.formatName;
        std::string errors;
        EXPECT_TRUE(testkit::DecodesCleanly(StrW2U8(added[0]), &errors)) << errors;
        if (const testkit::ProbeStream* v = p.First("video")) {
            EXPECT_EQ(v->width, picture.width);
            EXPECT_EQ(v->height, picture.height);
            const QImage frame = FrameAt(added[0], seconds / 2, v->width, v->height);
            ASSERT_FALSE(frame.isNull());
            for (const Spot& spot : picture.spots) {
                SCOPED_TRACE(std::to_string(spot.x) + "," + std::to_string(spot.y));
                EXPECT_COLOUR(frame.pixelColor(spot.x, spot.y), spot.colour, spot.tolerance);
            }
        }
        if (audios > 0) {
            std::vector<float> samples;
            int rate = 0;
            ASSERT_TRUE(testkit::DecodeAudioMono(StrW2U8(added[0]), samples, rate));
            EXPECT_NEAR(testkit::DominantHz(samples, rate), 440.0, 20.0);
            EXPECT_GT(testkit::Rms(samples), 0.05);
        }
    }

    // Every video container of the settings in the current mode.
    void RecordVideoFormats(const Picture& picture) {
        const auto formats = CAppParams::Instance()->FindFormat(FORMAT_KIND_VIDEO, L"");
        ASSERT_FALSE(formats.empty());
        for (const CFormatInfo& f : formats) RecordRow(f, picture);
    }

    IRecSrcDShow* StartCameraOf(IRecTask* scene) {
        auto* cam = dynamic_cast<IRecSrcDShow*>(scene->ListOfType(kRecSrcDShow)[0]);
        if (!cam) return nullptr;
        StartTestCamera(cam);
        return WaitForCameraSize(scene, cam, 320, 240) ? cam : nullptr;
    }
};

TEST_F(BllFormats, FullScreenInEveryVideoContainer) {
    ASSERT_EQ(bll->GetModeList()->GetCurBuilder()->GetModeType(), kModeFullscreen);
    ColourPatch screen(0, 0, 640, 360, 0x2080C0);
    std::system("xdotool mousemove 630 10");
    RecordVideoFormats({640, 360, {{100, 100, kScreen, 24}, {560, 300, kScreen, 24}}});
}

TEST_F(BllFormats, RegionInEveryVideoContainer) {
    IRecSrcMonitor* monitor = bll->GetModeList()->GetCurMonitorSource(kRecSrcMonitor);
    ASSERT_NE(monitor, nullptr);
    // The region alone is red: a picture taken from elsewhere shows blue.
    ColourPatch screen(0, 0, 640, 360, 0x2080C0);
    ColourPatch region(64, 40, 400, 224, 0xC03020);
    std::system("xdotool mousemove 630 10");
    Ui().regionAnswer = kModeDone;
    Ui().region.monitor = monitor->GetMonitor();
    Ui().region.monitorRect = CRecRect(0, 640, 0, 360);
    Ui().region.onMonitor = CRecRect(64, 464, 40, 264);
    ASSERT_EQ(bll->SelectMode(51, 50), kModeDone);
    ASSERT_EQ(bll->GetModeList()->GetCurName(), L"Custom");
    RecordVideoFormats({400, 224, {{8, 8, kRegion, 24}, {200, 112, kRegion, 24}, {392, 216, kRegion, 24}}});
    ctrl->SwitchMode(L"Full Screen");
}

TEST_F(BllFormats, WindowInEveryVideoContainer) {
    ProbeWindow probe("rec-formats-probe", "3050D0");
    CRecRect frame;
    ASSERT_TRUE(PickProbeWindow(probe, frame));
    ASSERT_EQ(bll->SelectMode(55, 50), kModeDone);
    ASSERT_EQ(bll->GetModeList()->GetCurBuilder()->GetCanvasSize(), std::make_pair(frame.Width(), frame.Height()));
    // The output runs at the canvas cut to a width of a multiple of 4 and an
    // even height.
    const int w = frame.Width() & ~3, h = frame.Height() & ~1;
    // The picture is the window with its frame: the inside's middle and its
    // lowest rows (under the title bar the frame's height reaches there).
    SysRect inside;
    ASSERT_TRUE(GetXWindowRect(probe.window, inside));
    const int cx = (inside.left + inside.right) / 2 - frame.left, bottom = inside.bottom - frame.top;
    RecordVideoFormats(
        {w, h, {{cx, (inside.top + inside.bottom) / 2 - frame.top, kWindow, 24}, {cx, bottom - 8, kWindow, 24}}});
    ctrl->SwitchMode(L"Full Screen");
}

TEST_F(BllFormats, WebcamInEveryVideoContainer) {
    ASSERT_EQ(ctrl->SwitchMode(L"Webcam"), 1);
    IRecTask* scene = bll->GetModeList()->GetCurScene();
    ASSERT_TRUE(PumpUntil([&] { return !scene->ListOfType(kRecSrcDShow).empty(); }, 15000));
    IRecSrcDShow* cam = StartCameraOf(scene);
    ASSERT_NE(cam, nullptr);
    RecordVideoFormats({320, 240, BarSpots(0, 0)});
    CCameraDevMgr::Instance()->PostActivate(cam, false);
    EXPECT_TRUE(PumpUntil([&] { return CCameraDevMgr::Instance()->GetLoadingCount() == 0; }));
    ctrl->SwitchMode(L"Full Screen");
}

TEST_F(BllFormats, ScreenWithWebcamInEveryVideoContainer) {
    ColourPatch screen(0, 0, 640, 360, 0x2080C0);
    std::system("xdotool mousemove 630 10");
    IRecTask* scene = bll->GetModeList()->GetCurScene();
    ASSERT_NE(scene->CreateSource(kRecSrcDShow), nullptr);
    IRecSrcDShow* cam = StartCameraOf(scene);
    ASSERT_NE(cam, nullptr);
    ASSERT_TRUE(AnchorSourceBottomRight(scene, cam, 0, 0));
    Picture picture{640, 360, BarSpots(320, 120)};
    picture.spots.push_back({100, 100, kScreen, 24});
    RecordVideoFormats(picture);
    CCameraDevMgr::Instance()->RegisterSource(cam, false);
    scene->RemoveAllOfType(kRecSrcDShow);
}

TEST_F(BllFormats, AudioModeInEveryAudioContainer) {
    ASSERT_EQ(ctrl->SwitchMode(L"Audio"), 1);
    ctrl->SetAudioSwitches(1, 0);
    const auto formats = CAppParams::Instance()->FindFormat(FORMAT_KIND_AUDIO, L"");
    ASSERT_FALSE(formats.empty());
    for (const CFormatInfo& f : formats) RecordRow(f, {});
    ctrl->SwitchMode(L"Full Screen");
}

}  // namespace

int main(int argc, char** argv) { return RunBllTests(argc, argv); }
