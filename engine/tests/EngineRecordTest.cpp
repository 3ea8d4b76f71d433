// Recording through the engine into real files with our FFmpeg output module,
// checked with ffprobe.
#include <gtest/gtest.h>

#include <obs.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/CanvasChannels.h"
#include "engine/CaptureEngine.h"
#include "engine/EngineHelpers.h"
#include "engine/IRecSrc.h"
#include "engine/IRecTask.h"
#include "engine/ObsRecTask.h"
#include "engine/ObsffmpegRecOutput.h"
#include "engine/tests/EngineTestUtil.h"
#include "engine/tests/RecallRecorder.h"
#include "platform/modules/testkit/MediaCheck.h"
#include "platform/modules/testkit/ObsTestKit.h"
#include "platform/modules/testkit/TestSources.h"

namespace fs = std::filesystem;

namespace {

CCaptureEngine* g_engine = nullptr;
EngineMessageLog g_messages;

const auto* g_env = ::testing::AddGlobalTestEnvironment(
    new EngineTestEnv(g_engine, &g_messages, [] { ombrilo::testkit::RegisterTestSources(); }));

std::string Run(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
}

struct Probe {
    std::vector<std::string> streams;  // "video h264 640x360", "audio aac"
    double duration = 0;
};

Probe ProbeFile(const fs::path& file) {
    Probe p;
    std::istringstream lines(
        Run("ffprobe -v error -show_entries stream=codec_type,codec_name,width,height "
            "-of csv=p=0 '" +
            file.string() + "'"));
    for (std::string line; std::getline(lines, line);) {
        // codec_name,codec_type[,width,height]
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string x; std::getline(ss, x, ',');) f.push_back(x);
        if (f.size() >= 4 && f[1] == "video")
            p.streams.push_back("video " + f[0] + " " + f[2] + "x" + f[3]);
        else if (f.size() >= 2)
            p.streams.push_back(f[1] + " " + f[0]);
    }
    p.duration =
        std::atof(Run("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + file.string() + "'").c_str());
    return p;
}

class RecordTest : public ::testing::Test, protected RecordingRig {
protected:
    void SetUp() override {
        g_messages.Clear();
        dir = TestFolder();
        // A 440 Hz tone on the first audio channel feeds the audio mix.
        ASSERT_NO_FATAL_FAILURE(Open(g_engine, true, "engine_record_tone"));
    }
    void TearDown() override { Close(g_engine); }
    CRecOutputParams Params(const fs::path& file) { return SoftwareParams(file); }
    // Waits for the first frame to reach the output: under load the video
    // pipeline may deliver it a while after "start".
    void WaitFirstFrame() {
        obs_output_t* raw = obs_get_output_by_name(out->GetName().c_str());
        ASSERT_NE(raw, nullptr);
        EXPECT_TRUE(WaitFor([&] { return obs_output_get_total_frames(raw) > 0; }, 10000));
        obs_output_release(raw);
    }
    // Records for `seconds`, stops and waits until the output let go.
    void RecordFor(double seconds) {
        ASSERT_TRUE(out->Start());
        ASSERT_TRUE(recall.WaitFor("start"));
        WaitFirstFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
        ASSERT_TRUE(out->Stop(false));
        ASSERT_TRUE(recall.WaitFor("deactivate", 20000));
    }

    fs::path dir;
};

}  // namespace

TEST_F(RecordTest, ThreeSecondsOfMp4) {
    const fs::path file = dir / "rec.mp4";
    ASSERT_TRUE(out->SetParams(Params(file)));
    ASSERT_TRUE(out->Start());
    ASSERT_TRUE(recall.WaitFor("start"));
    const auto started = std::chrono::steady_clock::now();
    WaitFirstFrame();
    const auto flowing = std::chrono::steady_clock::now();
    EXPECT_TRUE(out->Has(kRecActive));
    EXPECT_FALSE(out->Has(kRecStarting));
    // A second start while recording only tells the user.
    EXPECT_TRUE(out->Start());
    {
        auto messages = g_messages.All();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], (std::pair<std::string, std::string>{"程序正在录制中。。。", "提示"}));
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_GT(out->GetTotalBytes(), 0u);
    const auto stopped = std::chrono::steady_clock::now();
    ASSERT_TRUE(out->Stop(false));
    ASSERT_TRUE(recall.WaitFor("deactivate", 20000));
    ASSERT_TRUE(recall.WaitFor("stop", 5000));

