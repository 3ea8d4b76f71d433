// "ffmpeg_output" through real libobs: test sources on a small canvas, the
// recordings checked with ffprobe/ffmpeg.
#include <gtest/gtest.h>
#include <obs.h>

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/modules/ffmpeg/tests/OutputHarness.h"
#include "platform/modules/testkit/MediaCheck.h"
#include "platform/modules/testkit/ObsTestKit.h"
#include "platform/modules/testkit/TestSources.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace ombrilo::testkit;
using ombrilo::capture_ffmpeg::test::Event;
using ombrilo::capture_ffmpeg::test::OutputHarness;
using ombrilo::capture_ffmpeg::test::RecordOptions;

namespace {

constexpr uint32_t kColor = 0xFF20C040;  // R 0x40, G 0xC0, B 0x20

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The module's file signal must come before libobs's "stop" and
// "deactivate"; those two come from different libobs threads in either order.
void ExpectFileBeforeStop(const std::vector<std::string>& names) {
    const auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    const long file = at("ffdeactive"), stop = at("stop"), deactivate = at("deactivate");
    const long end = static_cast<long>(names.size());
    EXPECT_LT(file, end) << "no ffdeactive";
    EXPECT_LT(stop, end) << "no stop";
    EXPECT_LT(deactivate, end) << "no deactivate";
    EXPECT_LT(file, stop);
    EXPECT_LT(file, deactivate);
}

// libobs clears its active flag on its own thread around "deactivate".
bool BecomesInactive(obs_output_t* out) {
    for (int i = 0; i < 100 && obs_output_active(out); ++i) SleepMs(10);
    return !obs_output_active(out);
}

std::vector<std::string> Filter(const std::vector<std::string>& names, std::initializer_list<const char*> keep) {
    std::vector<std::string> out;
    for (const std::string& n : names)
        for (const char* k : keep)
            if (n == k) out.push_back(n);
    return out;
}

}  // namespace

class FfmpegOutputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        av_log_set_level(AV_LOG_ERROR);  // encoders' statistics are noise here
        ObsTestConfig cfg;
        cfg.width = 320;
        cfg.height = 180;
        cfg.fps = 30;
        cfg.modules = {"capture-ffmpeg"};
        m_session = new ObsTestSession(cfg);
        if (!m_session->Ok()) return;
        obs_data_t* s = obs_data_create();
        obs_data_set_int(s, "color", kColor);
        m_source = obs_source_create(kTestAvSourceId, "test-av", s, nullptr);
        obs_data_release(s);
        m_session->SetMainSource(m_source);
        m_session->WaitFrames(5);
    }
    static void TearDownTestSuite() {
        if (m_source) {
            m_session->SetMainSource(nullptr);
            obs_source_release(m_source);
            m_source = nullptr;
        }
        delete m_session;
        m_session = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(m_session->Ok()) << m_session->Error();
        char tmpl[] = "/tmp/ffout-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        SetPattern(0);
    }
    void TearDown() override {
        std::error_code ec;
        if (std::getenv("OMBRILO_KEEP_TEST_FILES")) {
            std::printf("kept %s\n", m_dir.c_str());
        } else if (!m_dir.empty()) {
            fs::remove_all(m_dir, ec);
        }
    }
    static void SetPattern(int pattern) {
        obs_data_t* s = obs_data_create();
        obs_data_set_int(s, "pattern", pattern);
        obs_source_update(m_source, s);
        obs_data_release(s);
    }
    std::string Path(const std::string& name) const { return (fs::path(m_dir) / name).string(); }

    // Starts, records for at least ms, stops and waits until libobs has let
    // go. ranSeconds: from just before the start to just after the stop.
    static void Record(OutputHarness& h, int ms, double* ranSeconds = nullptr) {
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(obs_output_start(h.Output())) << obs_output_get_last_error(h.Output());
        // A cold or slowed video pipeline may hand over its first frame late
        // (up to a second under load or sanitizers). The file still begins at
        // the start: those late frames carry the times they were rendered at.
        for (int i = 0; i < 500 && obs_output_get_total_frames(h.Output()) == 0; ++i) SleepMs(20);
        ASSERT_GT(obs_output_get_total_frames(h.Output()), 0) << "no frame reached the output";
        SleepMs(ms);
        obs_output_stop(h.Output());
        if (ranSeconds) *ranSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // libobs may emit these two from different threads.
        ASSERT_TRUE(h.WaitFor("deactivate")) << "no deactivate after stop";
        ASSERT_TRUE(h.WaitFor("stop")) << "no stop signal";
    }

    static ObsTestSession* m_session;
    static obs_source_t* m_source;
    std::string m_dir;
};

ObsTestSession* FfmpegOutputTest::m_session = nullptr;
obs_source_t* FfmpegOutputTest::m_source = nullptr;

