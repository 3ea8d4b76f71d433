// Every container the settings offer, recorded by the business object in
// every mode that can fill it: full screen, a region, a window, the test
// camera alone and over the screen with video formats, the audio mode with
// audio formats. Each file is probed (stream kinds, picture size, duration)
// and decoded whole with the FFmpeg programs.
#include <QElapsedTimer>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/AppParams.h"
#include "engine/IRecSrc.h"
#include "engine/IRecSrcDevices.h"
#include "engine/IRecTask.h"
#include "platform/modules/testkit/MediaCheck.h"
#include "core/tests/BllMainTestUtil.h"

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

class BllFormats : public BllRecord {
protected:
    void SetUp() override {
        BllRecord::SetUp();
        // The test session's 440 Hz source: every video mode records sound.
        ctrl->SetAudioSwitches(1, 0);
    }

    // Records one row with the current mode in `format` and checks the file:
    // the stream kinds the container and mode call for, the picture size, the
    // duration against the time the output ran, and a clean decode.
    void RecordRow(const CFormatInfo& format, int width, int height) {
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
        EXPECT_EQ(fs::path(StrW2U8(added[0])).extension().wstring(), L"." + ext);

        const testkit::ProbeResult p = testkit::Probe(StrW2U8(added[0]));
        ASSERT_TRUE(p.ok) << p.error;
        const int videos = p.Count("video"), audios = p.Count("audio");
        EXPECT_EQ(videos, audioMode ? 0 : 1);
        EXPECT_EQ(audios, HoldsNoAudio(name) ? 0 : 1);
        EXPECT_EQ(int(p.streams.size()), videos + audios);
        if (const testkit::ProbeStream* v = p.First("video")) {
            EXPECT_EQ(v->width, width);
            EXPECT_EQ(v->height, height);
        }
        EXPECT_NEAR(p.duration, seconds, 0.5) << p.formatName;
        std::string errors;
        EXPECT_TRUE(testkit::DecodesCleanly(StrW2U8(added[0]), &errors)) << errors;
    }

    // Every video container of the settings in the current mode.
    void RecordVideoFormats(int width, int height) {
        const auto formats = CAppParams::Instance()->FindFormat(FORMAT_KIND_VIDEO, L"");
        ASSERT_FALSE(formats.empty());
        for (const CFormatInfo& f : formats) RecordRow(f, width, height);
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
    RecordVideoFormats(640, 360);
}

TEST_F(BllFormats, RegionInEveryVideoContainer) {
    IRecSrcMonitor* monitor = bll->GetModeList()->GetCurMonitorSource(kRecSrcMonitor);
    ASSERT_NE(monitor, nullptr);
    Ui().regionAnswer = kModeDone;
    Ui().region.monitor = monitor->GetMonitor();
    Ui().region.monitorRect = CRecRect(0, 640, 0, 360);
    Ui().region.onMonitor = CRecRect(64, 464, 40, 264);
    ASSERT_EQ(bll->SelectMode(51, 50), kModeDone);
    ASSERT_EQ(bll->GetModeList()->GetCurName(), L"Custom");
    RecordVideoFormats(400, 224);
    ctrl->SwitchMode(L"Full Screen");
}

TEST_F(BllFormats, WindowInEveryVideoContainer) {
    ProbeWindow probe("rec-formats-probe");
    CRecRect frame;
    ASSERT_TRUE(PickProbeWindow(probe, frame));
    ASSERT_EQ(bll->SelectMode(55, 50), kModeDone);
    ASSERT_EQ(bll->GetModeList()->GetCurBuilder()->GetCanvasSize(), std::make_pair(frame.Width(), frame.Height()));
    // The output runs at the canvas cut to a width of a multiple of 4 and an
    // even height.
    RecordVideoFormats(frame.Width() & ~3, frame.Height() & ~1);
    ctrl->SwitchMode(L"Full Screen");
}

TEST_F(BllFormats, WebcamInEveryVideoContainer) {
    ASSERT_EQ(ctrl->SwitchMode(L"Webcam"), 1);
    IRecTask* scene = bll->GetModeList()->GetCurScene();
    ASSERT_TRUE(PumpUntil([&] { return !scene->ListOfType(kRecSrcDShow).empty(); }, 15000));
    IRecSrcDShow* cam = StartCameraOf(scene);
    ASSERT_NE(cam, nullptr);
    RecordVideoFormats(320, 240);
    CCameraDevMgr::Instance()->PostActivate(cam, false);
    EXPECT_TRUE(PumpUntil([&] { return CCameraDevMgr::Instance()->GetLoadingCount() == 0; }));
    ctrl->SwitchMode(L"Full Screen");
}

TEST_F(BllFormats, ScreenWithWebcamInEveryVideoContainer) {
    IRecTask* scene = bll->GetModeList()->GetCurScene();
    ASSERT_NE(scene->CreateSource(kRecSrcDShow), nullptr);
    IRecSrcDShow* cam = StartCameraOf(scene);
    ASSERT_NE(cam, nullptr);
    ASSERT_TRUE(AnchorSourceBottomRight(scene, cam, 0, 0));
    RecordVideoFormats(640, 360);
    CCameraDevMgr::Instance()->RegisterSource(cam, false);
    scene->RemoveAllOfType(kRecSrcDShow);
}

TEST_F(BllFormats, AudioModeInEveryAudioContainer) {
    ASSERT_EQ(ctrl->SwitchMode(L"Audio"), 1);
    ctrl->SetAudioSwitches(1, 0);
    const auto formats = CAppParams::Instance()->FindFormat(FORMAT_KIND_AUDIO, L"");
    ASSERT_FALSE(formats.empty());
    for (const CFormatInfo& f : formats) RecordRow(f, 0, 0);
    ctrl->SwitchMode(L"Full Screen");
}

}  // namespace

int main(int argc, char** argv) { return RunBllTests(argc, argv); }
