// "ffmpeg_output" on both roads with the real X11 capture module: the canvas
// is a region of the Xvfb screen (a monitor capture cropped to the canvas
// size), audio comes from an audio-only source on its own channel. With the
// engine's choice given to the output, the frames come straight from the
// capture's tap; without it, from the canvas. Each test checks which road ran
// by the output's own counters, so a silent fall-back fails it.
#include <gtest/gtest.h>
#include <obs.h>

extern "C" {
#include <libavutil/log.h>
}

#include <util/platform.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/modules/DirectFrames.h"
#include "platform/modules/ffmpeg/tests/OutputHarness.h"
#include "platform/modules/testkit/MediaCheck.h"
#include "platform/modules/testkit/ObsTestKit.h"
#include "platform/modules/testkit/TestSources.h"

// After libobs: Xlib's macros must not reach its headers.
#include <X11/Xlib.h>

namespace fs = std::filesystem;
using namespace ombrilo::testkit;
using ombrilo::capture_ffmpeg::test::Event;
using ombrilo::capture_ffmpeg::test::OutputHarness;
using ombrilo::capture_ffmpeg::test::RecordOptions;

namespace {

constexpr uint64_t kMs = 1'000'000;
void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The screen region the canvas shows, and what is on the screen.
constexpr int kRegionX = 400, kRegionY = 200, kW = 320, kH = 180;
constexpr unsigned long kBack = 0x3060C0;        // the backdrop, RGB
constexpr unsigned long kSquare = 0xE02010;      // a square at region 40,40 .. 80,80
constexpr int kPointerX = 200, kPointerY = 100;  // the pointer, region coordinates

uint32_t Abgr(unsigned long rgb) { return 0xFF000000u | (rgb & 0xff) << 16 | (rgb & 0xff00) | (rgb >> 16 & 0xff); }

// An audio-only source: a 440 Hz tone, or silence with 1 kHz beeps at set
// times. Blocks of 10 ms stamped on libobs's clock as they are made.
struct ToneState {
    std::atomic<bool> beeps{false};
    std::atomic<uint64_t> firstBeep{0};
    uint64_t period = 2000 * kMs, length = 200 * kMs;
};
ToneState g_tone;

class ToneSource {
public:
    explicit ToneSource(obs_source_t* s) : m_source(s), m_thread([this] { Run(); }) {}
    ~ToneSource() {
        m_stop = true;
        m_thread.join();
    }

private:
    void Run() {
        constexpr uint32_t kRate = 48000, kFrames = 480;
        float buf[kFrames];
        uint64_t ts = os_gettime_ns();
        uint64_t n = 0;
        while (!m_stop) {
            os_sleepto_ns(ts);
            const uint64_t first = g_tone.firstBeep.load();
            for (uint32_t i = 0; i < kFrames; ++i) {
                const uint64_t t = ts + i * 1'000'000'000ull / kRate;
                const double sec = static_cast<double>(n + i) / kRate;
                float v;
                if (!g_tone.beeps) {
                    v = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * sec));
                } else {
                    const bool on = first && t >= first && (t - first) % g_tone.period < g_tone.length;
                    v = on ? 0.5f * static_cast<float>(std::sin(2 * M_PI * 1000 * sec)) : 0.0f;
                }
                buf[i] = v;
            }
            obs_source_audio a = {};
            a.data[0] = reinterpret_cast<uint8_t*>(buf);
            a.frames = kFrames;
            a.speakers = SPEAKERS_MONO;
            a.format = AUDIO_FORMAT_FLOAT;
            a.samples_per_sec = kRate;
            a.timestamp = ts;
            obs_source_output_audio(m_source, &a);
            n += kFrames;
            ts += kFrames * 1'000'000'000ull / kRate;
        }
    }
    obs_source_t* m_source;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void RegisterTone() {
    obs_source_info info = {};
    info.id = "direct_test_tone";
    info.type = OBS_SOURCE_TYPE_INPUT;
    info.output_flags = OBS_SOURCE_AUDIO;
    info.get_name = [](void*) { return "tone"; };
    info.create = [](obs_data_t*, obs_source_t* s) -> void* { return new ToneSource(s); };
    info.destroy = [](void* d) { delete static_cast<ToneSource*>(d); };
    obs_register_source(&info);
}

struct Stats {
    long long direct = 0, canvas = 0, missed = 0;
};