TEST_F(FfmpegOutputTest, RecordsMp4WithSignalsInOrderAndExactByteCount) {
    OutputHarness h;
    ASSERT_NE(h.Output(), nullptr);
    // A UTF-8 name with a space, as users' folders have.
    const std::string path = Path("录像 rec_1.mp4");
    ASSERT_TRUE(h.Configure(path));
    double ran = 0;
    Record(h, 3000, &ran);

    // Receiver's view: starting, start, then the finished file before libobs's
    // stop (code 0) and deactivate.
    EXPECT_EQ(Filter(h.Names(), {"starting", "start", "stopping", "ffdeactive", "stop"}),
              (std::vector<std::string>{"starting", "start", "stopping", "ffdeactive", "stop"}));
    ExpectFileBeforeStop(h.Names());
    for (const Event& e : h.Events()) {
        if (e.name == "ffdeactive") {
            EXPECT_EQ(e.filename, path);
        }
        if (e.name == "stop") {
            EXPECT_EQ(e.code, 0);
        }
    }
    EXPECT_TRUE(Filter(h.Names(), {"limitReached"}).empty()) << "a stop that was asked for is no limit";

    const ProbeResult p = Probe(path);
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_EQ(p.Count("video"), 1);
    ASSERT_EQ(p.Count("audio"), 1);
    EXPECT_EQ(p.streams.size(), 2u);
    const ProbeStream* v = p.First("video");
    const ProbeStream* a = p.First("audio");
    EXPECT_EQ(v->codec, "h264");
    EXPECT_EQ(v->width, 320);
    EXPECT_EQ(v->height, 180);
    EXPECT_EQ(a->codec, "aac");
    EXPECT_EQ(a->sampleRate, 48000);
    EXPECT_EQ(a->channels, 2);
    // The file spans the time the output ran, however late its first frame came.
    EXPECT_NEAR(p.duration, ran, 0.5);
    // Both streams start together: no encoder delay shows up as an offset.
    EXPECT_NEAR(v->startTime, a->startTime, 0.02);
    EXPECT_TRUE(DecodesCleanly(path));

    EXPECT_EQ(obs_output_get_total_bytes(h.Output()), fs::file_size(path));

    // Content: the source's colour and its 440 Hz tone, through the whole file.
    uint32_t px = 0;
    ASSERT_TRUE(FrameColorAt(path, 1.5, 160, 90, px));
    EXPECT_TRUE(ColorNear(px, kColor, 12)) << std::hex << px;
    std::vector<float> samples;
    int rate = 0;
    ASSERT_TRUE(DecodeAudioMono(path, samples, rate));
    EXPECT_NEAR(samples.size() / static_cast<double>(rate), ran, 0.5);
    EXPECT_NEAR(DominantHz(samples, rate), 440.0, 15.0);
    EXPECT_GT(Rms(samples), 0.1);
}

TEST_F(FfmpegOutputTest, StopRightAfterStartStillFinishesTheFile) {
    OutputHarness h;
    const std::string path = Path("quick_1.mkv");
    ASSERT_TRUE(h.Configure(path));
    ASSERT_TRUE(obs_output_start(h.Output())) << obs_output_get_last_error(h.Output());
    obs_output_stop(h.Output());
    ASSERT_TRUE(h.WaitFor("deactivate"));
    ASSERT_TRUE(h.WaitFor("stop"));
    EXPECT_TRUE(BecomesInactive(h.Output()));
    // Whether a frame came before the stop time is a matter of timing; either
    // way no unreadable file is left, and only a real file is announced.
    const std::vector<std::string> names = Filter(h.Names(), {"ffdeactive", "stop", "deactivate"});
    if (fs::exists(path)) {
        ExpectFileBeforeStop(names);
        const ProbeResult p = Probe(path);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.Count("video"), 1);
    } else {
        EXPECT_EQ(Filter(names, {"ffdeactive", "stop"}), std::vector<std::string>{"stop"});
        EXPECT_EQ(obs_output_get_total_bytes(h.Output()), 0u);
    }
    for (const Event& e : h.Events())
        if (e.name == "stop") {
            EXPECT_EQ(e.code, 0);
        }
}

TEST_F(FfmpegOutputTest, ForceStopStillWritesAPlayableFile) {
    OutputHarness h;
    const std::string path = Path("forced_1.mp4");
    ASSERT_TRUE(h.Configure(path));
    ASSERT_TRUE(obs_output_start(h.Output()));
    SleepMs(1500);
    obs_output_force_stop(h.Output());
    ASSERT_TRUE(h.WaitFor("deactivate"));
    ASSERT_TRUE(h.WaitFor("stop"));
    EXPECT_EQ(Filter(h.Names(), {"stopping", "ffdeactive", "stop"}),
              (std::vector<std::string>{"stopping", "ffdeactive", "stop"}));
    const ProbeResult p = Probe(path);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.Count("video"), 1);
    // What was still queued is dropped, so under load the file may be short.
    EXPECT_GT(p.duration, 0.1);
    std::string errors;
    EXPECT_TRUE(DecodesCleanly(path, &errors)) << errors;
    EXPECT_EQ(obs_output_get_total_bytes(h.Output()), fs::file_size(path));
}

// Paused time leaves neither a gap nor a jump in the file.
TEST_F(FfmpegOutputTest, PauseLeavesNoGap) {
    OutputHarness h;
    const std::string path = Path("paused_1.mp4");
    ASSERT_TRUE(h.Configure(path));
    ASSERT_TRUE(h.RecordAroundPause());
    EXPECT_EQ(Filter(h.Names(), {"pause", "unpause", "ffdeactive"}),
              (std::vector<std::string>{"pause", "unpause", "ffdeactive"}));

    const ProbeResult p = Probe(path);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_NEAR(p.duration, 2.0, 0.4);
    const std::vector<double> video = PacketTimes(path, "video");
    ASSERT_GT(video.size(), 30u);
    const double maxGap = LargestGap(video);
    EXPECT_LE(maxGap, 3.0 / 30.0) << "the pause left a hole";
    EXPECT_NEAR(video.back() - video.front(), 2.0, 0.4);
    const std::vector<double> audio = PacketTimes(path, "audio");
    ASSERT_GT(audio.size(), 10u);
    // The first packets carry the encoder's priming.
    const double maxAudioGap = LargestGap(audio, 3);
    EXPECT_LE(maxAudioGap, 0.03);
    // Audio and video still end together.
    EXPECT_NEAR(audio.back(), video.back(), 0.15);
}

