// The settings reach new capture sources of the real engine on the test
// display and PulseAudio server.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/StrConv.h"
#include "core/ConfigureSource.h"
#include "core/FileSetting.h"
#include "engine/IRecSrcDevices.h"
#include "engine/ObsRecSrcMonitor.h"
#include "modes/DisplayEnum.h"
#include "modes/tests/ModesTestEngine.h"

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new ModesEngineEnv());

// The engine's monitor source, counting the click-highlight writes it gets.
class CountingMonitor : public CObsRecSrcMonitor {
public:
    void SetClickAnimate(int button, bool on) override {
        ++animateWrites;
        CObsRecSrcMonitor::SetClickAnimate(button, on);
    }
    void SetClickColor(int button, int colour) override {
        ++colourWrites;
        CObsRecSrcMonitor::SetClickColor(button, colour);
    }
    int animateWrites = 0, colourWrites = 0;
};

class ConfigureSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = ModesTestFolder() / "setting.ini";
        setting = std::make_unique<CFileSetting>(StrU82W(path.string()), CFileSetting::MachineProbe{{0}, false});
    }
    IRecSrc* Make(int type) { return CCaptureEngine::Instance()->CreateSource(type); }
    void Free(IRecSrc* s) { CCaptureEngine::Instance()->FreeSource(&s); }

    std::filesystem::path path;
    std::unique_ptr<CFileSetting> setting;
};

}  // namespace

TEST_F(ConfigureSourceTest, MonitorGetsCursorCompatibilityAndOnlyChangedHighlights) {
    CountingMonitor mon;
    setting->source.video_monitor_cursor = 0;
    setting->source.video_effect_open = 1;
    ASSERT_EQ(ConfigureSource(&mon, *setting), 1);
    EXPECT_FALSE(mon.GetCaptureCursor());
    EXPECT_TRUE(mon.GetClickAnimate(0));
    EXPECT_TRUE(mon.GetClickAnimate(1));
    EXPECT_EQ(static_cast<uint32_t>(mon.GetClickColor(0)), 0x9F00FFFFu);
    EXPECT_EQ(static_cast<uint32_t>(mon.GetClickColor(1)), 0x9FFFFF00u);

    // Already matching: no highlight write at all.
    mon.animateWrites = mon.colourWrites = 0;
    ASSERT_EQ(ConfigureMonitorSource(&mon, *setting), 1);
    EXPECT_EQ(mon.animateWrites, 0);
    EXPECT_EQ(mon.colourWrites, 0);

    // One colour and the switch change: exactly those are written.
    setting->source.video_effect_rcolor = 0xFF112233;
    setting->source.video_effect_open = 0;
    ConfigureMonitorSource(&mon, *setting);
    EXPECT_EQ(mon.animateWrites, 2);
    EXPECT_EQ(mon.colourWrites, 1);
    EXPECT_FALSE(mon.GetClickAnimate(0));
    EXPECT_EQ(static_cast<uint32_t>(mon.GetClickColor(1)), 0xFF112233u);
    EXPECT_EQ(ConfigureMonitorSource(nullptr, *setting), 0);
}

TEST_F(ConfigureSourceTest, WindowSourceTakesCursorAndHighlight) {
    auto* win = dynamic_cast<IRecSrcWindow*>(Make(kRecSrcWindow));
    ASSERT_NE(win, nullptr);
    setting->source.video_monitor_cursor = 0;
    setting->source.video_effect_lcolor = 0x80FF0000;
    ASSERT_EQ(ConfigureSource(win, *setting), 1);
    EXPECT_FALSE(win->GetCursor());
    EXPECT_EQ(static_cast<uint32_t>(win->GetClickColor(0)), 0x80FF0000u);
    Free(win);
}

// Devices are chosen by name through the engine's lists; a name that is
// gone leaves the source on its device. Volume and mute always apply.
TEST_F(ConfigureSourceTest, AudioSourcesByDeviceName) {
    std::map<std::wstring, std::wstring> inputs;
    GetAudioDeviceMap(inputs, false);
    ASSERT_EQ(inputs[L"Default"], L"default");
    std::wstring otherName, otherId;
    for (const auto& [name, id] : inputs)
        if (name != L"Default") otherName = name, otherId = id;
    ASSERT_FALSE(otherName.empty()) << "the test session's sine source is listed";

    auto* mic = dynamic_cast<IRecSrcADev*>(Make(kRecSrcADevIn));
    ASSERT_NE(mic, nullptr);
    setting->source.microphone.device = otherName;
    setting->source.microphone.volume = 0.4f;
    setting->source.microphone.mute = 1;
    ASSERT_EQ(ConfigureSource(mic, *setting), 1);
    EXPECT_EQ(mic->GetDeviceId(), StrW2U8(otherId));
    EXPECT_FLOAT_EQ(mic->GetVolume(), 0.4f);
    EXPECT_TRUE(mic->IsMuted());

    setting->source.microphone.device = L"A microphone unplugged long ago";
    setting->source.microphone.mute = 0;
    ConfigureSource(mic, *setting);
    EXPECT_EQ(mic->GetDeviceId(), StrW2U8(otherId));
    EXPECT_FALSE(mic->IsMuted());
    Free(mic);

    auto* sys = dynamic_cast<IRecSrcADev*>(Make(kRecSrcADevOut));
    ASSERT_NE(sys, nullptr);
    sys->SetDeviceId("somewhere");
    setting->source.system.device = L"Default";
    setting->source.system.volume = 0.7f;
    ConfigureSource(sys, *setting);
    EXPECT_EQ(sys->GetDeviceId(), "default");
    EXPECT_FLOAT_EQ(sys->GetVolume(), 0.7f);
    Free(sys);

    auto* click = dynamic_cast<IRecSrcClickSound*>(Make(kRecSrcClickSound));
    ASSERT_NE(click, nullptr);
    setting->source.click_sound_volume = 0.25f;
    ConfigureSource(click, *setting);
    EXPECT_FLOAT_EQ(click->GetVolume(), 0.25f);
    Free(click);
}

TEST_F(ConfigureSourceTest, OtherSourcesPassThrough) {
    EXPECT_EQ(ConfigureSource(nullptr, *setting), 0);
    auto* colour = dynamic_cast<IRecSrcColor*>(Make(kRecSrcColor));
    ASSERT_NE(colour, nullptr);
    colour->SetColor(0x12345678);
    int calls = 0;
    auto map = [&](std::map<std::wstring, std::wstring>&, bool) { ++calls; };
    EXPECT_EQ(ConfigureSource(colour, *setting, map), 1);
    EXPECT_EQ(colour->GetColor(), 0x12345678);
    EXPECT_EQ(calls, 0);
    Free(colour);
}