Stats RoadStats(obs_output_t* out) {
    Stats st;
    calldata_t cd;
    calldata_init(&cd);
    if (proc_handler_call(obs_output_get_proc_handler(out), ombrilo::direct::kProcGetDirectStats, &cd)) {
        st.direct = calldata_int(&cd, "direct_frames");
        st.canvas = calldata_int(&cd, "canvas_frames");
        st.missed = calldata_int(&cd, "missed_frames");
    }
    calldata_free(&cd);
    return st;
}

void SetDirectSource(obs_output_t* out, obs_source_t* source) {
    calldata_t cd;
    calldata_init(&cd);
    calldata_set_ptr(&cd, "source", source);
    proc_handler_call(obs_output_get_proc_handler(out), ombrilo::direct::kProcSetDirectSource, &cd);
    calldata_free(&cd);
}

// One decoded frame (shown at `seconds`) as RGB bytes.
bool FrameAt(const std::string& path, double seconds, std::string& rgb) {
    const RunResult r = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-vf",
                                    "select=gte(t\\," + std::to_string(seconds) + ")", "-frames:v", "1", "-f",
                                    "rawvideo", "-pix_fmt", "rgb24", "-"});
    rgb = r.out;
    return r.exitCode == 0 && rgb.size() >= static_cast<size_t>(kW) * kH * 3;
}

uint32_t Px(const std::string& rgb, int x, int y) {
    const auto* p = reinterpret_cast<const uint8_t*>(rgb.data()) + (static_cast<size_t>(y) * kW + x) * 3;
    return 0xFF000000u | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

// Pixels of a box that are not the backdrop.
int Differing(const std::string& rgb, int x0, int y0, int x1, int y1, int tol) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += !ColorNear(Px(rgb, x, y), Abgr(kBack), tol);
    return n;
}

}  // namespace

class DirectRoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        av_log_set_level(AV_LOG_ERROR);
        ObsTestConfig cfg;
        cfg.width = kW;
        cfg.height = kH;
        cfg.fps = 30;
        cfg.modules = {"capture-ffmpeg", "capture-x11"};
        m_session = new ObsTestSession(cfg);
        if (!m_session->Ok()) return;
        RegisterTone();
        m_tone = obs_source_create("direct_test_tone", "tone", nullptr, nullptr);
        obs_set_output_source(1, m_tone);

        m_dpy = XOpenDisplay(nullptr);
        if (!m_dpy) return;
        m_backdrop = MakeWindow(0, 0, 1280, 720, kBack);
        MakeWindow(kRegionX + 40, kRegionY + 40, 40, 40, kSquare);

        m_scene = obs_scene_create("direct test scene");
        obs_data_t* d = obs_data_create();
        obs_data_set_bool(d, "capture_cursor", true);
        m_capture = obs_source_create("monitor_capture", "screen", d, nullptr);
        obs_data_release(d);
        obs_sceneitem_t* item = obs_scene_add(m_scene, m_capture);
        obs_sceneitem_crop crop{kRegionX, kRegionY, 1280 - kRegionX - kW, 720 - kRegionY - kH};
        obs_sceneitem_set_crop(item, &crop);
        m_session->SetMainSource(obs_scene_get_source(m_scene));
        m_session->WaitFrames(5);
    }
    static void TearDownTestSuite() {
        if (m_session && m_session->Ok()) {
            m_session->SetMainSource(nullptr);
            obs_set_output_source(1, nullptr);
        }
        if (m_scene) obs_scene_release(m_scene);
        if (m_capture) obs_source_release(m_capture);
        if (m_tone) obs_source_release(m_tone);
        m_scene = nullptr;
        m_capture = m_tone = nullptr;
        if (m_dpy) XCloseDisplay(m_dpy);
        m_dpy = nullptr;
        delete m_session;
        m_session = nullptr;
    }
    static unsigned long MakeWindow(int x, int y, int w, int h, unsigned long rgb) {
        XSetWindowAttributes a{};
        a.background_pixel = rgb;
        a.override_redirect = True;
        a.do_not_propagate_mask = ButtonPressMask | ButtonReleaseMask;
        Window win = XCreateWindow(m_dpy, DefaultRootWindow(m_dpy), x, y, w, h, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWBackPixel | CWOverrideRedirect | CWDontPropagate, &a);
        XMapRaised(m_dpy, win);
        XSync(m_dpy, False);
        return win;
    }
    static void PaintBackdrop(unsigned long rgb) {
        XSetWindowBackground(m_dpy, m_backdrop, rgb);
        XClearWindow(m_dpy, m_backdrop);
        XSync(m_dpy, False);
    }
    void SetUp() override {
        ASSERT_TRUE(m_session->Ok()) << m_session->Error();
        ASSERT_NE(m_dpy, nullptr);
        ASSERT_NE(m_capture, nullptr);
        g_tone.beeps = false;
        PaintBackdrop(kBack);
        ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(kRegionX + kPointerX) + " " +
                               std::to_string(kRegionY + kPointerY))
                                  .c_str()),
                  0);
        char tmpl[] = "/tmp/direct-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        if (!m_dir.empty() && !std::getenv("OMBRILO_KEEP_TEST_FILES")) fs::remove_all(m_dir, ec);
    }
    std::string Path(const std::string& name) const { return (fs::path(m_dir) / name).string(); }

    static void Record(OutputHarness& h, int ms) {
        ASSERT_TRUE(obs_output_start(h.Output())) << obs_output_get_last_error(h.Output());
        for (int i = 0; i < 500 && obs_output_get_total_frames(h.Output()) == 0; ++i) SleepMs(20);
        ASSERT_GT(obs_output_get_total_frames(h.Output()), 0) << "no frame reached the output";
        SleepMs(ms);
        obs_output_stop(h.Output());
        ASSERT_TRUE(h.WaitFor("deactivate")) << "no deactivate after stop";
        ASSERT_TRUE(h.WaitFor("stop")) << "no stop signal";
    }

    static ObsTestSession* m_session;
    static obs_source_t* m_tone;
    static obs_source_t* m_capture;
    static obs_scene_t* m_scene;
    static Display* m_dpy;
    static unsigned long m_backdrop;
    std::string m_dir;
};