struct SplitCase {
    const char* name;
    const char* ext;
    bool needVideo;
    int pattern;
    int durationMs;
    int sizeMiB;
    int recordMs;
    int minParts;
};

class FfmpegOutputSplitTest : public FfmpegOutputTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(FfmpegOutputSplitTest, SplitsIntoNamedPlayablePartsWithSignals) {
    const SplitCase& c = GetParam();
    SetPattern(c.pattern);
    OutputHarness h;
    RecordOptions o;
    o.needVideo = c.needVideo;
    o.subsectionDir = m_dir;
    o.subsectionName = "20261216-120000";
    if (c.durationMs) o.subsectionDurationMs = c.durationMs;
    o.subsectionFileSizeMiB = c.sizeMiB;
    const std::string first = Path(std::string("20261216-120000_1.") + c.ext);
    ASSERT_TRUE(h.Configure(first, o));
    // Record until the last wanted part has begun (a loaded machine may start
    // late), then a little more.
    ASSERT_TRUE(obs_output_start(h.Output())) << obs_output_get_last_error(h.Output());
    SleepMs(c.recordMs);
    EXPECT_TRUE(h.WaitForCount("successSubsection", c.minParts - 1, 20000));
    SleepMs(300);
    obs_output_stop(h.Output());
    ASSERT_TRUE(h.WaitFor("deactivate"));
    ASSERT_TRUE(h.WaitFor("stop"));

    std::vector<std::string> finished, parts, opened;
    for (const Event& e : h.Events()) {
        if (e.name == "successSubsection") parts.push_back(e.filename);
        if (e.name == "ffdeactive") finished.push_back(e.filename);
        // Each part is announced before it is written (once the part before
        // it is finished), so the host can journal it.
        if (e.name == "ffopen") {
            opened.push_back(e.filename);
            EXPECT_EQ(finished.size() + 1, opened.size()) << e.filename;
        }
    }
    EXPECT_EQ(opened, finished);
    ASSERT_GE(static_cast<int>(finished.size()), c.minParts);
    // Every part but the last is announced twice: part done, then file done.
    ASSERT_EQ(parts.size(), finished.size() - 1);
    uint64_t sum = 0;
    for (size_t k = 0; k < finished.size(); ++k) {
        const std::string expected = Path("20261216-120000_" + std::to_string(k + 1) + "." + c.ext);
        EXPECT_EQ(finished[k], expected);
        if (k < parts.size()) {
            EXPECT_EQ(parts[k], expected);
        }
        ASSERT_TRUE(fs::exists(expected)) << expected;
        sum += fs::file_size(expected);
        const ProbeResult p = Probe(expected);
        ASSERT_TRUE(p.ok) << expected << ": " << p.error;
        EXPECT_EQ(p.Count("video"), c.needVideo ? 1 : 0);
        EXPECT_EQ(p.Count("audio"), 1);
        std::string errors;
        EXPECT_TRUE(DecodesCleanly(expected, &errors)) << expected << ": " << errors;
        // Each part starts again at zero.
        for (const ProbeStream& st : p.streams) EXPECT_LT(st.startTime, 0.1) << expected;
        const bool last = k + 1 == finished.size();
        if (c.durationMs && !last) {
            EXPECT_NEAR(p.duration, c.durationMs / 1000.0, 0.15) << expected;
        }
        if (c.sizeMiB && !last) {
            EXPECT_GE(fs::file_size(expected), static_cast<uint64_t>(c.sizeMiB) << 20) << expected;
            EXPECT_LT(fs::file_size(expected), (static_cast<uint64_t>(c.sizeMiB) << 20) * 2) << expected;
        }
    }
    EXPECT_FALSE(fs::exists(Path("20261216-120000_" + std::to_string(finished.size() + 1) + "." + c.ext)));
    // The byte count covers all parts.
    EXPECT_EQ(obs_output_get_total_bytes(h.Output()), sum);
}

INSTANTIATE_TEST_SUITE_P(Cases, FfmpegOutputSplitTest,
                         ::testing::Values(SplitCase{"ByTime", "mp4", true, 0, 1000, 0, 2000, 3},
                                           SplitCase{"AudioOnlyByTime", "m4a", false, 0, 1000, 0, 2000, 3},
                                           SplitCase{"BySize", "mkv", true, 1, 0, 1, 1000, 2}),
                         [](const ::testing::TestParamInfo<SplitCase>& i) { return std::string(i.param.name); });

struct LimitCase {
    const char* name;
    const char* ext;
    bool needVideo;
    int pattern;
    int limitMs;
    int limitMiB;
};