    // libobs emits "stop" and "deactivate" from different threads, in either order.
    auto events = recall.Events();
    ASSERT_EQ(events.size(), 6u);
    if (events[4] == "deactivate") std::swap(events[4], events[5]);
    EXPECT_EQ(events, (std::vector<std::string>{"starting", "start", "unpause", "ffdeactive", "stop", "deactivate"}));
    EXPECT_EQ(recall.Files(), std::vector<std::string>{file.string()});
    // libobs clears its active flag on its own thread just after "deactivate".
    for (int i = 0; i < 100 && out->Has(kRecActive); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(out->Has(kRecActive));
    EXPECT_FALSE(out->Has(kRecStarting));
    EXPECT_FALSE(out->Has(kRecStopping));
    EXPECT_FALSE(out->HasError());
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(out->GetTotalBytes(), fs::file_size(file));

    Probe p = ProbeFile(file);
    EXPECT_EQ(p.streams, (std::vector<std::string>{"video h264 640x360", "audio aac"}));
    // The file begins where both streams are in: after "start", and at the
    // latest once frames flow, which a cold video pipeline under load delays
    // (libobs starts the audio only then). It ends at the stop.
    const auto secs = [](auto d) { return std::chrono::duration<double>(d).count(); };
    EXPECT_GE(p.duration, secs(stopped - flowing) - 0.5);
    EXPECT_LE(p.duration, secs(stopped - started) + 0.5);
}

// A preview names the scene to record without filling the channel: libobs
// would composite it every frame for nobody. The recording fills it.
TEST_F(RecordTest, TheRecordedSceneIsOnItsChannelOnlyWhileARecordingRuns) {
    constexpr uint32_t kChannel = 7;
    obs_set_output_source(0, nullptr);
    obs_source_t* scene = obs_scene_get_source(task->GetScene());
    auto onChannel = [&] {
        obs_source_t* s = obs_get_output_source(kChannel);
        if (s) obs_source_release(s);
        return s;
    };
    // A red item over the whole canvas shows that the picture is the scene's.
    auto* red = dynamic_cast<IRecSrcColor*>(task->CreateSource(kRecSrcColor));
    ASSERT_NE(red, nullptr);
    red->SetColor(int(0xFF0000FF));
    red->SetWidth(640);
    red->SetHeight(360);
    task->SetPos(red->GetName(), 0, 0);
    ombrilo::engine::SetRecordedSource(kChannel, scene);
    EXPECT_EQ(onChannel(), nullptr);
    EXPECT_FALSE(ombrilo::engine::IsCanvasHeld());

    const fs::path file = dir / "channel.mp4";
    ASSERT_TRUE(out->SetParams(Params(file)));
    ASSERT_TRUE(out->Start());
    EXPECT_EQ(onChannel(), scene);
    EXPECT_TRUE(ombrilo::engine::IsCanvasHeld());
    ASSERT_TRUE(recall.WaitFor("start"));
    WaitFirstFrame();
    ASSERT_TRUE(out->Stop(false));
    ASSERT_TRUE(recall.WaitFor("stop", 20000));
    EXPECT_EQ(onChannel(), nullptr);
    EXPECT_FALSE(ombrilo::engine::IsCanvasHeld());
    ASSERT_TRUE(recall.WaitFor("deactivate", 20000));
    ombrilo::engine::SetRecordedSource(kChannel, nullptr);

    Probe p = ProbeFile(file);
    EXPECT_EQ(p.streams, (std::vector<std::string>{"video h264 640x360", "audio aac"}));
    uint32_t abgr = 0;
    ASSERT_TRUE(ombrilo::testkit::FrameColorAt(file.string(), 0.0, 320, 180, abgr));
    EXPECT_TRUE(ombrilo::testkit::ColorNear(abgr, 0xFF0000FF, 40)) << std::hex << abgr;
}

TEST_F(RecordTest, FailedStartThenAGoodOne) {
    const fs::path bad = fs::path("/proc/ombrilo-no-such-folder") / "rec.mp4";
    ASSERT_TRUE(out->SetParams(Params(bad)));
    EXPECT_FALSE(out->Start());
    EXPECT_FALSE(out->Has(kRecStarting));  // or no later start would be let through
    EXPECT_FALSE(out->Has(kRecActive));
    {
        auto messages = g_messages.All();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].second, "错误");
        EXPECT_FALSE(messages[0].first.empty());
    }
    EXPECT_FALSE(fs::exists(bad));

    const fs::path good = dir / "good.mp4";
    ASSERT_TRUE(out->SetParams(Params(good)));
    RecordFor(1.0);
    EXPECT_EQ(recall.Files(), std::vector<std::string>{good.string()});
    EXPECT_FALSE(out->HasError());
    Probe p = ProbeFile(good);
    EXPECT_EQ(p.streams.size(), 2u);
    EXPECT_NEAR(p.duration, 1.0, 0.5);
}