ObsTestSession* DirectRoadTest::m_session = nullptr;
obs_source_t* DirectRoadTest::m_tone = nullptr;
obs_source_t* DirectRoadTest::m_capture = nullptr;
obs_scene_t* DirectRoadTest::m_scene = nullptr;
Display* DirectRoadTest::m_dpy = nullptr;
unsigned long DirectRoadTest::m_backdrop = 0;

// The scene qualifies as it is set up here, and stops qualifying with a
// second picture over it.
TEST_F(DirectRoadTest, OnlyTheBareCaptureQualifies) {
    ombrilo::direct::Crop crop;
    obs_source_t* found = ombrilo::direct::FindDirectSource(crop);
    EXPECT_EQ(found, m_capture);
    EXPECT_EQ(crop, (ombrilo::direct::Crop{kRegionX, kRegionY, 1280 - kRegionX - kW, 720 - kRegionY - kH}));
    if (found) obs_source_release(found);

    obs_data_t* d = obs_data_create();
    obs_data_set_int(d, "width", 20);
    obs_data_set_int(d, "height", 20);
    obs_data_set_int(d, "frequency", 0);
    obs_source_t* mark = obs_source_create(kTestAvSourceId, "mark", d, nullptr);
    obs_data_release(d);
    obs_sceneitem_t* item = obs_scene_add(m_scene, mark);
    found = ombrilo::direct::FindDirectSource(crop);
    EXPECT_EQ(found, nullptr) << "a second picture is composited";
    if (found) obs_source_release(found);
    // Hidden, it is not drawn.
    obs_sceneitem_set_visible(item, false);
    found = ombrilo::direct::FindDirectSource(crop);
    EXPECT_EQ(found, m_capture);
    if (found) obs_source_release(found);
    obs_sceneitem_remove(item);
    obs_source_release(mark);

    // Moved off its place, the capture no longer fills the canvas as it is.
    obs_sceneitem_t* cap = obs_scene_find_source(m_scene, "screen");
    ASSERT_NE(cap, nullptr);
    vec2 pos{};
    pos.x = 10;
    obs_sceneitem_set_pos(cap, &pos);
    found = ombrilo::direct::FindDirectSource(crop);
    EXPECT_EQ(found, nullptr);
    if (found) obs_source_release(found);
    pos.x = 0;
    obs_sceneitem_set_pos(cap, &pos);
}

struct RoadCase {
    const char* ext;
    const char* video;
    const char* audio;
    bool direct;
};

class DirectRoadContainerTest : public DirectRoadTest, public ::testing::WithParamInterface<RoadCase> {};