class FfmpegOutputLimitTest : public FfmpegOutputTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(FfmpegOutputLimitTest, StopsByItself) {
    const LimitCase& c = GetParam();
    SetPattern(c.pattern);
    OutputHarness h;
    RecordOptions o;
    o.needVideo = c.needVideo;
    o.limitDurationMs = c.limitMs;
    o.limitFileSizeMiB = c.limitMiB;
    const std::string path = Path(std::string("limited_1.") + c.ext);
    ASSERT_TRUE(h.Configure(path, o));
    ASSERT_TRUE(obs_output_start(h.Output()));
    ASSERT_TRUE(h.WaitFor("deactivate", 15000)) << "did not stop by itself";
    ASSERT_TRUE(h.WaitFor("stop"));
    EXPECT_TRUE(BecomesInactive(h.Output()));
    // No stop was asked for, so no "stopping"; the file, then which limit
    // ended it, come before "stop".
    EXPECT_EQ(Filter(h.Names(), {"stopping", "ffdeactive", "limitReached", "stop"}),
              (std::vector<std::string>{"ffdeactive", "limitReached", "stop"}));
    ExpectFileBeforeStop(h.Names());
    for (const Event& e : h.Events()) {
        if (e.name == "stop") {
            EXPECT_EQ(e.code, 0);
        }
        if (e.name == "limitReached") {
            EXPECT_EQ(e.limit, c.limitMs ? "time" : "size");
        }
    }

    const ProbeResult p = Probe(path);
    ASSERT_TRUE(p.ok) << p.error;
    std::string errors;
    EXPECT_TRUE(DecodesCleanly(path, &errors)) << errors;
    if (c.limitMs) {
        EXPECT_NEAR(p.duration, c.limitMs / 1000.0, c.needVideo ? 0.15 : 0.05);
    }
    if (c.limitMiB) {
        EXPECT_GE(fs::file_size(path), static_cast<uint64_t>(c.limitMiB) << 20);
        EXPECT_LT(fs::file_size(path), (static_cast<uint64_t>(c.limitMiB) << 20) * 2);
    }
    EXPECT_EQ(obs_output_get_total_bytes(h.Output()), fs::file_size(path));
}

INSTANTIATE_TEST_SUITE_P(Cases, FfmpegOutputLimitTest,
                         ::testing::Values(LimitCase{"Duration", "mp4", true, 0, 1500, 0},
                                           LimitCase{"AudioOnlyDuration", "wav", false, 0, 1000, 0},
                                           LimitCase{"FileSize", "mp4", true, 1, 0, 1}),
                         [](const ::testing::TestParamInfo<LimitCase>& i) { return std::string(i.param.name); });

struct ContainerCase {
    const char* ext;
    const char* video;  // expected codec, "" = none
    const char* audio;
};

class FfmpegOutputContainerTest : public FfmpegOutputTest, public ::testing::WithParamInterface<ContainerCase> {};

TEST_P(FfmpegOutputContainerTest, RecordsAndPlays) {
    const ContainerCase& c = GetParam();
    OutputHarness h;
    RecordOptions o;
    o.needVideo = *c.video != 0;
    o.needAudio = *c.audio != 0;
    // Audio recordings pick their own rate and channels.
    if (!o.needVideo) {
        o.sampleRate = 44100;
        o.channels = 1;
    }
    // Upper case as a user may type it: the module lower-cases the format.
    std::string ext = c.ext;
    std::transform(ext.begin(), ext.end(), ext.begin(), ::toupper);
    const std::string path = Path("clip_1." + ext);
    ASSERT_TRUE(h.Configure(path, o));
    double ran = 0;
    Record(h, 1500, &ran);
    for (const Event& e : h.Events())
        if (e.name == "stop") {
            EXPECT_EQ(e.code, 0) << e.lastError;
        }

    const ProbeResult p = Probe(path);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.Count("video"), *c.video ? 1 : 0);
    EXPECT_EQ(p.Count("audio"), *c.audio ? 1 : 0);
    if (const ProbeStream* v = p.First("video")) {
        EXPECT_EQ(v->codec, c.video);
        EXPECT_EQ(v->width, 320);
        EXPECT_EQ(v->height, 180);
    }
    if (const ProbeStream* a = p.First("audio")) {
        EXPECT_EQ(a->codec, c.audio);
        if (!o.needVideo) {
            EXPECT_EQ(a->sampleRate, 44100);
            EXPECT_EQ(a->channels, 1);
        }
    }
    // ASF cannot record the audio encoder's delay, so there the streams'
    // start times differ by it while the sound itself is in place.
    if (p.First("video") && p.First("audio") && std::string(c.ext) != "wmv") {
        EXPECT_NEAR(p.First("video")->startTime, p.First("audio")->startTime, 0.04) << "streams start apart";
    }
    // At least 1.5 s were recorded; a loaded machine may start a little late.
    EXPECT_GT(p.duration, 0.7);
    EXPECT_LT(p.duration, ran + 0.5);
    std::string errors;
    EXPECT_TRUE(DecodesCleanly(path, &errors)) << errors;
    if (*c.video) {
        uint32_t px = 0;
        ASSERT_TRUE(FrameColorAt(path, 0.5, 160, 90, px));
        EXPECT_TRUE(ColorNear(px, kColor, 16)) << std::hex << px;
    }
    if (*c.audio) {
        std::vector<float> samples;
        int rate = 0;
        ASSERT_TRUE(DecodeAudioMono(path, samples, rate));
        EXPECT_NEAR(DominantHz(samples, rate), 440.0, 20.0);
    }
    EXPECT_EQ(obs_output_get_total_bytes(h.Output()), fs::file_size(path));
}

