// libobs's video idles at a low frame rate while nothing takes frames, and
// whatever needs them gets the full rate back before it starts: a recording
// started from the idle state keeps its full length and frame rate.
#include <gtest/gtest.h>

#include <obs.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/CaptureEngine.h"
#include "engine/IRecSrc.h"
#include "engine/ObsRecTask.h"
#include "engine/ObsffmpegRecOutput.h"
#include "engine/VideoPace.h"
#include "engine/tests/EngineTestUtil.h"
#include "engine/tests/RecallRecorder.h"
#include "platform/modules/testkit/TestSources.h"

namespace fs = std::filesystem;

namespace {

CCaptureEngine* g_engine = nullptr;
EngineMessageLog g_messages;

const auto* g_env = ::testing::AddGlobalTestEnvironment(
    new EngineTestEnv(g_engine, &g_messages, [] { ombrilo::testkit::RegisterTestSources(); }));

constexpr int kWaitMs = 30000;

std::string RunCommand(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
}

uint32_t VideoFps() {
    obs_video_info ovi{};
    if (!obs_get_video_info(&ovi) || !ovi.fps_den) return 0;
    return ovi.fps_num / ovi.fps_den;
}

// libobs's own frames, counted on its graphics thread: the clock the
// recording is measured against, whatever the machine's load.
struct GraphicsFrames {
    std::atomic<int> n{0};
    GraphicsFrames() { obs_add_main_render_callback(Tick, this); }
    ~GraphicsFrames() { obs_remove_main_render_callback(Tick, this); }
    static void Tick(void* p, uint32_t, uint32_t) { ++static_cast<GraphicsFrames*>(p)->n; }
};

struct RoadCase {
    const char* name;
    bool composited;  // a colour item over the capture keeps the recording on the canvas
};

class IdleVideoTest : public ::testing::TestWithParam<RoadCase>, protected RecordingRig {
protected:
    void SetUp() override {
        fullFps = VideoFps();
        ASSERT_GT(fullFps, uint32_t(ombrilo::engine::kIdleVideoFps));
        dir = TestFolder();
        ASSERT_NO_FATAL_FAILURE(Open(g_engine, GetParam().composited, "idle_video_tone"));
    }
    void TearDown() override {
        Close(g_engine);
        ombrilo::engine::EnableIdleVideo(false);
        EXPECT_EQ(VideoFps(), fullFps);
    }
    CRecOutputParams Params(const fs::path& file) { return SoftwareParams(file); }
    bool WaitIdle() {
        return WaitFor([] { return ombrilo::engine::IsVideoIdle(); }, kWaitMs) &&
               VideoFps() == ombrilo::engine::kIdleVideoFps;
    }

    uint32_t fullFps = 0;
    fs::path dir;
};

}  // namespace

// Idle, then a need (a preview shown, a recording's countdown) has the full
// rate back when it returns; released, the video idles again.
TEST_P(IdleVideoTest, ANeedHasTheFullRateAtOnceAndItsReleaseIdlesAgain) {
    ombrilo::engine::EnableIdleVideo(true);
    ASSERT_TRUE(WaitIdle()) << VideoFps() << " fps";
    {
        ombrilo::engine::CFullVideoHold hold;
        EXPECT_FALSE(ombrilo::engine::IsVideoIdle());
        EXPECT_EQ(VideoFps(), fullFps);
        // Held, it stays at the full rate past the delay.
        GraphicsFrames frames;
        ASSERT_TRUE(
            WaitFor([&] { return frames.n > int(fullFps) * (ombrilo::engine::kIdleDelayMs / 1000 + 1); }, kWaitMs));
        EXPECT_EQ(VideoFps(), fullFps);
    }
    EXPECT_TRUE(WaitIdle()) << VideoFps() << " fps";
}

// A recording started while the video idles gets every frame: the file holds
// the frames libobs drew while it ran, at the full rate, and lasts as long.
TEST_P(IdleVideoTest, ARecordingStartedFromIdleKeepsItsFullLengthAndRate) {
    ombrilo::engine::EnableIdleVideo(true);
    ASSERT_TRUE(WaitIdle()) << VideoFps() << " fps";

    const fs::path file = dir / "from-idle.mp4";
    ASSERT_TRUE(out->SetParams(Params(file)));
    ASSERT_TRUE(out->Start());
    EXPECT_EQ(VideoFps(), fullFps);
    ASSERT_TRUE(recall.WaitFor("start", kWaitMs));
    obs_output_t* raw = obs_get_output_by_name(out->GetName().c_str());
    ASSERT_NE(raw, nullptr);
    ASSERT_TRUE(WaitFor([&] { return obs_output_get_total_frames(raw) > 0; }, kWaitMs));
    obs_output_release(raw);
    // Five seconds of libobs's frames, however long the machine takes for them.
    GraphicsFrames frames;
    const int want = int(fullFps) * 5;
    ASSERT_TRUE(WaitFor([&] { return frames.n >= want; }, kWaitMs * 2));
    const int drawn = frames.n;
    ASSERT_TRUE(out->Stop(false));
    ASSERT_TRUE(recall.WaitFor("deactivate", kWaitMs));
    EXPECT_FALSE(out->HasError()) << out->GetLastError();

    const std::string q = "'" + file.string() + "'";
    const double duration = std::atof(
        RunCommand("ffprobe -v error -select_streams v:0 -show_entries format=duration -of csv=p=0 " + q).c_str());
    const int packets = std::atoi(
        RunCommand(
            "ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 " + q)
            .c_str());
    const double seconds = double(drawn) / fullFps;
    // The file began at the first frame; the count began a little later and
    // stopped a little before the output did.
    EXPECT_GT(duration, seconds - 0.3) << packets << " frames";
    EXPECT_LT(duration, seconds + 1.5) << packets << " frames";
    EXPECT_NEAR(double(packets) / duration, double(fullFps), fullFps * 0.1) << packets << " in " << duration << " s";

    // Once the output has let go, nothing takes frames again.
    EXPECT_TRUE(WaitIdle()) << VideoFps() << " fps";
}

INSTANTIATE_TEST_SUITE_P(Roads, IdleVideoTest, ::testing::Values(RoadCase{"Canvas", true}, RoadCase{"Direct", false}),
                         [](const auto& info) { return std::string(info.param.name); });
