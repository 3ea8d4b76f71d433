// Which road a recording takes, chosen by the engine: a region of the screen
// alone records straight from the capture; with a picture over it, or with
// OMBRILO_DIRECT_CAPTURE=0, from the canvas. Either way the receivers hear
// the same signals and the file shows the screen.
#include <gtest/gtest.h>

#include <obs.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/CanvasChannels.h"
#include "engine/CaptureEngine.h"
#include "engine/IRecSrc.h"
#include "engine/ObsRecTask.h"
#include "engine/ObsffmpegRecOutput.h"
#include "engine/tests/EngineTestUtil.h"
#include "engine/tests/RecallRecorder.h"
#include "platform/modules/DirectFrames.h"
#include "platform/modules/testkit/MediaCheck.h"

// After libobs: Xlib's macros must not reach its headers.
#include <X11/Xlib.h>

namespace fs = std::filesystem;
using namespace ombrilo::testkit;

namespace {

CCaptureEngine* g_engine = nullptr;
EngineMessageLog g_messages;
const auto* g_env = ::testing::AddGlobalTestEnvironment(new EngineTestEnv(g_engine, &g_messages));

// The region recorded (the canvas is 640x360) and what the screen shows.
constexpr int kLeft = 300, kTop = 200;
constexpr unsigned long kBack = 0x3060C0, kSquare = 0xE02010;  // RGB; the square at region 100,100 .. 160,160

uint32_t Abgr(unsigned long rgb) { return 0xFF000000u | (rgb & 0xff) << 16 | (rgb & 0xff00) | (rgb >> 16 & 0xff); }

class DirectRoadEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        dpy = XOpenDisplay(nullptr);
        ASSERT_NE(dpy, nullptr);
        Window(0, 0, 1280, 720, kBack);
        Window(kLeft + 100, kTop + 100, 60, 60, kSquare);
        ASSERT_EQ(std::system("xdotool mousemove 1270 710"), 0);
        dir = TestFolder();
        task = static_cast<CObsRecTask*>(g_engine->CreateTask());
        IRecSrc* mon = task->CreateSource(kRecSrcMonitor);
        ASSERT_NE(mon, nullptr);
        // The region mode's scene: the monitor cropped to the canvas.
        task->SetCrop(mon->GetName(), kLeft, kTop, 1280 - kLeft - 640, 720 - kTop - 360);
        // The microphone is an item of the scene too; it draws nothing.
        ASSERT_NE(task->CreateSource(kRecSrcADevIn), nullptr);
        task->SetOutputChannel(0);
        out = static_cast<CObsffmpegRecOutput*>(g_engine->CreateOutput(0));
        ASSERT_NE(out, nullptr);
        out->SetRecall(&recall);
    }
    void TearDown() override {
        unsetenv("OMBRILO_DIRECT_CAPTURE");
        StopAndFreeOutput(g_engine, out, recall);
        IRecTask* t = task;
        g_engine->FreeTask(&t);
        if (dpy) XCloseDisplay(dpy);
    }
    void Window(int x, int y, int w, int h, unsigned long rgb) {
        XSetWindowAttributes a{};
        a.background_pixel = rgb;
        a.override_redirect = True;
        ::Window win = XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, w, h, 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWBackPixel | CWOverrideRedirect, &a);
        XMapRaised(dpy, win);
        XSync(dpy, False);
    }
    static CRecOutputParams Params(const fs::path& file) { return SoftwareParams(file); }
    // Records about two seconds; the frames each road delivered.
    void Record(const fs::path& file, long long& direct, long long& canvas) {
        ASSERT_TRUE(out->SetParams(Params(file)));
        ASSERT_TRUE(out->Start());
        ASSERT_TRUE(recall.WaitFor("start"));
        obs_output_t* raw = obs_get_output_by_name(out->GetName().c_str());
        ASSERT_NE(raw, nullptr);
        EXPECT_TRUE(WaitFor([&] { return obs_output_get_total_frames(raw) > 0; }, 10000));
        std::this_thread::sleep_for(std::chrono::seconds(2));
        ASSERT_TRUE(out->Stop(false));
        ASSERT_TRUE(recall.WaitFor("deactivate", 20000));
        ASSERT_TRUE(recall.WaitFor("stop", 5000));
        calldata_t cd;
        calldata_init(&cd);
        ASSERT_TRUE(proc_handler_call(obs_output_get_proc_handler(raw), ombrilo::direct::kProcGetDirectStats, &cd));
        direct = calldata_int(&cd, "direct_frames");
        canvas = calldata_int(&cd, "canvas_frames");
        calldata_free(&cd);
        obs_output_release(raw);
    }

    Display* dpy = nullptr;
    fs::path dir;
    CObsRecTask* task = nullptr;
    CObsffmpegRecOutput* out = nullptr;
    RecallRecorder recall;
};

}  // namespace