// Every container that holds video records on both roads: the picture is the
// screen region with the square and the pointer where they are on screen.
TEST_P(DirectRoadContainerTest, RecordsTheRegionWithPointer) {
    const RoadCase& c = GetParam();
    OutputHarness h;
    const std::string path = Path(std::string("clip_1.") + c.ext);
    ASSERT_TRUE(h.Configure(path));
    SetDirectSource(h.Output(), c.direct ? m_capture : nullptr);
    Record(h, 1500);
    for (const Event& e : h.Events()) {
        if (e.name == "stop") {
            EXPECT_EQ(e.code, 0) << e.lastError;
        }
    }

    const Stats st = RoadStats(h.Output());
    if (c.direct) {
        EXPECT_GT(st.direct, 20) << "the direct road did not run";
        EXPECT_EQ(st.canvas, 0) << "frames came from the canvas";
    } else {
        EXPECT_EQ(st.direct, 0);
    }

    const ProbeResult p = Probe(path);
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_EQ(p.Count("video"), 1);
    EXPECT_EQ(p.First("video")->codec, c.video);
    EXPECT_EQ(p.First("video")->width, kW);
    EXPECT_EQ(p.First("video")->height, kH);
    EXPECT_EQ(p.Count("audio"), *c.audio ? 1 : 0);
    EXPECT_GT(p.duration, 0.7);
    std::string errors;
    EXPECT_TRUE(DecodesCleanly(path, &errors)) << errors;

    std::string rgb;
    ASSERT_TRUE(FrameAt(path, 0.5, rgb));
    EXPECT_TRUE(ColorNear(Px(rgb, 20, 150), Abgr(kBack), 16)) << std::hex << Px(rgb, 20, 150);
    EXPECT_TRUE(ColorNear(Px(rgb, 60, 60), Abgr(kSquare), 20)) << std::hex << Px(rgb, 60, 60);
    // The square's edges are where the screen has them.
    EXPECT_TRUE(ColorNear(Px(rgb, 34, 60), Abgr(kBack), 16)) << std::hex << Px(rgb, 34, 60);
    EXPECT_TRUE(ColorNear(Px(rgb, 86, 60), Abgr(kBack), 16)) << std::hex << Px(rgb, 86, 60);
    // The pointer: drawn just below and right of its hot spot, nowhere else.
    EXPECT_GT(Differing(rgb, kPointerX - 2, kPointerY - 2, kPointerX + 14, kPointerY + 18, 40), 10);
    EXPECT_EQ(Differing(rgb, 240, 120, 310, 170, 40), 0);
    if (*c.audio) {
        std::vector<float> samples;
        int rate = 0;
        ASSERT_TRUE(DecodeAudioMono(path, samples, rate));
        EXPECT_NEAR(DominantHz(samples, rate), 440.0, 20.0);
    }
    EXPECT_EQ(obs_output_get_total_bytes(h.Output()), fs::file_size(path));
}

INSTANTIATE_TEST_SUITE_P(
    Roads, DirectRoadContainerTest,
    ::testing::Values(RoadCase{"mp4", "h264", "aac", true}, RoadCase{"avi", "mpeg4", "mp3", true},
                      RoadCase{"mkv", "h264", "vorbis", true}, RoadCase{"wmv", "msmpeg4v3", "wmav2", true},
                      RoadCase{"flv", "flv1", "mp3", true}, RoadCase{"gif", "gif", "", true},
                      RoadCase{"mov", "h264", "aac", true}, RoadCase{"wtv", "mpeg2video", "ac3", true},
                      RoadCase{"mp4", "h264", "aac", false}, RoadCase{"avi", "mpeg4", "mp3", false},
                      RoadCase{"mkv", "h264", "vorbis", false}, RoadCase{"wmv", "msmpeg4v3", "wmav2", false},
                      RoadCase{"flv", "flv1", "mp3", false}, RoadCase{"gif", "gif", "", false},
                      RoadCase{"mov", "h264", "aac", false}, RoadCase{"wtv", "mpeg2video", "ac3", false}),
    [](const ::testing::TestParamInfo<RoadCase>& i) {
        return std::string(i.param.ext) + (i.param.direct ? "_direct" : "_canvas");
    });