INSTANTIATE_TEST_SUITE_P(Formats, FfmpegOutputContainerTest,
                         ::testing::Values(ContainerCase{"mp4", "h264", "aac"}, ContainerCase{"avi", "mpeg4", "mp3"},
                                           ContainerCase{"mkv", "h264", "vorbis"},
                                           ContainerCase{"wmv", "msmpeg4v3", "wmav2"},
                                           ContainerCase{"flv", "flv1", "mp3"}, ContainerCase{"gif", "gif", ""},
                                           ContainerCase{"mov", "h264", "aac"},
                                           ContainerCase{"wtv", "mpeg2video", "ac3"}, ContainerCase{"mp3", "", "mp3"},
                                           ContainerCase{"wav", "", "pcm_s16le"}, ContainerCase{"ogg", "", "vorbis"},
                                           ContainerCase{"flac", "", "flac"}, ContainerCase{"m4a", "", "aac"}),
                         [](const ::testing::TestParamInfo<ContainerCase>& i) { return std::string(i.param.ext); });

// A start that fails leaves no file behind and touches none that was there,
// and the same output then records normally.
TEST_F(FfmpegOutputTest, FailedStartsLeaveFilesAloneAndTheNextStartWorks) {
    struct Case {
        const char* name;
        std::string url;
        const char* videoEncoder;  // nullptr = the container's default
        const char* errorPart;     // expected in the last error
        bool existingFile;
    };
    const std::vector<Case> cases = {
        {"missing folder", Path("no/such/dir/rec_1.mp4"), nullptr, "no/such/dir/rec_1.mp4", false},
        {"unknown container", Path("rec_1.xyz"), nullptr, "xyz", false},
        {"no encoder, file in the way", Path("keep_1.mp4"), "no_such_encoder", "no_such_encoder", true},
    };
    OutputHarness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string previous = "a file the user already had";
        if (c.existingFile) {
            FILE* f = std::fopen(c.url.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs(previous.c_str(), f);
            std::fclose(f);
        }
        // FFmpeg knows no ".xyz", so the engine would not get this far; the
        // keys are set by hand as a stale or edited setting might leave them.
        ASSERT_TRUE(h.Configure(Path("base_1.mp4")));
        h.Set("url", c.url);
        h.Set("format_name", c.url.substr(c.url.rfind('.') + 1));
        if (c.videoEncoder) {
            h.Set("video_encoder", std::string(c.videoEncoder));
            h.Set("video_encoder_id", 0LL);
        }
        ClearLoggedWarnings();
        EXPECT_FALSE(obs_output_start(h.Output()));
        EXPECT_TRUE(BecomesInactive(h.Output()));
        const char* err = obs_output_get_last_error(h.Output());
        ASSERT_NE(err, nullptr);
        EXPECT_NE(std::string(err).find(c.errorPart), std::string::npos) << err;
        // The failure is in the log too, under the output's name.
        const std::string logged = std::string("[ffmpeg output: '") + obs_output_get_name(h.Output()) + "'] " + err;
        const std::vector<std::string> warnings = LoggedWarnings();
        EXPECT_NE(std::find(warnings.begin(), warnings.end(), logged), warnings.end()) << "not logged: " << logged;
        if (c.existingFile) {
            ASSERT_TRUE(fs::exists(c.url));
            EXPECT_EQ(fs::file_size(c.url), previous.size()) << "the failed start overwrote the file";
        } else {
            EXPECT_FALSE(fs::exists(c.url));
        }
    }
    EXPECT_EQ(Filter(h.Names(), {"ffdeactive", "start", "stop"}), std::vector<std::string>{});

    // The name is the fallback when the named encoder does not open.
    const std::string good = Path("good_1.mp4");
    ASSERT_TRUE(h.Configure(good));
    h.Set("video_encoder", std::string("h264_nvenc"));
    Record(h, 1000);
    const ProbeResult p = Probe(good);
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_EQ(p.Count("video"), 1);
    EXPECT_EQ(p.First("video")->codec, "h264");
    EXPECT_EQ(Filter(h.Names(), {"ffdeactive"}), std::vector<std::string>{"ffdeactive"});
}

// A hardware encoder that does not open (these machines have no GPU) leaves
// the recording to the codec's software encoder: the file is made all the
// same, and x264 signs its stream. On a machine with the hardware,
// OMBRILO_TEST_HW_ENCODER=h264_vaapi (or another name) checks the opposite:
// that encoder opened and wrote the file.
TEST_F(FfmpegOutputTest, HardwareEncoderIsUsedWhereItOpensElseX264Records) {
    const char* forced = std::getenv("OMBRILO_TEST_HW_ENCODER");
    const bool expectHardware = forced && *forced;
    const std::vector<std::string> names =
        expectHardware ? std::vector<std::string>{forced}
                       : std::vector<std::string>{"h264_vaapi", "h264_nvenc", "h264_qsv", "no_such_encoder"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        OutputHarness h;
        const std::string path = Path(name + ".mp4");
        ASSERT_TRUE(h.Configure(path));
        h.Set("video_encoder", name);
        Record(h, 1000);
        EXPECT_EQ(Filter(h.Names(), {"ffdeactive"}), std::vector<std::string>{"ffdeactive"});
        const ProbeResult p = Probe(path);
        ASSERT_TRUE(p.ok) << p.error;
        ASSERT_EQ(p.Count("video"), 1);
        EXPECT_EQ(p.First("video")->codec, "h264");
        EXPECT_GE(DecodedVideoFrames(path), 20);
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find("x264 - core") != std::string::npos, !expectHardware);
    }
}