TEST_F(DirectRoadEngineTest, RoadFollowsTheScene) {
    struct Case {
        const char* name;
        bool picture;      // a colour picture over the region
        bool forceCanvas;  // OMBRILO_DIRECT_CAPTURE=0
        bool direct;       // the road expected
    };
    for (const Case& c : {Case{"region alone", false, false, true}, Case{"picture over it", true, false, false},
                          Case{"canvas asked for", false, true, false}}) {
        SCOPED_TRACE(c.name);
        recall.Clear();
        IRecSrc* colour = nullptr;
        if (c.picture) {
            auto* src = dynamic_cast<IRecSrcColor*>(task->CreateSource(kRecSrcColor));
            ASSERT_NE(src, nullptr);
            src->SetWidth(120);
            src->SetHeight(90);
            colour = src;
        }
        if (c.forceCanvas)
            setenv("OMBRILO_DIRECT_CAPTURE", "0", 1);
        else
            unsetenv("OMBRILO_DIRECT_CAPTURE");
        const fs::path file = dir / (std::string(c.name) + ".mp4");
        long long direct = -1, canvas = -1;
        Record(file, direct, canvas);
        if (c.direct) {
            EXPECT_GT(direct, 30) << "the recording did not come straight from the capture";
        } else {
            EXPECT_EQ(direct, 0) << "the capture was recorded past the canvas";
        }
        EXPECT_EQ(canvas, 0);

        // Receivers hear the same on both roads.
        auto events = recall.Events();
        ASSERT_EQ(events.size(), 6u);
        if (events[4] == "deactivate") std::swap(events[4], events[5]);
        EXPECT_EQ(events,
                  (std::vector<std::string>{"starting", "start", "unpause", "ffdeactive", "stop", "deactivate"}));
        EXPECT_FALSE(out->HasError());
        const ProbeResult p = Probe(file.string());
        ASSERT_TRUE(p.ok) << p.error;
        ASSERT_NE(p.First("video"), nullptr);
        EXPECT_EQ(p.First("video")->width, 640);
        EXPECT_EQ(p.First("video")->height, 360);
        EXPECT_NE(p.First("audio"), nullptr);
        uint32_t px = 0;
        ASSERT_TRUE(FrameColorAt(file.string(), 1.0, 400, 300, px));
        EXPECT_TRUE(ColorNear(px, Abgr(kBack), 16)) << std::hex << px;
        ASSERT_TRUE(FrameColorAt(file.string(), 1.0, 130, 130, px));
        EXPECT_TRUE(ColorNear(px, Abgr(kSquare), 20)) << std::hex << px;
        if (colour) {
            // The colour source sits at the canvas's top left, over the screen.
            ASSERT_TRUE(FrameColorAt(file.string(), 1.0, 30, 30, px));
            EXPECT_FALSE(ColorNear(px, Abgr(kBack), 16)) << std::hex << px;
            task->DeleteSource(colour->GetName());
        }
    }
}

