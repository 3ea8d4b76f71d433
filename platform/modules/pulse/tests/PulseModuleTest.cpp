// The PulseAudio module against the test session's server: null sink
// "ombrilo_null" and 440 Hz sine source "ombrilo_sine".
#include "platform/modules/pulse/tests/AudioProbe.h"
#include "platform/modules/testkit/ObsTestKit.h"

#include <gtest/gtest.h>
#include <obs.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace ombrilo;
using audiotest::Frequency;
using audiotest::MixCollector;
using audiotest::Rms;

namespace {

constexpr int kRate = 48000;

testkit::ObsTestSession* g_session = nullptr;

class Env : public ::testing::Environment {
public:
    void SetUp() override {
        testkit::ObsTestConfig cfg;
        cfg.modules = {"capture-pulse"};
        cfg.registerTestSources = false;
        cfg.sampleRate = kRate;
        g_session = new testkit::ObsTestSession(cfg);
    }
    void TearDown() override {
        delete g_session;
        g_session = nullptr;
    }
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new Env);

std::vector<std::pair<std::string, std::string>> ListItems(obs_source_t* src, const char* prop) {
    std::vector<std::pair<std::string, std::string>> out;
    obs_properties_t* props = obs_source_properties(src);
    obs_property_t* p = obs_properties_get(props, prop);
    for (size_t i = 0; p && i < obs_property_list_item_count(p); ++i)
        out.emplace_back(obs_property_list_item_name(p, i), obs_property_list_item_string(p, i));
    obs_properties_destroy(props);
    return out;
}

int Sh(const std::string& cmd) { return std::system(cmd.c_str()); }

// A source shown on output channel 1 for the life of the object.
struct Channel {
    obs_source_t* src;
    explicit Channel(const char* id, const char* device = nullptr) {
        obs_data_t* s = obs_data_create();
        if (device) obs_data_set_string(s, "device_id", device);
        src = obs_source_create(id, "audio-under-test", s, nullptr);
        obs_data_release(s);
        obs_set_output_source(1, src);
    }
    ~Channel() {
        obs_set_output_source(1, nullptr);
        obs_source_remove(src);
        obs_source_release(src);
    }
};

// Devices may deliver in bursts of seconds: wait for the tone instead of
// sleeping a fixed time. Gives the last measured frequency.
double WaitForTone(MixCollector& mix, double hz, double tol, int timeoutMs = 8000) {
    double f = 0;
    for (int waited = 0; waited < timeoutMs; waited += 500) {
        f = Frequency(mix.Collect(500), kRate);
        if (std::abs(f - hz) <= tol) break;
    }
    return f;
}

class PulseModule : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(g_session && g_session->Ok()) << (g_session ? g_session->Error() : ""); }
};

}  // namespace

TEST_F(PulseModule, DeviceListsStartWithDefaultAndKeepTheirKinds) {
    struct Case {
        const char* id;
        const char* mustHave;
        const char* mustNotHave;
        bool defaultTiming;
    } cases[] = {
        {"wasapi_input_capture", "ombrilo_sine", "ombrilo_null.monitor", false},
        {"wasapi_output_capture", "ombrilo_null", "ombrilo_sine", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        obs_source_t* src = obs_source_create(c.id, "list", nullptr, nullptr);
        ASSERT_NE(src, nullptr);
        auto items = ListItems(src, "device_id");
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items[0].first, "Default");
        EXPECT_EQ(items[0].second, "default");
        std::map<std::string, std::string> byId;
        for (const auto& [name, id] : items) byId[id] = name;
        EXPECT_TRUE(byId.count(c.mustHave));
        EXPECT_FALSE(byId.count(c.mustNotHave));
        obs_data_t* s = obs_source_get_settings(src);
        EXPECT_STREQ(obs_data_get_string(s, "device_id"), "default");
        EXPECT_EQ(obs_data_get_bool(s, "use_device_timing"), c.defaultTiming);
        obs_data_release(s);
        obs_source_remove(src);
        obs_source_release(src);
    }
}