// The picture size: the canvas (odd sizes cropped to even, as 4:2:0 needs)
// or the scale the engine asks for.
TEST_F(FfmpegOutputTest, PictureSizeFollowsCanvasOrScale) {
    struct Case {
        const char* name;
        uint32_t canvasW, canvasH;
        int scaleW, scaleH;
        int expectW, expectH;
    };
    const Case cases[] = {{"odd canvas", 321, 181, -1, -1, 320, 180},
                          {"scaled", 320, 180, 160, 90, 160, 90},
                          {"odd scale request", 320, 180, 161, 91, 160, 90}};
    auto resetVideo = [](uint32_t w, uint32_t h) {
        obs_video_info ovi = {};
        obs_get_video_info(&ovi);
        ovi.graphics_module = "libobs-opengl";
        ovi.base_width = ovi.output_width = w;
        ovi.base_height = ovi.output_height = h;
        return obs_reset_video(&ovi) == OBS_VIDEO_SUCCESS;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(resetVideo(c.canvasW, c.canvasH));
        m_session->WaitFrames(3);
        OutputHarness h;
        RecordOptions o;
        o.scaleWidth = c.scaleW;
        o.scaleHeight = c.scaleH;
        const std::string path = Path(std::string("size_") + std::to_string(c.expectW) + "_1.mp4");
        ASSERT_TRUE(h.Configure(path, o));
        Record(h, 1000);
        const ProbeResult p = Probe(path);
        ASSERT_TRUE(p.ok) << p.error;
        ASSERT_EQ(p.Count("video"), 1);
        EXPECT_EQ(p.First("video")->width, c.expectW);
        EXPECT_EQ(p.First("video")->height, c.expectH);
        uint32_t px = 0;
        ASSERT_TRUE(FrameColorAt(path, 0.5, c.expectW / 2, c.expectH / 2, px));
        EXPECT_TRUE(ColorNear(px, kColor, 16)) << std::hex << px;
        std::string errors;
        EXPECT_TRUE(DecodesCleanly(path, &errors)) << errors;
    }
    ASSERT_TRUE(resetVideo(320, 180));
}

// The colour tags in a file say how the picture was converted: a saturated
// colour (where BT.601 and BT.709 differ most) decodes back to itself through
// the tags, whatever the canvas's matrix and range, with libobs converting on
// the GPU or on the CPU. MPEG-4 Part 2 carries no tags: its frames follow what
// players assume (BT.601 below HD, BT.709 from 1280 wide, limited range).
TEST_F(FfmpegOutputTest, ColourTagsMatchTheConversion) {
    constexpr uint32_t kRed = 0xFF2020E0;  // R 0xE0, G 0x20, B 0x20
    struct Case {
        const char* name;
        video_colorspace canvas;
        video_range_type range;
        bool gpu;
        const char* ext;
        int scaleW, scaleH;
        const char* tagSpace;  // ffprobe's color_space; "" = none, decoded as assumed
        const char* tagRange;
        const char* assumed;  // swscale matrix players assume without tags
    };
    const Case cases[] = {
        {"601 limited, GPU", VIDEO_CS_601, VIDEO_RANGE_PARTIAL, true, "mp4", -1, -1, "smpte170m", "tv", ""},
        {"709 limited, GPU", VIDEO_CS_709, VIDEO_RANGE_PARTIAL, true, "mp4", -1, -1, "bt709", "tv", ""},
        {"709 full, GPU", VIDEO_CS_709, VIDEO_RANGE_FULL, true, "mkv", -1, -1, "bt709", "pc", ""},
        {"601 limited, CPU", VIDEO_CS_601, VIDEO_RANGE_PARTIAL, false, "mp4", -1, -1, "smpte170m", "tv", ""},
        {"709 full, CPU", VIDEO_CS_709, VIDEO_RANGE_FULL, false, "mp4", -1, -1, "bt709", "pc", ""},
        {"untagged SD", VIDEO_CS_709, VIDEO_RANGE_FULL, true, "avi", -1, -1, "", "", "bt601"},
        {"untagged HD", VIDEO_CS_601, VIDEO_RANGE_PARTIAL, false, "avi", 1280, 720, "", "", "bt709"},
    };
    auto resetVideo = [](video_colorspace cs, video_range_type range, bool gpu) {
        obs_video_info ovi = {};
        obs_get_video_info(&ovi);
        ovi.graphics_module = "libobs-opengl";
        ovi.colorspace = cs;
        ovi.range = range;
        ovi.gpu_conversion = gpu;
        // Without GPU conversion libobs hands out the canvas as it drew it
        // and each output's scaler converts (the engine's choice on a CPU
        // rasteriser).
        ovi.output_format = gpu ? VIDEO_FORMAT_NV12 : VIDEO_FORMAT_BGRA;
        return obs_reset_video(&ovi) == OBS_VIDEO_SUCCESS;
    };
    auto setColor = [](uint32_t abgr) {
        obs_data_t* s = obs_data_create();
        obs_data_set_int(s, "color", abgr);
        obs_source_update(m_source, s);
        obs_data_release(s);
    };
    setColor(kRed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(resetVideo(c.canvas, c.range, c.gpu));
        m_session->WaitFrames(3);
        OutputHarness h;
        RecordOptions o;
        o.needAudio = false;
        o.scaleWidth = c.scaleW;
        o.scaleHeight = c.scaleH;
        const std::string path = Path(std::string("colour.") + c.ext);
        ASSERT_TRUE(h.Configure(path, o));
        Record(h, 700);

        const RunResult tags = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                           "stream=color_space,color_range,width", "-of", "default=nw=1", path});
        ASSERT_EQ(tags.exitCode, 0) << tags.err;
        if (*c.tagSpace) {
            EXPECT_NE(tags.out.find(std::string("color_space=") + c.tagSpace), std::string::npos) << tags.out;
            EXPECT_NE(tags.out.find(std::string("color_range=") + c.tagRange), std::string::npos) << tags.out;
        } else {
            EXPECT_NE(tags.out.find("color_space=unknown"), std::string::npos) << tags.out;
        }
        const ProbeResult p = Probe(path);
        ASSERT_EQ(p.Count("video"), 1);
        const int w = p.First("video")->width, hgt = p.First("video")->height;
        // Tagged files decode through their tags; untagged ones as players assume.
        std::string vf = "select=gte(t\\,0.3),format=rgb24";
        if (*c.assumed)
            vf = std::string("select=gte(t\\,0.3),scale=in_color_matrix=") + c.assumed + ":in_range=tv,format=rgb24";
        const RunResult r = RunProgram(
            {"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-vf", vf, "-frames:v", "1", "-f", "rawvideo", "-"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_GE(r.out.size(), static_cast<size_t>(w) * hgt * 3);
        const auto* px =
            reinterpret_cast<const uint8_t*>(r.out.data()) + (static_cast<size_t>(hgt / 2) * w + w / 2) * 3;
        const uint32_t got = 0xFF000000u | uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0];
        EXPECT_TRUE(ColorNear(got, kRed, 8)) << std::hex << got;
    }
    setColor(kColor);
    ASSERT_TRUE(resetVideo(VIDEO_CS_709, VIDEO_RANGE_PARTIAL, true));
}