namespace {

// What libobs draws: the sources on the output channels that have a picture.
int VideoSourcesOnChannels() {
    int n = 0;
    for (uint32_t ch = 0; ch < MAX_CHANNELS; ++ch) {
        obs_source_t* s = obs_get_output_source(ch);
        if (!s) continue;
        n += (obs_source_get_output_flags(s) & OBS_SOURCE_VIDEO) != 0;
        obs_source_release(s);
    }
    return n;
}

struct Counts {
    long long a = -1, b = -1, c = -1;
    bool operator==(const Counts&) const = default;
};

Counts CallCounts(proc_handler_t* ph, const char* proc, const char* a, const char* b, const char* c) {
    Counts out;
    calldata_t cd;
    calldata_init(&cd);
    if (ph && proc_handler_call(ph, proc, &cd)) {
        out.a = calldata_int(&cd, a);
        out.b = calldata_int(&cd, b);
        if (c) out.c = calldata_int(&cd, c);
    }
    calldata_free(&cd);
    return out;
}

// The recording's frames, small, as RGB24.
std::vector<std::string> SmallFrames(const fs::path& file, int w, int h) {
    const RunResult r = RunProgram({"ffmpeg", "-v", "error", "-i", file.string(), "-vf",
                                    "scale=" + std::to_string(w) + ":" + std::to_string(h) + ":flags=neighbor",
                                    "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    std::vector<std::string> frames;
    const size_t size = static_cast<size_t>(w) * h * 3;
    for (size_t at = 0; r.exitCode == 0 && at + size <= r.out.size(); at += size)
        frames.push_back(r.out.substr(at, size));
    return frames;
}

uint32_t SmallPx(const std::string& rgb, int w, int x, int y) {
    const auto* p = reinterpret_cast<const uint8_t*>(rgb.data()) + (static_cast<size_t>(y) * w + x) * 3;
    return 0xFF000000u | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

}  // namespace

// As the program records: the preview keeps the scene for the channel (not
// channel 0) and fills it only for a recording that needs the canvas. A
// recording straight from the capture leaves the canvas undrawn and the
// capture's own thread idle; a picture added midway puts the scene on the
// channel, and the file goes on without a hole and shows the screen as it is
// then, not the capture's last picture from before.
TEST_F(DirectRoadEngineTest, DirectRecordingLeavesTheCanvasUndrawnUntilItNeedsIt) {
    constexpr uint32_t kChannel = 7;
    constexpr unsigned long kLater = 0x20A040;  // RGB, painted on the region while the canvas is not drawn
    obs_set_output_source(0, nullptr);
    obs_source_t* scene = obs_scene_get_source(task->GetScene());
    ombrilo::engine::SetRecordedSource(kChannel, scene);
    obs_source_t* capture = nullptr;
    obs_scene_enum_items(
        task->GetScene(),
        [](obs_scene_t*, obs_sceneitem_t* item, void* param) {
            obs_source_t* s = obs_sceneitem_get_source(item);
            if (ombrilo::direct::detail::IsCaptureId(obs_source_get_id(s))) *static_cast<obs_source_t**>(param) = s;
            return true;
        },
        &capture);
    ASSERT_NE(capture, nullptr);
    proc_handler_t* capturePh = obs_source_get_proc_handler(capture);

    const fs::path file = dir / "undrawn.mp4";
    ASSERT_TRUE(out->SetParams(Params(file)));
    ASSERT_TRUE(out->Start());
    ASSERT_TRUE(recall.WaitFor("start"));
    obs_output_t* raw = obs_get_output_by_name(out->GetName().c_str());
    ASSERT_NE(raw, nullptr);
    proc_handler_t* outPh = obs_output_get_proc_handler(raw);
    auto road = [&] {
        return CallCounts(outPh, ombrilo::direct::kProcGetDirectStats, "direct_frames", "canvas_frames",
                          "missed_frames");
    };
    auto captureCounts = [&] { return CallCounts(capturePh, "get_capture_counts", "grabs", "renders", nullptr); };
    EXPECT_TRUE(WaitFor([&] { return road().a > 5; }, 10000)) << "no frame came straight from the capture";

    EXPECT_EQ(VideoSourcesOnChannels(), 0) << "the canvas is drawn for a recording that does not take it";
    EXPECT_FALSE(ombrilo::engine::IsCanvasHeld());
    const Counts before = captureCounts();
    const long long directBefore = road().a;
    EXPECT_TRUE(WaitFor([&] { return road().a >= directBefore + 20; }, 10000));
    EXPECT_EQ(captureCounts(), before) << "the capture was rendered or grabbed beside the direct road";
    EXPECT_EQ(VideoSourcesOnChannels(), 0);

    // The screen changes while the capture's own picture is not kept up.
    Window(kLeft + 400, kTop + 200, 200, 120, kLater);
    EXPECT_TRUE(WaitFor([&] { return road().a >= directBefore + 30; }, 10000));
    auto* colour = dynamic_cast<IRecSrcColor*>(task->CreateSource(kRecSrcColor));
    ASSERT_NE(colour, nullptr);
    colour->SetColor(int(0xFF0000FF));  // red, at the canvas's top left
    colour->SetWidth(120);
    colour->SetHeight(90);
    EXPECT_TRUE(WaitFor(
        [&] {
            obs_source_t* s = obs_get_output_source(kChannel);
            if (s) obs_source_release(s);
            return s == scene;
        },
        5000))
        << "the scene was not put back on its channel";
    EXPECT_TRUE(ombrilo::engine::IsCanvasHeld());
    EXPECT_TRUE(WaitFor([&] { return road().b > 20; }, 10000)) << "the recording did not move to the canvas";
    ASSERT_TRUE(out->Stop(false));
    ASSERT_TRUE(recall.WaitFor("deactivate", 20000));
    ASSERT_TRUE(recall.WaitFor("stop", 5000));
    EXPECT_FALSE(ombrilo::engine::IsCanvasHeld());
    EXPECT_EQ(VideoSourcesOnChannels(), 0);
    const Counts st = road();
    obs_output_release(raw);
    task->DeleteSource(colour->GetName());
    ombrilo::engine::SetRecordedSource(kChannel, nullptr);
    task->SetOutputChannel(0);
    EXPECT_GT(st.a, 30);
    EXPECT_GT(st.b, 20);

    const std::vector<double> video = PacketTimes(file.string(), "video");
    ASSERT_GT(video.size(), 40u);
    double maxGap = 0;
    for (size_t i = 1; i < video.size(); ++i) maxGap = std::max(maxGap, video[i] - video[i - 1]);
    EXPECT_LE(maxGap, 3.0 / 30.0 + 0.001) << "the move to the canvas left a hole";
    // Every frame that shows the colour source shows the screen as it is by
    // then (the later window), never an older picture of the capture.
    constexpr int kW = 160, kH = 90;  // a quarter of the canvas
    const std::vector<std::string> frames = SmallFrames(file, kW, kH);
    ASSERT_GT(frames.size(), 40u);
    int withColour = 0, stale = 0;
    for (const std::string& f : frames) {
        if (!ColorNear(SmallPx(f, kW, 7, 7), 0xFF0000FF, 40)) continue;
        ++withColour;
        stale += !ColorNear(SmallPx(f, kW, 125, 65), Abgr(kLater), 16);
    }
    EXPECT_GT(withColour, 10);
    EXPECT_EQ(stale, 0) << "a frame from the canvas showed the capture's old picture";
    EXPECT_TRUE(ColorNear(SmallPx(frames.front(), kW, 7, 7), Abgr(kBack), 16));
}

// Sound alone takes nothing from the canvas: it is not drawn for it.
TEST_F(DirectRoadEngineTest, SoundOnlyRecordingLeavesTheCanvasUndrawn) {
    constexpr uint32_t kChannel = 7;
    obs_set_output_source(0, nullptr);
    obs_source_t* scene = obs_scene_get_source(task->GetScene());
    ombrilo::engine::SetRecordedSource(kChannel, scene);
    const fs::path file = dir / "voice.mp3";
    CRecOutputParams p = Params(file);
    p.needVideo = false;
    p.needAudio = true;
    p.sampleRate = 44100;
    p.channels = 2;
    ASSERT_TRUE(out->SetParams(p));
    ASSERT_TRUE(out->Start());
    ASSERT_TRUE(recall.WaitFor("start"));
    EXPECT_EQ(VideoSourcesOnChannels(), 0) << "the canvas is drawn for a recording of sound";
    EXPECT_FALSE(ombrilo::engine::IsCanvasHeld());
    EXPECT_TRUE(WaitFor([&] { return out->GetTotalBytes() > 4096; }, 10000));
    EXPECT_EQ(VideoSourcesOnChannels(), 0);
    ASSERT_TRUE(out->Stop(false));
    ASSERT_TRUE(recall.WaitFor("deactivate", 20000));
    ombrilo::engine::SetRecordedSource(kChannel, nullptr);
    task->SetOutputChannel(0);
    const ProbeResult probe = Probe(file.string());
    ASSERT_TRUE(probe.ok) << probe.error;
    EXPECT_EQ(probe.First("video"), nullptr);
    EXPECT_NE(probe.First("audio"), nullptr);
}