// A pause on the direct road leaves no hole, and audio ends with the video.
TEST_F(DirectRoadTest, PauseLeavesNoGap) {
    OutputHarness h;
    const std::string path = Path("paused_1.mp4");
    ASSERT_TRUE(h.Configure(path));
    SetDirectSource(h.Output(), m_capture);
    ASSERT_TRUE(h.RecordAroundPause());
    EXPECT_GT(RoadStats(h.Output()).direct, 30);
    EXPECT_EQ(RoadStats(h.Output()).canvas, 0);

    const ProbeResult p = Probe(path);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_NEAR(p.duration, 2.0, 0.4);
    const std::vector<double> video = PacketTimes(path, "video");
    ASSERT_GT(video.size(), 30u);
    const double maxGap = LargestGap(video);
    EXPECT_LE(maxGap, 3.0 / 30.0) << "the pause left a hole";
    const std::vector<double> audio = PacketTimes(path, "audio");
    ASSERT_GT(audio.size(), 10u);
    EXPECT_NEAR(audio.back(), video.back(), 0.15);
}

// A picture added to the scene during a recording switches the recording to
// the canvas without a hole, and the picture is in the file from then on.
TEST_F(DirectRoadTest, APictureAddedMidwaySwitchesToTheCanvasWithoutAGap) {
    OutputHarness h;
    const std::string path = Path("switch_1.mp4");
    ASSERT_TRUE(h.Configure(path));
    SetDirectSource(h.Output(), m_capture);
    ASSERT_TRUE(obs_output_start(h.Output()));
    SleepMs(1500);
    obs_data_t* d = obs_data_create();
    obs_data_set_int(d, "width", 40);
    obs_data_set_int(d, "height", 40);
    obs_data_set_int(d, "frequency", 0);
    obs_data_set_int(d, "color", 0xFF00FF00);  // green
    obs_source_t* mark = obs_source_create(kTestAvSourceId, "mark", d, nullptr);
    obs_data_release(d);
    obs_sceneitem_t* item = obs_scene_add(m_scene, mark);
    vec2 pos{};
    pos.x = 260;
    pos.y = 120;
    obs_sceneitem_set_pos(item, &pos);
    SleepMs(1500);
    obs_output_stop(h.Output());
    ASSERT_TRUE(h.WaitFor("deactivate"));
    ASSERT_TRUE(h.WaitFor("stop"));
    obs_sceneitem_remove(item);
    obs_source_release(mark);

    const Stats st = RoadStats(h.Output());
    EXPECT_GT(st.direct, 20);
    EXPECT_GT(st.canvas, 10) << "the recording did not switch to the canvas";
    const std::vector<double> video = PacketTimes(path, "video");
    ASSERT_GT(video.size(), 40u);
    const double maxGap = LargestGap(video);
    EXPECT_LE(maxGap, 3.0 / 30.0) << "the switch left a hole";
    std::string before, after;
    ASSERT_TRUE(FrameAt(path, 0.5, before));
    ASSERT_TRUE(FrameAt(path, video.back() - video.front() - 0.3, after));
    EXPECT_TRUE(ColorNear(Px(before, 280, 140), Abgr(kBack), 16)) << std::hex << Px(before, 280, 140);
    EXPECT_TRUE(ColorNear(Px(after, 280, 140), 0xFF00FF00, 24)) << std::hex << Px(after, 280, 140);
    // The screen is still recorded under it.
    EXPECT_TRUE(ColorNear(Px(after, 60, 60), Abgr(kSquare), 20)) << std::hex << Px(after, 60, 60);
}

