#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "common/AppParams.h"
#include "common/DataFolder.h"
#include "common/StrConv.h"
#include "core/FileSetting.h"
#include "core/FormatInfo.h"
#include "core/QualityInfo.h"
#include "core/VideoResolution.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The text of a UTF-16LE file with its mark, as lines without CRLF; fails
// the test when the file is not that.
std::vector<std::wstring> Utf16Lines(const std::string& bytes) {
    EXPECT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
    std::wstring text = Utf16LeToWide(bytes.data() + 2, bytes.size() - 2);
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find(L"\r\n", start);
        EXPECT_NE(nl, std::wstring::npos) << "every line ends in CRLF";
        if (nl == std::wstring::npos) break;
        lines.push_back(text.substr(start, nl - start));
        start = nl + 2;
    }
    return lines;
}

class FileSetting : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(std::getenv("HOME")) / ("settings-" + std::to_string(counter++));
        fs::create_directories(dir);
        path = dir / "setting.ini";
        setenv("XDG_VIDEOS_DIR", "/home/tester/Videos", 1);
    }
    std::wstring WPath() const { return StrU82W(path.string()); }

    static inline int counter = 0;
    fs::path dir, path;
    // One adapter with outputs, no hardware encoder: the usual Xvfb machine.
    CFileSetting::MachineProbe probe{{0}, false};
};

const wchar_t* const kDefaultFile[] = {
    L"[main]",
    L"ui_audio=3",
    L"ui_mode=0",
    L"[param]",
    L"out_dir=/home/tester/Videos/Vornhal Screen Recorder",
    L"image_format=PNG",
    L"video_format=MP4",
    L"audio_format=MP3",
    L"video_quality=High",
    L"audio_quality=320.000000",
    L"video_resolution=-1",
    L"audio_samplerate=44100",
    L"audio_dev_microphone=Default",
    L"audio_dev_system=Default",
    L"click_sound_enable=0",
    L"click_sound_volume=1.000000",
    L"video_fps=25",
    L"video_effect_open=1",
    L"video_effect_lcolor=-1627324417",
    L"video_effect_rcolor=-1610612992",
    L"wtmark_enable=0",
    L"subsection_duration=60000",
    L"subsection_open=0",
    L"subsection_type=1",
    L"subsection_size=104857600",
    L"subsection_open_type=1",
    L"video_monitor_cursor=1",
    L"auto_stop_enable=0",
    L"auto_stop_enable_type=1",
    L"auto_stop_type=1",
    L"auto_stop_time=60000",
    L"auto_stop_size=104857600",
    L"auto_stop_ended_action=0",
    L"[hotkey]",
    L"1_key=5373954",
    L"1_describe=ctrl + R",
    L"2_key=5242882",
    L"2_describe=ctrl + P",
    L"4_key=4456450",
    L"4_describe=ctrl + D",
    L"5_key=4325378",
    L"5_describe=ctrl + B",
    L"6_key=7340034",
    L"6_describe=ctrl + F1",
    L"7_key=5046274",
    L"7_describe=ctrl + M",
    L"8_key=5308418",
    L"8_describe=ctrl + Q",
    L"9_key=4849666",
    L"9_describe=ctrl + J",
    L"[window]",
    L"window_close_tip=1",
    L"window_close_type=0",
    L"window_showTool=1",
    L"window_showFlow=1",
    L"window_enable_countdown=1",
    L"window_autoStart=0",
    L"window_tip_size_change_time=2",
    L"window_tip_size_change_enable=1",
    L"window_camera_sel_last=",
    L"[compat]",
    L"compat_gpuIndex=0",
    L"compat_enableHardcore=0",
    L"compat_monitorCompatabe=0",
};

}  // namespace

// First start: no file. The store creates it empty (just the mark) and the
// first Save writes every key with its default in the fixed order.
TEST_F(FileSetting, FirstStartWritesEveryDefault) {
    CFileSetting s(WPath(), probe);
    EXPECT_EQ(ReadBytes(path), std::string("\xFF\xFE", 2));
    EXPECT_TRUE(s.GetDamagedCopy().empty());
    ASSERT_TRUE(s.Save());
    std::vector<std::wstring> want(std::begin(kDefaultFile), std::end(kDefaultFile));
    EXPECT_EQ(Utf16Lines(ReadBytes(path)), want);

    EXPECT_EQ(s.GetHotkey(1)->describe, L"ctrl + R");
    EXPECT_EQ(s.GetHotkey(1)->status, 100);
    EXPECT_EQ(s.GetHotkey(3), nullptr);
    EXPECT_EQ(s.hotkeys.size(), 8u);  // the lookup adds nothing
    EXPECT_EQ(s.source.microphone.volume, 1.0f);
    EXPECT_EQ(s.source.system.mute, 0);
}