TEST_F(RecordTest, PauseAndResumeFollowLibobs) {
    const fs::path file = dir / "paused.mp4";
    ASSERT_TRUE(out->SetParams(Params(file)));
    ASSERT_TRUE(out->Start());
    ASSERT_TRUE(recall.WaitFor("start"));
    WaitFirstFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(out->Pause());
    EXPECT_TRUE(out->Has(kRecActive | kRecPaused));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(out->Resume());
    EXPECT_FALSE(out->Has(kRecPaused));
    EXPECT_FALSE(out->Resume());  // not paused any more
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(out->Stop(false));
    ASSERT_TRUE(recall.WaitFor("deactivate", 20000));
    auto events = recall.Events();
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[2], "pause");
    EXPECT_EQ(events[3], "unpause");
    // The paused time leaves no gap: about three seconds were recorded.
    EXPECT_NEAR(ProbeFile(file).duration, 3.0, 0.6);
}

TEST_F(RecordTest, ScaledOutputAndOddSizes) {
    struct Case {
        int w, h;
        const char* expected;  // odd sizes lose their lowest bit
    } cases[] = {{320, 180, "video h264 320x180"}, {321, 181, "video h264 320x180"}};
    for (const auto& c : cases) {
        recall.Clear();
        const fs::path file = dir / ("scaled" + std::to_string(c.w) + ".mp4");
        CRecOutputParams p = Params(file);
        p.scaleWidth = c.w;
        p.scaleHeight = c.h;
        ASSERT_TRUE(out->SetParams(p));
        RecordFor(1.0);
        Probe probe = ProbeFile(file);
        ASSERT_FALSE(probe.streams.empty()) << file;
        EXPECT_EQ(probe.streams[0], c.expected);
    }
}

TEST_F(RecordTest, SplitByTimeAndStopAtTheLimit) {
    CRecOutputParams p = Params(dir / "clip_1.mp4");
    p.subsectionDir = dir.string();
    p.subsectionName = "clip";
    p.subsectionExt = "mp4";
    p.subsectionDuration = 1000;
    p.limitDuration = 2500;
    ASSERT_TRUE(out->SetParams(p));
    ASSERT_TRUE(out->Start());
    // The output stops by itself at the limit.
    ASSERT_TRUE(recall.WaitFor("deactivate", 30000));
    ASSERT_TRUE(recall.WaitFor("stop", 5000));
    const std::vector<std::string> parts = {(dir / "clip_1.mp4").string(), (dir / "clip_2.mp4").string(),
                                            (dir / "clip_3.mp4").string()};
    std::vector<std::string> finished, split;
    auto events = recall.Events();
    auto files = recall.Files();
    for (size_t i = 0, f = 0; i < events.size(); ++i) {
        if (events[i] == "ffdeactive")
            finished.push_back(files[f++]);
        else if (events[i] == "successSubsection")
            split.push_back(files[f++]);
    }
    EXPECT_EQ(finished, parts);
    EXPECT_EQ(split, std::vector<std::string>(parts.begin(), parts.begin() + 2));
    EXPECT_EQ(std::count(events.begin(), events.end(), "unpause"), 0) << "no stopping on the limit's own stop";
    EXPECT_FALSE(out->HasError());
    EXPECT_EQ(out->GetStopReason(), "limit reached (time)");
    uint64_t total = 0;
    double seconds = 0;
    for (const auto& part : parts) {
        ASSERT_TRUE(fs::exists(part)) << part;
        total += fs::file_size(part);
        Probe probe = ProbeFile(part);
        EXPECT_EQ(probe.streams.size(), 2u) << part;
        seconds += probe.duration;
    }
    EXPECT_EQ(out->GetTotalBytes(), total);
    EXPECT_NEAR(seconds, 2.5, 0.5);
}