TEST_F(PulseModule, MicrophoneRecordsTheSineWithVolumeAndMute) {
    MixCollector mix;
    Channel mic("wasapi_input_capture");
    ASSERT_NEAR(WaitForTone(mix, 440, 5), 440, 5);
    auto full = mix.Collect(2000);
    ASSERT_GT(full.size(), (size_t)kRate);
    EXPECT_NEAR(Frequency(full, kRate), 440.0, 5.0);
    double rmsFull = Rms(full);
    ASSERT_GT(rmsFull, 0.05);

    obs_source_set_volume(mic.src, 0.5f);
    mix.Collect(200);
    double rmsHalf = Rms(mix.Collect(1500));
    EXPECT_NEAR(rmsHalf / rmsFull, 0.5, 0.05);

    obs_source_set_muted(mic.src, true);
    mix.Collect(300);
    EXPECT_LT(Rms(mix.Collect(1000)), rmsFull * 0.01);
}

TEST_F(PulseModule, SystemSoundRecordsWhatPlaysIntoTheSink) {
    std::string wav = std::filesystem::temp_directory_path() / "ombrilo-1k.wav";
    ASSERT_EQ(Sh("sox -q -n -r 48000 -c 2 -b 16 '" + wav + "' synth 8 sine 1000 vol 0.5"), 0);
    MixCollector mix;
    Channel out("wasapi_output_capture", "ombrilo_null");
    mix.Collect(500);
    ASSERT_EQ(Sh("paplay --device=ombrilo_null '" + wav + "' & echo $! > \"$XDG_RUNTIME_DIR/paplay.pid\""), 0);
    ASSERT_NEAR(WaitForTone(mix, 1000, 10, 3000), 1000, 10);
    // The null sink starts in bursts; once running, a whole second is the tone.
    std::vector<float> s;
    for (int i = 0; i < 4; ++i) {
        s = mix.Collect(1000);
        if (std::abs(Frequency(s, kRate) - 1000) <= 10) break;
    }
    EXPECT_NEAR(Frequency(s, kRate), 1000.0, 10.0);
    // A loaded server leaves gaps: the level is that of the tone where it plays.
    EXPECT_GT(testkit::GapFreeRms(s, kRate), 0.3);  // 0.5 amplitude sine: 0.354
    Sh("kill $(cat \"$XDG_RUNTIME_DIR/paplay.pid\") 2>/dev/null; true");
}

TEST_F(PulseModule, DefaultMicrophoneFollowsTheServersDefault) {
    MixCollector mix;
    Channel mic("wasapi_input_capture");
    ASSERT_NEAR(WaitForTone(mix, 440, 5), 440, 5);

    ASSERT_EQ(Sh("pactl load-module module-sine-source source_name=ombrilo_sine880 frequency=880 rate=48000 "
                 ">/dev/null && pactl set-default-source ombrilo_sine880"),
              0);
    double moved = WaitForTone(mix, 880, 8);
    Sh("pactl set-default-source ombrilo_sine");
    EXPECT_NEAR(moved, 880.0, 8.0);
    EXPECT_NEAR(WaitForTone(mix, 440, 5), 440.0, 5.0);
}

TEST_F(PulseModule, ChosenDeviceIsRecordedAndSurvivesItsRemovalAndReturn) {
    ASSERT_EQ(Sh("pactl load-module module-sine-source source_name=ombrilo_sine660 frequency=660 rate=48000 "
                 "> \"$XDG_RUNTIME_DIR/sine660.id\""),
              0);
    MixCollector mix;
    Channel mic("wasapi_input_capture", "ombrilo_sine660");
    EXPECT_NEAR(WaitForTone(mix, 660, 7), 660.0, 7.0);

    // Unplugged: silence once the buffered audio has played, and no crash.
    // Plugged back: recording resumes by itself.
    ASSERT_EQ(Sh("pactl unload-module $(cat \"$XDG_RUNTIME_DIR/sine660.id\")"), 0);
    double rms = 1;
    for (int i = 0; i < 16 && rms > 0.001; ++i) rms = Rms(mix.Collect(500));
    EXPECT_LT(rms, 0.001);
    ASSERT_EQ(Sh("pactl load-module module-sine-source source_name=ombrilo_sine660 frequency=660 rate=48000 "
                 ">/dev/null"),
              0);
    EXPECT_NEAR(WaitForTone(mix, 660, 7), 660.0, 7.0);
}