// A minute on the direct road with a flash on screen and a beep at the same
// moments: flashes show within 40 ms of their beeps (plus the frame they
// wait for), at the start as at the end.
TEST_F(DirectRoadTest, SoundAndPictureStayTogetherForAMinute) {
    constexpr int kSeconds = 60;
    OutputHarness h;
    const std::string path = Path("sync_1.mp4");
    ASSERT_TRUE(h.Configure(path));
    SetDirectSource(h.Output(), m_capture);
    PaintBackdrop(0x000000);
    const uint64_t first = os_gettime_ns() + 1500 * kMs;
    g_tone.firstBeep = first;
    g_tone.beeps = true;
    ASSERT_TRUE(obs_output_start(h.Output()));
    const uint64_t t0 = os_gettime_ns();
    // Flash k: white from first + k * period for half a period. A flash the
    // machine painted late is left out of the comparison.
    std::vector<bool> onTime;
    for (uint64_t k = 0; first + k * g_tone.period + g_tone.period < t0 + kSeconds * 1000 * kMs; ++k) {
        const uint64_t at = first + k * g_tone.period;
        os_sleepto_ns(at);
        PaintBackdrop(0xFFFFFF);
        onTime.push_back(os_gettime_ns() - at < 5 * kMs);
        os_sleepto_ns(at + g_tone.period / 2);
        PaintBackdrop(0x000000);
    }
    os_sleepto_ns(t0 + kSeconds * 1000 * kMs);
    obs_output_stop(h.Output());
    ASSERT_TRUE(h.WaitFor("deactivate"));
    ASSERT_TRUE(h.WaitFor("stop"));
    g_tone.beeps = false;
    const Stats st = RoadStats(h.Output());
    EXPECT_GT(st.direct, kSeconds * 30 * 9 / 10);
    EXPECT_EQ(st.canvas, 0);

    // Flash onsets in the picture (file time of the first bright frame).
    const std::vector<double> times = PacketTimes(path, "video");
    const RunResult r = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-vf", "scale=16:9", "-fps_mode",
                                    "passthrough", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const size_t frames = r.out.size() / (16 * 9);
    ASSERT_EQ(frames, times.size());
    std::vector<double> flashes;
    bool bright = false;
    for (size_t i = 0; i < frames; ++i) {
        int sum = 0;
        for (int j = 0; j < 16 * 9; ++j) sum += static_cast<uint8_t>(r.out[i * 16 * 9 + j]);
        const bool now = sum / (16 * 9) > 128;
        if (now && !bright) flashes.push_back(times[i]);
        bright = now;
    }
    // Beep onsets in the sound.
    const ProbeResult p = Probe(path);
    ASSERT_TRUE(p.ok && p.First("audio"));
    std::vector<float> samples;
    int rate = 0;
    ASSERT_TRUE(DecodeAudioMono(path, samples, rate));
    std::vector<double> beeps;
    size_t quiet = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) > 0.1f) {
            if (quiet > static_cast<size_t>(rate) / 2) beeps.push_back(p.First("audio")->startTime + double(i) / rate);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    ASSERT_EQ(flashes.size(), onTime.size());
    // The tone beeps on until the stop; the flashes ended a little before.
    ASSERT_GE(beeps.size(), onTime.size());
    ASSERT_GE(flashes.size(), 25u);
    std::vector<double> offsets;
    for (size_t k = 0; k < flashes.size(); ++k) {
        if (!onTime[k]) continue;
        offsets.push_back(flashes[k] - beeps[k]);
        std::printf("flash %zu: %+.1f ms after its beep\n", k, offsets.back() * 1000);
    }
    ASSERT_GE(offsets.size(), 20u);
    // Sync is the typical offset, over the minute and in its first and last
    // thirds; a single grab a loaded machine ran late shows late and is not a
    // drift. A flash can only show from the next frame on, hence the frame of
    // slack.
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const size_t third = offsets.size() / 3;
    const double all = median(offsets);
    const double early = median({offsets.begin(), offsets.begin() + third});
    const double late = median({offsets.end() - third, offsets.end()});
    EXPECT_GE(all, -0.040);
    EXPECT_LE(all, 0.040 + 1.0 / 30);
    EXPECT_GE(early, -0.040);
    EXPECT_LE(early, 0.040 + 1.0 / 30);
    EXPECT_GE(late, -0.040);
    EXPECT_LE(late, 0.040 + 1.0 / 30);
}

// The scene taken off the output channel while nothing needs the canvas:
// the direct road records on, as the scene itself has not changed.
TEST_F(DirectRoadTest, SceneOffTheChannelKeepsRecordingTheScreen) {
    OutputHarness h;
    const std::string path = Path("off_1.mp4");
    ASSERT_TRUE(h.Configure(path));
    SetDirectSource(h.Output(), m_capture);
    ASSERT_TRUE(obs_output_start(h.Output()));
    SleepMs(700);
    m_session->SetMainSource(nullptr);
    SleepMs(1500);
    obs_output_stop(h.Output());
    ASSERT_TRUE(h.WaitFor("deactivate"));
    ASSERT_TRUE(h.WaitFor("stop"));
    m_session->SetMainSource(obs_scene_get_source(m_scene));
    const Stats st = RoadStats(h.Output());
    EXPECT_GT(st.direct, 40);
    EXPECT_EQ(st.canvas, 0) << "the road moved to an empty canvas";
    const std::vector<double> video = PacketTimes(path, "video");
    ASSERT_GT(video.size(), 40u);
    std::string rgb;
    ASSERT_TRUE(FrameAt(path, video.back() - video.front() - 0.2, rgb));
    EXPECT_TRUE(ColorNear(Px(rgb, 60, 60), Abgr(kSquare), 20)) << std::hex << Px(rgb, 60, 60);
}