// Takes every byte left on the file system of dir (as a copy or a download
// running beside the recorder would); false if nothing could be written.
static bool FillDisk(const std::string& file) {
    std::ofstream out(file, std::ios::binary);
    const std::string mib(1 << 20, '\0'), page(4096, '\0');
    bool wrote = false;
    while (out.write(mib.data(), static_cast<std::streamsize>(mib.size())) && out.flush()) wrote = true;
    out.clear();
    for (int i = 0; i < 256 && out.write(page.data(), static_cast<std::streamsize>(page.size())) && out.flush(); ++i)
        wrote = true;
    return wrote;
}

// A disk that fills up during the recording ends it with code -7; the file
// is finished with a real duration (or ends at its last whole piece) and
// plays, and the space kept back for its end is given back.
TEST_F(FfmpegOutputTest, DiskFilledDuringRecordingLeavesAPlayableFile) {
    const std::string mnt = Path("small-disk");
    fs::create_directories(mnt);
    if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=48m") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                     << "); run as root to test the full disk";
    struct Unmount {
        std::string dir;
        ~Unmount() { umount2(dir.c_str(), MNT_DETACH); }
    } unmount{mnt};

    SetPattern(1);  // noise: the file grows quickly once the disk is full
    for (const char* ext : {"mp4", "mov", "mkv", "flv"}) {
        SCOPED_TRACE(ext);
        OutputHarness h;
        const std::string path = mnt + "/full_1." + ext;
        const std::string fill = mnt + "/fill";
        ASSERT_TRUE(h.Configure(path));
        ASSERT_TRUE(obs_output_start(h.Output())) << obs_output_get_last_error(h.Output());
        for (int i = 0; i < 500 && obs_output_get_total_frames(h.Output()) == 0; ++i) SleepMs(20);
        SleepMs(1500);
        ASSERT_TRUE(FillDisk(fill));
        ASSERT_TRUE(h.WaitFor("stop", 30000)) << "the recording did not stop on a full disk";
        ASSERT_TRUE(h.WaitFor("deactivate"));
        EXPECT_TRUE(BecomesInactive(h.Output()));

        long long code = 0;
        std::string lastError, finished;
        for (const Event& e : h.Events()) {
            if (e.name == "stop") {
                code = e.code;
                lastError = e.lastError;
            }
            if (e.name == "ffdeactive") finished = e.filename;
        }
        EXPECT_EQ(code, OBS_OUTPUT_NO_SPACE);
        EXPECT_NE(lastError.find("Disk full"), std::string::npos) << lastError;
        EXPECT_EQ(Filter(h.Names(), {"ffdeactive", "stop"}), (std::vector<std::string>{"ffdeactive", "stop"}));
        EXPECT_EQ(finished, path);

        // Nothing past the end of the file stays allocated.
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_LE(static_cast<int64_t>(st.st_blocks) * 512, st.st_size + 64 * 1024);

        // Copied out, so the probe and the decoder have room for nothing
        // but reading; the tmpfs is then emptied for the next container.
        const std::string copy = Path(std::string("full_copy.") + ext);
        fs::remove(fill);
        fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
        fs::remove(path);
        const ProbeResult p = Probe(copy);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.Count("video"), 1);
        std::string errors;
        EXPECT_TRUE(DecodesCleanly(copy, &errors)) << errors;
        // The header's duration is the one recorded: the last frame's time.
        const std::vector<double> times = PacketTimes(copy, "video");
        ASSERT_GE(times.size(), 30u);
        EXPECT_GE(p.duration, 1.0);
        EXPECT_NEAR(p.duration, times.back(), 0.5);
    }
}

