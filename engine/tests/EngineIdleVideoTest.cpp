// libobs's video idles at a low frame rate while nothing takes frames, and
// whatever needs them gets the full rate back before it starts: a recording
// started from the idle state keeps its full length and frame rate.
#include <gtest/gtest.h>

#include <obs.h>
#include <util/platform.h>

#include <algorithm>
#include <atomic>
#include <cmath>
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
#include "platform/modules/testkit/MediaCheck.h"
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

namespace {

// libobs's sound as it hands it out: the clock a recording of sound is
// measured against, whatever the machine's load.
struct SoundHeard {
    std::atomic<uint64_t> frames{0};
    uint32_t rate = 0;
    SoundHeard() {
        rate = audio_output_get_sample_rate(obs_get_audio());
        audio_output_connect(obs_get_audio(), 0, nullptr, Heard, this);
    }
    ~SoundHeard() { audio_output_disconnect(obs_get_audio(), 0, Heard, this); }
    static void Heard(void* p, size_t, audio_data* d) { static_cast<SoundHeard*>(p)->frames += d->frames; }
    // Waits until libobs has handed out `seconds` more of sound.
    bool WaitSeconds(double seconds) {
        const uint64_t until = frames + static_cast<uint64_t>(seconds * rate);
        return WaitFor([&] { return frames >= until; }, kWaitMs);
    }
};

double Seconds(uint64_t ns) { return static_cast<double>(ns) / 1e9; }

void SetTone(obs_source_t* tone, int hz) {
    obs_data_t* s = obs_data_create();
    obs_data_set_int(s, "frequency", hz);
    obs_source_update(tone, s);
    obs_data_release(s);
}

// The longest stretch of silence (10 ms windows) between `from` and `to`
// seconds into the samples.
double LongestSilence(const std::vector<float>& samples, int rate, double from, double to) {
    const size_t window = static_cast<size_t>(rate / 100);
    size_t run = 0, longest = 0;
    for (size_t at = static_cast<size_t>(from * rate); at + window <= samples.size() && at < to * rate; at += window) {
        double sum = 0;
        for (size_t i = at; i < at + window; ++i) sum += double(samples[i]) * samples[i];
        run = std::sqrt(sum / window) < 0.02 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest / 100.0;
}

class SoundOnlyIdleTest : public IdleVideoTest {};

}  // namespace

// A recording of sound alone takes no frames: the video idles under it, also
// after a pause and a resume, and its file is whole: as long as the time it
// ran less the pause, with no hole where the pause was.
TEST_P(SoundOnlyIdleTest, ARecordingOfSoundLetsTheVideoIdleAndStaysWholeAcrossAPause) {
    ombrilo::engine::EnableIdleVideo(true);
    ASSERT_TRUE(WaitIdle()) << VideoFps() << " fps";
    SoundHeard heard;
    ASSERT_GT(heard.rate, 0u);

    const fs::path file = dir / "voice.m4a";
    CRecOutputParams p = Params(file);
    p.needVideo = false;
    p.needAudio = true;
    ASSERT_TRUE(out->SetParams(p));
    ASSERT_TRUE(out->Start());
    ASSERT_TRUE(recall.WaitFor("start", kWaitMs));
    const uint64_t startedAt = os_gettime_ns();
    EXPECT_TRUE(WaitIdle()) << "a recording of sound held the full rate: " << VideoFps() << " fps";

    // Two pauses: libobs places each end on its frame interval, a frame or two
    // after the call; on the idle rate's half second the pauses' lengths would
    // be off by up to that much each.
    double pausedFor = 0;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(heard.WaitSeconds(1.0));
        // libobs takes one pause change at a time: a pause asked for before
        // the audio has reached the last resume is refused.
        ASSERT_TRUE(WaitFor([&] { return out->Pause(); }, kWaitMs)) << "pause " << round + 1;
        const uint64_t pausedAt = os_gettime_ns();
        // What is heard while paused must not reach the file.
        SetTone(tone, 0);
        ASSERT_TRUE(heard.WaitSeconds(0.7));
        SetTone(tone, 440);
        ASSERT_TRUE(out->Resume()) << "resume " << round + 1;
        pausedFor += Seconds(os_gettime_ns() - pausedAt);
    }
    ASSERT_TRUE(heard.WaitSeconds(1.0));
    EXPECT_TRUE(WaitIdle()) << "a pause kept the full rate: " << VideoFps() << " fps";
    ASSERT_TRUE(heard.WaitSeconds(0.5));
    const uint64_t stoppedAt = os_gettime_ns();
    ASSERT_TRUE(out->Stop(false));
    ASSERT_TRUE(recall.WaitFor("deactivate", kWaitMs));
    EXPECT_FALSE(out->HasError()) << out->GetLastError();

    using namespace ombrilo::testkit;
    const ProbeResult probe = Probe(file.string());
    ASSERT_TRUE(probe.ok) << probe.error;
    EXPECT_EQ(probe.Count("video"), 0);
    EXPECT_EQ(probe.Count("audio"), 1);
    const double recorded = Seconds(stoppedAt - startedAt) - pausedFor;
    EXPECT_NEAR(probe.duration, recorded, 0.12);
    const std::vector<double> audio = PacketTimes(file.string(), "audio");
    ASSERT_GT(audio.size(), 10u);
    EXPECT_LE(LargestGap(audio, 3), 0.03) << "the pause left a hole";
    std::vector<float> samples;
    int rate = 0;
    ASSERT_TRUE(DecodeAudioMono(file.string(), samples, rate));
    EXPECT_NEAR(DominantHz(samples, rate), 440.0, 20.0);
    // The pauses cut where they were asked for: the silence played while
    // paused shows for a frame or two at most (on the idle rate's interval, for
    // most of a second).
    EXPECT_LE(LongestSilence(samples, rate, 0.3, probe.duration - 0.2), 0.15);
}

INSTANTIATE_TEST_SUITE_P(Sound, SoundOnlyIdleTest, ::testing::Values(RoadCase{"Alone", false}),
                         [](const auto& info) { return std::string(info.param.name); });