TEST_F(FileSetting, FirstStartChoicesFromTheMachine) {
    const struct {
        std::vector<int> adapters;
        bool hardware;
        int gpu, compat, hardcore;
    } cases[] = {
        {{0, 1}, true, 0, 1, 1}, {{1, 3}, true, 1, 1, 1}, {{1}, true, 1, 0, 1},
        {{}, true, 0, 0, 1},     {{0}, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        fs::remove(path);
        CFileSetting s(WPath(), CFileSetting::MachineProbe{c.adapters, c.hardware});
        EXPECT_EQ(s.compat_gpuIndex, c.gpu);
        EXPECT_EQ(s.source.compat_monitorCompatabe, c.compat);
        EXPECT_EQ(s.compat_enableHardcore, c.hardcore);
    }
    // Later starts: the file's values stand whatever the machine has.
    {
        CFileSetting s(WPath(), CFileSetting::MachineProbe{{}, false});
        s.compat_enableHardcore = 1;
        ASSERT_TRUE(s.Save());
    }
    CFileSetting again(WPath(), CFileSetting::MachineProbe{{0, 1}, false});
    EXPECT_EQ(again.compat_enableHardcore, 1);
    EXPECT_EQ(again.source.compat_monitorCompatabe, 0);
}

// The real probe on the test session's display: one virtual adapter with
// the Xvfb monitors, no VA-API device.
TEST_F(FileSetting, FirstStartOnThisMachine) {
    CFileSetting::MachineProbe real = CFileSetting::ProbeMachine();
    ASSERT_FALSE(real.adaptersWithOutputs.empty());
    EXPECT_EQ(real.adaptersWithOutputs.front(), 0);
    EXPECT_FALSE(real.hardwareEncoding);
    // Settings live in the configuration folder.
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    fs::path own = dir / "Ombrilo" / "setting.ini";
    ASSERT_EQ(StrW2U8(GetSettingIniPath()), own.string());
    CFileSetting s;  // creates its folder and file
    EXPECT_TRUE(fs::exists(own));
    EXPECT_EQ(s.compat_enableHardcore, 0);
    EXPECT_EQ(s.compat_gpuIndex, 0);
}

namespace {

// Generates de_DE.UTF-8 into a private folder (no root needed) and makes it
// the process locale, so printf and strtod would use a decimal comma.
class GermanLocale {
public:
    explicit GermanLocale(const fs::path& folder) {
        fs::create_directories(folder);
        std::string cmd = "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' 2>/dev/null";
        int rc = std::system(cmd.c_str());
        (void)rc;  // localedef warns with rc 1 and still writes the locale
        setenv("LOCPATH", folder.c_str(), 1);
        ok = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~GermanLocale() {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }
    bool ok = false;
};

}  // namespace

// A file as the Windows program writes it (UTF-16LE, CRLF) and a user then
// edited (mixed-case names, a lower-case format, an over-long split time,
// unknown keys), read and written back under a German locale.
TEST_F(FileSetting, WindowsFileUnderGermanLocale) {
    GermanLocale german(dir / "locale");
    ASSERT_TRUE(german.ok) << "de_DE.UTF-8 could not be generated";
    char probeText[32];
    std::snprintf(probeText, sizeof probeText, "%f", 0.5);
    ASSERT_EQ(std::string(probeText), "0,500000") << "the locale is not in effect";

    std::string fixture = ReadBytes(OMBRILO_SOURCE_DIR "/core/tests/data/windows-setting.ini");
    ASSERT_FALSE(fixture.empty());
    WriteBytes(path, fixture);
    CFileSetting s(WPath(), probe);
    EXPECT_TRUE(s.GetDamagedCopy().empty());

    EXPECT_EQ(s.source.microphone.enable, 1);
    EXPECT_EQ(s.source.system.enable, 0);
    EXPECT_EQ(s.ui_mode, 5);
    // A Windows drive path is no folder here: the default.
    EXPECT_EQ(s.out_dir, L"/home/tester/Videos/Vornhal Screen Recorder");
    EXPECT_EQ(s.video_format.name, L"MKV");
    EXPECT_EQ(s.video_format.id, 110);
    EXPECT_EQ(s.audio_format.name, L"FLAC");
    EXPECT_EQ(s.image_format.name, L"JPG");
    EXPECT_EQ(s.video_quality.key, L"LowLoss");
    EXPECT_EQ(s.video_quality.level, 4);
    EXPECT_DOUBLE_EQ(s.audio_quality, 8.0);
    EXPECT_FLOAT_EQ(s.source.click_sound_volume, 0.5f);
    EXPECT_EQ(s.source.microphone.device, L"Mikrofon (Realtek High Definition Audio)");
    EXPECT_EQ(s.source.video_effect_lcolor, 0x9F00FFFFu);
    EXPECT_EQ(s.source.video_effect_rcolor, 0xFF0000FFu);
    EXPECT_EQ(s.subsection_duration, CFileSetting::kMaxSubsectionDuration);
    EXPECT_EQ(s.subsection_size, 52428800);
    EXPECT_EQ(s.auto_stop_ended_action, 2);
    EXPECT_EQ(s.GetHotkey(1)->modifiers, 2);
    EXPECT_EQ(s.GetHotkey(1)->vk, 0x52);
    EXPECT_EQ(s.GetHotkey(2)->modifiers, 6);
    EXPECT_EQ(s.GetHotkey(2)->describe, L"ctrl + shift + P");
    EXPECT_EQ(s.window_close_type, 1);
    EXPECT_EQ(s.window_autoStart, 1);
    EXPECT_EQ(s.compat_gpuIndex, 1);
    EXPECT_EQ(s.compat_enableHardcore, 0);
    EXPECT_EQ(s.source.compat_monitorCompatabe, 1);

    // Written back: only the three values the load changed differ; names keep
    // their spelling, unknown lines stay, numbers keep their decimal point.
    ASSERT_TRUE(s.Save());
    std::vector<std::wstring> want = Utf16Lines(fixture), got = Utf16Lines(ReadBytes(path));
    for (auto& line : want) {
        if (line == L"video_format=mkv") line = L"video_format=MKV";
        if (line == L"subsection_duration=99999999") line = L"subsection_duration=43200000";
        if (line == L"Out_Dir=D:\\Videos\\Vornhal Screen Recorder")
            line = L"Out_Dir=/home/tester/Videos/Vornhal Screen Recorder";
    }
    EXPECT_EQ(got, want);
}

TEST_F(FileSetting, ReadRulesTable) {
    const struct {
        const wchar_t* body;
        std::function<void(const CFileSetting&)> check;
    } cases[] = {
        // A part of no length is no setting: the default.
        {L"[param]\r\nsubsection_duration=-5\r\n",
         [](const CFileSetting& s) { EXPECT_EQ(s.subsection_duration, 60000); }},
        {L"[param]\r\nsubsection_duration=43200001\r\n",
         [](const CFileSetting& s) { EXPECT_EQ(s.subsection_duration, 43200000); }},
        {L"[main]\r\nui_audio=1\r\n",
         [](const CFileSetting& s) {
             EXPECT_EQ(s.source.system.enable, 1);
             EXPECT_EQ(s.source.microphone.enable, 0);
         }},
        {L"[main]\r\nui_mode=9\r\n", [](const CFileSetting& s) { EXPECT_EQ(s.ui_mode, 0); }},
        // Names no catalogue entry has fall back to the defaults.
        {L"[param]\r\nvideo_format=xyz\r\nvideo_quality=high\r\n",
         [](const CFileSetting& s) {
             EXPECT_EQ(s.video_format.name, L"MP4");
             EXPECT_GT(s.video_format.count, 0);
             EXPECT_EQ(s.video_quality.key, L"High");
         }},
        {L"[param]\r\nvideo_effect_open=2\r\nwtmark_enable=-1\r\nvideo_fps=30fps\r\nvideo_resolution=abc\r\n",
         [](const CFileSetting& s) {
             EXPECT_EQ(s.source.video_effect_open, 1);
             EXPECT_EQ(s.wtmark_enable, 0);
             EXPECT_EQ(s.video_fps, 30);
             EXPECT_EQ(s.video_resolution, 0);
         }},
        {L"[param]\r\nvideo_fps=\r\n  out_dir  =  /data/rec  \r\n",
         [](const CFileSetting& s) {
             EXPECT_EQ(s.video_fps, 25);
             EXPECT_EQ(s.out_dir, L"/data/rec");
         }},
        // A key of no key is no hot key: the default Ctrl+R.
        {L"[hotkey]\r\n1_key=0\r\n3_key=5373954\r\n",
         [](const CFileSetting& s) {
             EXPECT_EQ(s.hotkeys.at(1)->vk, 0x52);
             EXPECT_EQ(s.hotkeys.at(1)->modifiers, 2);
             EXPECT_EQ(s.hotkeys.count(3), 0u);
         }},
        // 1000 kbit/s is no MP3 bit rate: the highest one.
        {L"[param]\r\naudio_quality=1e3\r\nclick_sound_volume=0,5\r\n",
         [](const CFileSetting& s) {
             EXPECT_DOUBLE_EQ(s.audio_quality, 320);
             EXPECT_FLOAT_EQ(s.source.click_sound_volume, 0.0f);
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n++);
        WriteBytes(path, std::string("\xFF\xFE", 2) + WideToUtf16Le(c.body));
        CFileSetting s(WPath(), probe);
        EXPECT_TRUE(s.GetDamagedCopy().empty());
        c.check(s);
    }
}

// Every value out of its catalogue or range falls back to its default, says
// so in the log, and the next save writes the default instead.
TEST_F(FileSetting, BadValuesFallBackToTheirDefaults) {
    const std::wstring defaultDir = L"/home/tester/Videos/Vornhal Screen Recorder";
    const struct {
        const wchar_t* section;
        const wchar_t* key;
        std::wstring bad;
        std::function<void(const CFileSetting&)> check;
    } cases[] = {
        {L"param", L"video_format", L"EXE", [](const CFileSetting& s) { EXPECT_EQ(s.video_format.name, L"MP4"); }},
        {L"param", L"video_format", L"MP3", [](const CFileSetting& s) { EXPECT_EQ(s.video_format.name, L"MP4"); }},
        {L"param", L"video_format", L"P", [](const CFileSetting& s) { EXPECT_EQ(s.video_format.name, L"MP4"); }},
        {L"param", L"audio_format", L"MKV", [](const CFileSetting& s) { EXPECT_EQ(s.audio_format.name, L"MP3"); }},
        {L"param", L"image_format", L"GIF2", [](const CFileSetting& s) { EXPECT_EQ(s.image_format.name, L"PNG"); }},
        {L"param", L"video_quality", L"Ultra", [](const CFileSetting& s) { EXPECT_EQ(s.video_quality.key, L"High"); }},
        {L"param", L"audio_quality", L"321", [](const CFileSetting& s) { EXPECT_DOUBLE_EQ(s.audio_quality, 320); }},
        {L"param", L"audio_samplerate", L"12345", [](const CFileSetting& s) { EXPECT_EQ(s.audio_samplerate, 44100); }},
        {L"param", L"video_fps", L"7", [](const CFileSetting& s) { EXPECT_EQ(s.video_fps, 25); }},
        {L"param", L"video_fps", L"-30", [](const CFileSetting& s) { EXPECT_EQ(s.video_fps, 25); }},
        {L"param", L"video_resolution", L"99", [](const CFileSetting& s) { EXPECT_EQ(s.video_resolution, -1); }},
        {L"param", L"out_dir", L"Videos/relative", [=](const CFileSetting& s) { EXPECT_EQ(s.out_dir, defaultDir); }},
        {L"param", L"out_dir", L"/tmp/" + std::wstring(5000, L'x'),
         [=](const CFileSetting& s) { EXPECT_EQ(s.out_dir, defaultDir); }},
        {L"param", L"audio_dev_system", std::wstring(2000, L'd'),
         [](const CFileSetting& s) { EXPECT_EQ(s.source.system.device, L"Default"); }},
        {L"param", L"click_sound_volume", L"5",
         [](const CFileSetting& s) { EXPECT_FLOAT_EQ(s.source.click_sound_volume, 1.0f); }},
        {L"param", L"click_sound_volume", L"nan",
         [](const CFileSetting& s) { EXPECT_FLOAT_EQ(s.source.click_sound_volume, 1.0f); }},
        {L"param", L"subsection_type", L"3", [](const CFileSetting& s) { EXPECT_EQ(s.subsection_type, 1); }},
        {L"param", L"subsection_open_type", L"0", [](const CFileSetting& s) { EXPECT_EQ(s.subsection_open_type, 1); }},
        {L"param", L"subsection_size", L"10", [](const CFileSetting& s) { EXPECT_EQ(s.subsection_size, 104857600); }},
        {L"param", L"auto_stop_type", L"-1", [](const CFileSetting& s) { EXPECT_EQ(s.auto_stop_type, 1); }},
        {L"param", L"auto_stop_enable_type", L"9",
         [](const CFileSetting& s) { EXPECT_EQ(s.auto_stop_enable_type, 1); }},
        {L"param", L"auto_stop_time", L"0", [](const CFileSetting& s) { EXPECT_EQ(s.auto_stop_time, 60000); }},
        {L"param", L"auto_stop_size", L"-100", [](const CFileSetting& s) { EXPECT_EQ(s.auto_stop_size, 104857600); }},
        {L"param", L"auto_stop_ended_action", L"7",
         [](const CFileSetting& s) { EXPECT_EQ(s.auto_stop_ended_action, 0); }},
        {L"main", L"ui_mode", L"-2", [](const CFileSetting& s) { EXPECT_EQ(s.ui_mode, 0); }},
        {L"main", L"ui_audio", L"12",
         [](const CFileSetting& s) {
             EXPECT_EQ(s.source.system.enable, 1);
             EXPECT_EQ(s.source.microphone.enable, 1);
         }},
        {L"hotkey", L"2_key", L"-1",
         [](const CFileSetting& s) {
             EXPECT_EQ(s.hotkeys.at(2)->vk, 0x50);
             EXPECT_EQ(s.hotkeys.at(2)->modifiers, 2);
         }},
        {L"hotkey", L"4_describe", std::wstring(500, L'k'),
         [](const CFileSetting& s) { EXPECT_EQ(s.hotkeys.at(4)->describe, L"ctrl + D"); }},
        {L"window", L"window_close_type", L"5", [](const CFileSetting& s) { EXPECT_EQ(s.window_close_type, 0); }},
        {L"window", L"window_tip_size_change_time", L"-4",
         [](const CFileSetting& s) { EXPECT_EQ(s.window_tip_size_change_time, 2); }},
        {L"window", L"window_camera_sel_last", std::wstring(1500, L'c'),
         [](const CFileSetting& s) { EXPECT_TRUE(s.window_camera_sel_last.empty()); }},
        {L"compat", L"compat_gpuIndex", L"-3", [](const CFileSetting& s) { EXPECT_EQ(s.compat_gpuIndex, 0); }},
    };
    const fs::path state = dir / "state";
    const char* oldState = std::getenv("XDG_STATE_HOME");
    const std::string keepState = oldState ? oldState : "";
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    const fs::path log = state / "Ombrilo" / "ombrilo.log";
    for (const auto& c : cases) {
        SCOPED_TRACE(StrW2U8(c.key) + "=" + StrW2U8(c.bad.substr(0, 40)));
        fs::remove(log);
        std::wstring body = L"[" + std::wstring(c.section) + L"]\r\n" + c.key + L"=" + c.bad + L"\r\n";
        WriteBytes(path, std::string("\xFF\xFE", 2) + WideToUtf16Le(body));
        CFileSetting s(WPath(), probe);
        EXPECT_TRUE(s.GetDamagedCopy().empty());
        c.check(s);
        EXPECT_NE(ReadBytes(log).find("setting.ini: " + StrW2U8(c.key) + "="), std::string::npos);
        // Saved and read again, it stays the default and says nothing more.
        ASSERT_TRUE(s.Save());
        fs::remove(log);
        CFileSetting again(WPath(), probe);
        c.check(again);
        EXPECT_EQ(ReadBytes(log).find("setting.ini: "), std::string::npos);
    }
    if (oldState)
        setenv("XDG_STATE_HOME", keepState.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
}

// Every stored value changed away from its default comes back after a save
// and a load: no key is written and not read, or read under another name.
TEST_F(FileSetting, EveryValueSurvivesSaveAndLoad) {
    CFileSetting s(WPath(), probe);
    // Valid choices other than the defaults, taken from the catalogues.
    const std::vector<CQualityInfo>& qualities = CAppParams::Instance()->GetQualityList();
    auto quality = std::find_if(qualities.begin(), qualities.end(),
                                [&](const CQualityInfo& q) { return q.level > 0 && q.key != s.video_quality.key; });
    ASSERT_NE(quality, qualities.end());
    const CFormatInfo ogg = GetFormatInfo(L"OGG");
    ASSERT_GT(ogg.count, 1);
    std::vector<int32_t> rates = GetFormatSampleRates(ogg.id);
    auto rate = std::find_if(rates.begin(), rates.end(), [](int32_t r) { return r != 44100; });
    ASSERT_NE(rate, rates.end());
    auto fps = std::find_if(CAppParams::Instance()->GetFpsList().begin(), CAppParams::Instance()->GetFpsList().end(),
                            [](const auto& f) { return f.first != 25; });
    ASSERT_NE(fps, CAppParams::Instance()->GetFpsList().end());
    auto resolution = std::find_if(GetVideoResolutionTable().begin(), GetVideoResolutionTable().end(),
                                   [](const auto& r) { return r.first != -1; });
    ASSERT_NE(resolution, GetVideoResolutionTable().end());

    s.ui_mode = 4;
    s.source.system.enable = 0;
    s.source.microphone.enable = 1;
    s.out_dir = L"/data/录像 2";
    s.image_format = GetFormatInfo(L"BMP");
    s.video_format = GetFormatInfo(L"MKV");
    s.audio_format = ogg;
    s.video_quality = *quality;
    s.audio_quality = ogg.bitrates[0].value;
    s.video_resolution = resolution->first;
    s.audio_samplerate = *rate;
    s.source.microphone.device = L"mic-äöü";
    s.source.system.device = L"monitor of sink 2";
    s.source.click_sound_enable = 1;
    s.source.click_sound_volume = 0.25f;
    s.video_fps = fps->first;
    s.source.video_effect_open = 0;
    s.source.video_effect_lcolor = 0x12345678;
    s.source.video_effect_rcolor = 0xFEDCBA98;
    s.wtmark_enable = 1;
    s.subsection_duration = 120000;
    s.subsection_open = 1;
    s.subsection_type = 2;
    s.subsection_size = int64_t(3) << 30;
    s.subsection_open_type = 2;
    s.source.video_monitor_cursor = 0;
    s.auto_stop_enable = 1;
    s.auto_stop_enable_type = 2;
    s.auto_stop_type = 2;
    s.auto_stop_time = 7200000;
    s.auto_stop_size = int64_t(5) << 30;
    s.auto_stop_ended_action = 2;
    s.GetHotkey(5)->vk = 0x4B;
    s.GetHotkey(5)->modifiers = 1 | 4;
    s.GetHotkey(5)->describe = L"alt + shift + K";
    s.window_close_tip = 0;
    s.window_close_type = 1;
    s.window_showTool = 0;
    s.window_showFlow = 0;
    s.window_enable_countdown = 0;
    s.window_autoStart = 1;
    s.window_tip_size_change_time = 9;
    s.window_tip_size_change_enable = 0;
    s.window_camera_sel_last = L"Test Camera";
    s.compat_gpuIndex = 2;
    s.compat_enableHardcore = 1;
    s.source.compat_monitorCompatabe = 1;
    ASSERT_TRUE(s.Save());

    CFileSetting r(WPath(), probe);
    ASSERT_TRUE(r.GetDamagedCopy().empty());
    EXPECT_EQ(r.ui_mode, 4);
    EXPECT_EQ(r.source.system.enable, 0);
    EXPECT_EQ(r.source.microphone.enable, 1);
    EXPECT_EQ(r.out_dir, s.out_dir);
    EXPECT_EQ(r.image_format.name, L"BMP");
    EXPECT_EQ(r.video_format.name, L"MKV");
    EXPECT_EQ(r.audio_format.name, L"OGG");
    EXPECT_EQ(r.video_quality.key, quality->key);
    EXPECT_DOUBLE_EQ(r.audio_quality, ogg.bitrates[0].value);
    EXPECT_EQ(r.video_resolution, resolution->first);
    EXPECT_EQ(r.audio_samplerate, *rate);
    EXPECT_EQ(r.source.microphone.device, s.source.microphone.device);
    EXPECT_EQ(r.source.system.device, s.source.system.device);
    EXPECT_EQ(r.source.click_sound_enable, 1);
    EXPECT_FLOAT_EQ(r.source.click_sound_volume, 0.25f);
    EXPECT_EQ(r.video_fps, fps->first);
    EXPECT_EQ(r.source.video_effect_open, 0);
    EXPECT_EQ(r.source.video_effect_lcolor, 0x12345678u);
    EXPECT_EQ(r.source.video_effect_rcolor, 0xFEDCBA98u);
    EXPECT_EQ(r.wtmark_enable, 1);
    EXPECT_EQ(r.subsection_duration, 120000);
    EXPECT_EQ(r.subsection_open, 1);
    EXPECT_EQ(r.subsection_type, 2);
    EXPECT_EQ(r.subsection_size, int64_t(3) << 30);
    EXPECT_EQ(r.subsection_open_type, 2);
    EXPECT_EQ(r.source.video_monitor_cursor, 0);
    EXPECT_EQ(r.auto_stop_enable, 1);
    EXPECT_EQ(r.auto_stop_enable_type, 2);
    EXPECT_EQ(r.auto_stop_type, 2);
    EXPECT_EQ(r.auto_stop_time, 7200000);
    EXPECT_EQ(r.auto_stop_size, int64_t(5) << 30);
    EXPECT_EQ(r.auto_stop_ended_action, 2);
    EXPECT_EQ(r.GetHotkey(5)->vk, 0x4B);
    EXPECT_EQ(r.GetHotkey(5)->modifiers, 1 | 4);
    EXPECT_EQ(r.GetHotkey(5)->describe, L"alt + shift + K");
    EXPECT_EQ(r.GetHotkey(1)->describe, L"ctrl + R");
    EXPECT_EQ(r.window_close_tip, 0);
    EXPECT_EQ(r.window_close_type, 1);
    EXPECT_EQ(r.window_showTool, 0);
    EXPECT_EQ(r.window_showFlow, 0);
    EXPECT_EQ(r.window_enable_countdown, 0);
    EXPECT_EQ(r.window_autoStart, 1);
    EXPECT_EQ(r.window_tip_size_change_time, 9);
    EXPECT_EQ(r.window_tip_size_change_enable, 0);
    EXPECT_EQ(r.window_camera_sel_last, L"Test Camera");
    EXPECT_EQ(r.compat_gpuIndex, 2);
    EXPECT_EQ(r.compat_enableHardcore, 1);
    EXPECT_EQ(r.source.compat_monitorCompatabe, 1);
}

// A long output folder (Linux paths reach 4096 bytes) comes back whole.
TEST_F(FileSetting, LongTextsAreNotCut) {
    std::wstring longDir = L"/mnt/" + std::wstring(600, L'd') + L"/录像";
    {
        CFileSetting s(WPath(), probe);
        s.out_dir = longDir;
        s.window_camera_sel_last = std::wstring(300, L'c');
        ASSERT_TRUE(s.Save());
    }
    CFileSetting s(WPath(), probe);
    EXPECT_EQ(s.out_dir, longDir);
    EXPECT_EQ(s.window_camera_sel_last.size(), 300u);
}

// A file that is not text (or not a file) loads as the defaults; the bytes
// are kept aside under a new name and a fresh file takes the old name.
TEST_F(FileSetting, DamagedFilesAreKeptAside) {
    std::string valid = std::string("\xFF\xFE", 2) + WideToUtf16Le(L"[main]\r\nui_mode=2\r\n");
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut inside a character", valid.substr(0, valid.size() - 1)},
        {"NUL characters", std::string("\xFF\xFE", 2) + std::string(40, '\0')},
        {"lone surrogate", std::string("\xFF\xFE", 2) + WideToUtf16Le(L"[main]\r\n") + std::string("\x00\xD8", 2)},
        {"UTF-16 without its mark", valid.substr(2)},
        {"random bytes", std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\xff\xd8", 18)},
        {"invalid UTF-8", std::string("[main]\nui_mode=\xC3\x28\n")},
        {"two megabytes", std::string(2 << 20, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        WriteBytes(path, c.bytes);
        CFileSetting s(WPath(), probe);
        EXPECT_EQ(s.ui_mode, 0);
        EXPECT_EQ(s.video_format.name, L"MP4");
        ASSERT_FALSE(s.GetDamagedCopy().empty());
        fs::path aside(StrW2U8(s.GetDamagedCopy()));
        EXPECT_EQ(aside.parent_path(), dir);
        EXPECT_EQ(aside.filename().string().rfind("setting.ini.damaged-", 0), 0u);
        EXPECT_EQ(ReadBytes(aside), c.bytes);
        EXPECT_EQ(ReadBytes(path), std::string("\xFF\xFE", 2));
        ASSERT_TRUE(s.Save());
        EXPECT_EQ(ReadBytes(aside), c.bytes);  // the save left it alone
    }
    // A folder in the file's place is moved aside too.
    for (auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    fs::create_directories(path);
    CFileSetting s(WPath(), probe);
    EXPECT_FALSE(s.GetDamagedCopy().empty());
    EXPECT_TRUE(s.Save());
    EXPECT_TRUE(fs::is_regular_file(path));
    // A UTF-8 file (hand-written) is sound and is read.
    WriteBytes(path, "[main]\nui_mode=6\n[param]\nout_dir=/home/ü\n");
    CFileSetting utf8(WPath(), probe);
    EXPECT_TRUE(utf8.GetDamagedCopy().empty());
    EXPECT_EQ(utf8.ui_mode, 6);
    EXPECT_EQ(utf8.out_dir, L"/home/ü");
}

TEST_F(FileSetting, FailedSaveIsReportedAndKeepsTheFile) {
    CFileSetting s(WPath(), probe);
    ASSERT_TRUE(s.Save());
    std::string before = ReadBytes(path);
    // A full disk, as the file-size limit makes it (also for root): the
    // write of the new copy fails part-way.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit tiny = saved;
    tiny.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    s.ui_mode = 3;
    bool saved1 = s.Save();
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(saved1);
    EXPECT_EQ(ReadBytes(path), before);
    // No half-written copy is left beside it.
    int files = 0;
    for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    // A folder that is gone is a failed save too.
    fs::remove_all(dir);
    EXPECT_FALSE(s.Save());
}

// A process killed in the middle of saving again and again never leaves a
// short, empty or unreadable file behind.
TEST_F(FileSetting, KillDuringSaveLeavesAWholeFile) {
    {
        CFileSetting s(WPath(), probe);
        ASSERT_TRUE(s.Save());
    }
    std::mt19937 rng(7);
    for (int round = 0; round < 15; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            CFileSetting s(WPath(), probe);
            for (int i = 0;; ++i) {
                s.out_dir = L"/videos/" + std::wstring(static_cast<size_t>(i % 50), L'x') + L"/end";
                s.ui_mode = i % 7;
                s.Save();
            }
        }
        usleep(20000 + rng() % 60000);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        CFileSetting s(WPath(), probe);
        EXPECT_TRUE(s.GetDamagedCopy().empty()) << round;
        std::vector<std::wstring> lines = Utf16Lines(ReadBytes(path));
        ASSERT_EQ(lines.size(), std::size(kDefaultFile)) << round;
        EXPECT_EQ(lines.back(), L"compat_monitorCompatabe=0");
        // The default (killed before its first save) or a whole value.
        if (s.out_dir != L"/home/tester/Videos/Vornhal Screen Recorder") {
            EXPECT_EQ(s.out_dir.substr(s.out_dir.size() - 4), L"/end") << round;
        }
    }
    // No temporary files are left behind beyond the one a kill interrupted.
    int others = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path() != path) ++others;
    EXPECT_LE(others, 15);
}

// Mutation fuzzing of the INI codec through the store: flipped, dropped,
// repeated and inserted bytes of the Windows fixture (and of its UTF-8 form)
// must load without a crash, keep the loaded invariants, and survive a save
// and reload unchanged.
TEST_F(FileSetting, MutatedFilesLoadSaveAndReload) {
    std::string seedUtf16 = ReadBytes(OMBRILO_SOURCE_DIR "/core/tests/data/windows-setting.ini");
    ASSERT_FALSE(seedUtf16.empty());
    std::string seedUtf8 = StrW2U8(Utf16LeToWide(seedUtf16.data() + 2, seedUtf16.size() - 2));
    std::mt19937 rng(20261217);
    const char interesting[] = {'\0', '\r', '\n', '=', '[', ']', ' ', '-', '9', '\xFF', '\xFE', '\xD8', '\xDC'};
    int runs = 0, keptAside = 0, loaded = 0, roundTrips = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string bytes = (i % 3 == 0) ? seedUtf8 : seedUtf16;
        int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            size_t at = rng() % bytes.size();
            switch (rng() % 6) {
                case 0: bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8))); break;
                case 1: bytes.erase(at, 1 + rng() % 16); break;
                case 2: bytes.insert(at, 1, interesting[rng() % sizeof interesting]); break;
                case 3: bytes.insert(at, bytes.substr(at, 1 + rng() % 64)); break;
                case 4: bytes.resize(at); break;
                default: bytes.insert(at, std::string(1 + rng() % 4096, static_cast<char>(rng()))); break;
            }
        }
        for (auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        WriteBytes(path, bytes);
        ++runs;
        CFileSetting s(WPath(), probe);
        if (!s.GetDamagedCopy().empty()) {
            ++keptAside;
            EXPECT_EQ(ReadBytes(StrW2U8(s.GetDamagedCopy())), bytes);
        } else {
            ++loaded;
        }
        ASSERT_LE(s.subsection_duration, CFileSetting::kMaxSubsectionDuration);
        ASSERT_EQ(s.hotkeys.size(), 8u);
        ASSERT_TRUE(s.source.system.enable == 0 || s.source.system.enable == 1);
        if (i % 5 != 0) continue;
        ASSERT_TRUE(s.Save()) << i;
        CFileSetting again(WPath(), probe);
        ASSERT_TRUE(again.GetDamagedCopy().empty()) << i;
        EXPECT_EQ(again.out_dir, s.out_dir) << i;
        EXPECT_EQ(again.ui_mode, s.ui_mode) << i;
        // A name that found no entry is saved empty and an empty key keeps
        // the default, so those come back as the defaults.
        EXPECT_EQ(again.video_format.name, s.video_format.name.empty() ? L"MP4" : s.video_format.name) << i;
        EXPECT_EQ(again.video_quality.key, s.video_quality.key.empty() ? L"High" : s.video_quality.key) << i;
        EXPECT_EQ(again.subsection_duration, s.subsection_duration) << i;
        EXPECT_EQ(again.source.video_effect_rcolor, s.source.video_effect_rcolor) << i;
        EXPECT_EQ(again.GetHotkey(2)->describe, s.GetHotkey(2)->describe) << i;
        ++roundTrips;
    }
    std::printf("ini fuzz: %d mutated files, %d loaded, %d kept aside, %d saved and reloaded\n", runs, loaded,
                keptAside, roundTrips);
    RecordProperty("mutated", runs);
    RecordProperty("kept_aside", keptAside);
    EXPECT_GT(loaded, 0);
    EXPECT_GT(keptAside, 0);
}
