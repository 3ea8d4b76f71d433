// Which road a recording takes, chosen by the engine: a region of the screen
// alone records straight from the capture; with a picture over it, or with
// OMBRILO_DIRECT_CAPTURE=0, from the canvas. Either way the receivers hear
// the same signals and the file shows the screen.
#include <gtest/gtest.h>

#include <obs.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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
    // Records about two seconds; the frames each road delivered.
    void Record(const fs::path& file, long long& direct, long long& canvas) {
        CRecOutputParams p;
        p.hwEncode = false;
        p.quality = 3;
        p.audioBitrate = 128;
        p.channels = -1;
        p.sampleRate = -1;
        p.path = file.string();
        ASSERT_TRUE(out->SetParams(p));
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