// A recorder killed mid-way leaves as much as the container allows: MP4 and
// Matroska are written in pieces of about a second.
TEST_F(FfmpegOutputTest, KilledRecordingStaysPlayable) {
    for (const char* ext : {"mp4", "mkv"}) {
        SCOPED_TRACE(ext);
        const std::string path = Path(std::string("killed_1.") + ext);
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::string helper = RECORD_HELPER;
        char* argv[] = {helper.data(), const_cast<char*>(path.c_str()), nullptr};
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, helper.c_str(), &fa, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        close(out[1]);
        char buf[64] = {};
        const ssize_t n = read(out[0], buf, sizeof(buf) - 1);  // "recording" once started
        close(out[0]);
        ASSERT_GT(n, 0) << "the helper did not start recording";
        SleepMs(3000);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        const ProbeResult p = Probe(path);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.Count("video"), 1);
        // About three seconds were recorded; at most the last piece is lost.
        EXPECT_GE(DecodedVideoFrames(path), 30);
    }
}

// libobs lifts the pause when stopping; the file ends where the pause began.
TEST_F(FfmpegOutputTest, StopWhilePausedKeepsWhatWasRecorded) {
    OutputHarness h;
    const std::string path = Path("pstop_1.mp4");
    ASSERT_TRUE(h.Configure(path));
    ASSERT_TRUE(obs_output_start(h.Output()));
    SleepMs(1000);
    ASSERT_TRUE(obs_output_pause(h.Output(), true));
    SleepMs(1000);
    obs_output_stop(h.Output());
    ASSERT_TRUE(h.WaitFor("deactivate"));
    ASSERT_TRUE(h.WaitFor("stop"));
    ExpectFileBeforeStop(h.Names());
    const ProbeResult p = Probe(path);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_NEAR(p.duration, 1.0, 0.3);
    std::string errors;
    EXPECT_TRUE(DecodesCleanly(path, &errors)) << errors;
}

// An audio-only recording makes libobs neither convert nor read back the
// canvas (its video output gets no frame), still pauses and resumes more than
// once, and the same output then records video from the canvas again.
TEST_F(FfmpegOutputTest, AudioOnlyLeavesTheCanvasAloneAndPausesAgain) {
    video_t* canvas = obs_get_video();
    OutputHarness h;
    RecordOptions audioOnly;
    audioOnly.needVideo = false;
    const std::string audioPath = Path("voice_1.m4a");
    ASSERT_TRUE(h.Configure(audioPath, audioOnly));
    const uint32_t canvasFramesBefore = video_output_get_total_frames(canvas);
    ASSERT_TRUE(obs_output_start(h.Output())) << obs_output_get_last_error(h.Output());
    // libobs takes one pause change at a time, and a resume is done only once
    // the audio, late by libobs's buffering, reaches it: a pause asked for
    // before then is refused and may be asked for again.
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };
    const Clock::time_point started = Clock::now();
    double pausedFor = 0;
    for (int round = 0; round < 2; ++round) {
        SleepMs(800);
        bool paused = false;
        for (int i = 0; i < 150 && !(paused = obs_output_pause(h.Output(), true)); ++i) SleepMs(20);
        ASSERT_TRUE(paused) << "pause " << round + 1;
        const Clock::time_point pausedAt = Clock::now();
        SleepMs(700);
        ASSERT_TRUE(obs_output_pause(h.Output(), false)) << "resume " << round + 1;
        pausedFor += since(pausedAt);
    }
    SleepMs(800);
    const double recorded = since(started) - pausedFor;
    obs_output_stop(h.Output());
    ASSERT_TRUE(h.WaitFor("deactivate"));
    ASSERT_TRUE(h.WaitFor("stop"));
    // libobs's video output restarts its count when a user connects.
    EXPECT_EQ(video_output_get_total_frames(canvas), canvasFramesBefore) << "the canvas was read back";
    EXPECT_EQ(Filter(h.Names(), {"pause", "unpause", "ffdeactive"}),
              (std::vector<std::string>{"pause", "unpause", "pause", "unpause", "ffdeactive"}));

    const ProbeResult p = Probe(audioPath);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.Count("video"), 0);
    EXPECT_EQ(p.Count("audio"), 1);
    // About 2.4 s recorded around two pauses of 0.7 s.
    EXPECT_NEAR(p.duration, recorded, 0.4);
    const std::vector<double> audio = PacketTimes(audioPath, "audio");
    ASSERT_GT(audio.size(), 10u);
    const double maxGap = LargestGap(audio, 3);
    EXPECT_LE(maxGap, 0.03) << "a pause left a hole";
    std::vector<float> samples;
    int rate = 0;
    ASSERT_TRUE(DecodeAudioMono(audioPath, samples, rate));
    EXPECT_NEAR(DominantHz(samples, rate), 440.0, 20.0);

    const std::string videoPath = Path("screen_1.mp4");
    ASSERT_TRUE(h.Configure(videoPath));
    Record(h, 1000);
    const ProbeResult v = Probe(videoPath);
    ASSERT_TRUE(v.ok) << v.error;
    ASSERT_NE(v.First("video"), nullptr);
    EXPECT_EQ(v.First("video")->width, 320);
    EXPECT_GE(DecodedVideoFrames(videoPath), 15);
}
