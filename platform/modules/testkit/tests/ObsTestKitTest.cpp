#include "platform/modules/testkit/MediaCheck.h"
#include "platform/modules/testkit/ObsTestKit.h"
#include "platform/modules/testkit/TestSources.h"

#include <gtest/gtest.h>
#include <obs.h>

#include <X11/Xlib.h>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace ombrilo::testkit;

namespace {

struct AudioProbe {
    std::atomic<uint64_t> frames{0};
    std::atomic<double> peak{0.0};
};

void OnAudio(void* param, size_t, struct audio_data* data) {
    auto* p = static_cast<AudioProbe*>(param);
    const auto* left = reinterpret_cast<const float*>(data->data[0]);
    double peak = p->peak.load();
    for (uint32_t i = 0; i < data->frames; ++i) peak = std::max(peak, static_cast<double>(std::fabs(left[i])));
    p->peak = peak;
    p->frames += data->frames;
}

}  // namespace

// A module that is not in the module folder fails the session with its path;
// libobs is shut down again so that a later session can start.
TEST(ObsTestKit, MissingModuleFailsWithItsPath) {
    ObsTestConfig cfg;
    cfg.modules = {"no-such-module"};
    ObsTestSession session(cfg);
    EXPECT_FALSE(session.Ok());
    EXPECT_NE(session.Error().find("no-such-module.so"), std::string::npos) << session.Error();
}

TEST(ObsTestKit, RendersTestSourceAndMixesItsTone) {
    ObsTestConfig cfg;
    cfg.width = 320;
    cfg.height = 180;
    ObsTestSession session(cfg);
    ASSERT_TRUE(session.Ok()) << session.Error();
    EXPECT_FALSE(session.GraphicsPlatform().empty());
    std::printf("graphics platform: %s\n", session.GraphicsPlatform().c_str());

    obs_data_t* settings = obs_data_create();
    obs_data_set_int(settings, "color", 0xFF20C040);  // R 0x40, G 0xC0, B 0x20
    obs_data_set_int(settings, "width", 200);
    obs_data_set_int(settings, "height", 100);
    obs_source_t* src = obs_source_create(kTestAvSourceId, "probe", settings, nullptr);
    obs_data_release(settings);
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(obs_source_get_width(src), 200u);
    EXPECT_EQ(obs_source_get_height(src), 100u);

    AudioProbe probe;
    obs_add_raw_audio_callback(0, nullptr, OnAudio, &probe);
    session.SetMainSource(src);
    ASSERT_TRUE(session.WaitFrames(10));

    std::vector<uint8_t> img;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(session.ReadFrame(src, img, w, h));
    ASSERT_EQ(w, 200u);
    ASSERT_EQ(h, 100u);
    EXPECT_TRUE(ColorNear(PixelAt(img, w, 100, 50), 0xFF20C040, 2)) << std::hex << PixelAt(img, w, 100, 50);

    // Main canvas: the source covers the top-left 200x100; the rest stays black
    // (transparent in the canvas texture, so only the colour is compared).
    w = h = 0;
    ASSERT_TRUE(session.ReadFrame(nullptr, img, w, h));
    ASSERT_EQ(w, 320u);
    ASSERT_EQ(h, 180u);
    EXPECT_TRUE(ColorNear(PixelAt(img, w, 50, 50), 0xFF20C040, 3)) << std::hex << PixelAt(img, w, 50, 50);
    EXPECT_TRUE(ColorNear(PixelAt(img, w, 300, 160) | 0xFF000000, 0xFF000000, 3))
        << std::hex << PixelAt(img, w, 300, 160);

    // Changing the colour reaches the canvas.
    obs_data_t* upd = obs_data_create();
    obs_data_set_int(upd, "color", 0xFFFF0000);  // blue
    obs_source_update(src, upd);
    obs_data_release(upd);
    ASSERT_TRUE(session.WaitFrames(3));
    ASSERT_TRUE(session.ReadFrame(nullptr, img, w, h));
    EXPECT_TRUE(ColorNear(PixelAt(img, w, 50, 50), 0xFFFF0000, 3)) << std::hex << PixelAt(img, w, 50, 50);

    // The tone (amplitude 0.5) reaches the first audio mix.
    for (int i = 0; i < 100 && probe.frames < 48000; ++i) session.WaitFrames(3);
    obs_remove_raw_audio_callback(0, OnAudio, &probe);
    EXPECT_GE(probe.frames.load(), 24000u);
    EXPECT_NEAR(probe.peak.load(), 0.5, 0.05);

    session.SetMainSource(nullptr);
    obs_source_release(src);
}

namespace {
int g_xErrors = 0;
int CountXError(Display*, XErrorEvent*) { return ++g_xErrors, 0; }
}  // namespace

// The graphics module installs its own X error handler and is unloaded at
// shutdown; the handler found before the session must be back afterwards.
TEST(ObsTestKit, XErrorHandlerSurvivesTheSession) {
    XSetErrorHandler(&CountXError);
    {
        ObsTestConfig cfg;
        cfg.modules = {};
        ObsTestSession session(cfg);
        ASSERT_TRUE(session.Ok()) << session.Error();
    }
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    XWindowAttributes wa;
    EXPECT_EQ(XGetWindowAttributes(dpy, 0x7fffff0, &wa), 0);
    XSync(dpy, False);
    XCloseDisplay(dpy);
    EXPECT_EQ(g_xErrors, 1);
    XSetErrorHandler(nullptr);
}

// The tone checks of the recording tests: silence that a loaded sound server
// drops into the stream must not pull the measured frequency down.
TEST(ObsTestKit, DominantFrequencyIgnoresGapsAndNoise) {
    constexpr int kRate = 48000;
    auto tone = [](double hz, double seconds, double amp = 0.3) {
        std::vector<float> s(size_t(seconds * kRate));
        for (size_t i = 0; i < s.size(); ++i) s[i] = float(amp * std::sin(2 * M_PI * hz * double(i) / kRate));
        return s;
    };
    auto withGaps = [](std::vector<float> s, size_t every, size_t gap) {
        for (size_t at = every; at + gap < s.size(); at += every + gap) std::fill_n(s.begin() + at, gap, 0.0f);
        return s;
    };
    auto withNoise = [](std::vector<float> s) {
        uint32_t x = 12345;
        for (float& v : s) v += float(int(x = x * 1664525u + 1013904223u) >> 8) / float(1 << 23) * 0.02f;
        return s;
    };
    struct Case {
        const char* name;
        std::vector<float> samples;
        double expect;
    } cases[] = {
        {"pure 440", tone(440, 2), 440},
        {"440 with a 30 ms gap every 100 ms", withGaps(tone(440, 3), 4800, 1440), 440},
        {"440 with long gaps", withGaps(tone(440, 3), 12000, 9600), 440},
        {"quiet 440 under noise", withNoise(tone(440, 2, 0.05)), 440},
        {"1000", tone(1000, 1), 1000},
        {"silence", std::vector<float>(kRate, 0.0f), 0},
        {"too short to measure", tone(440, 0.05), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(DominantHz(c.samples, kRate), c.expect, 1.0);
    }
}
