#include "platform/modules/ffmpeg/OutputSettings.h"

#include <gtest/gtest.h>
#include <obs-data.h>

using namespace ombrilo::capture_ffmpeg;

// Part names are what the recorded-file list and the user see.
TEST(OutputSettings, PartPaths) {
    struct Case {
        const char* url;
        const char* format;
        const char* dir;
        const char* base;
        int part;
        const char* expected;
    };
    const Case cases[] = {
        {"/v/20261216_1.MP4", "MP4", "/v", "20261216", 1, "/v/20261216_1.MP4"},  // part 1 is the url as given
        {"/v/20261216_1.MP4", "MP4", "/v", "20261216", 2, "/v/20261216_2.mp4"},
        {"/v/20261216_1.mkv", "mkv", "/other/", "x", 12, "/other/x_12.mkv"},
        // Without folder and base name both come from the url.
        {"/v/rec_1.avi", "avi", "", "", 3, "/v/rec_3.avi"},
        {"/v/rec.avi", "avi", "", "", 2, "/v/rec_2.avi"},
        // Without a format name the url's extension is used, lower-cased.
        {"/v/a_1.FLV", "", "/v", "a", 2, "/v/a_2.flv"},
    };
    for (const Case& c : cases) {
        OutputSettings s;
        s.url = c.url;
        s.formatName = c.format;
        for (char& ch : s.formatName) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        s.subsectionDir = c.dir;
        s.subsectionFileName = c.base;
        EXPECT_EQ(PartPath(s, c.part), c.expected) << c.url << " part " << c.part;
    }
}

TEST(OutputSettings, ReadsEngineKeysAndDefaults) {
    obs_data_t* d = obs_data_create();
    SetDefaults(d);
    OutputSettings s = ReadSettings(d);
    EXPECT_TRUE(s.needVideo);
    EXPECT_TRUE(s.needAudio);
    EXPECT_TRUE(s.videoEncoderName.empty());  // boolean "video_encoder": none chosen
    EXPECT_EQ(s.videoBframes, -1);
    EXPECT_EQ(s.audioChannels, -1);
    EXPECT_EQ(s.audioSampleRate, -1);

    obs_data_set_string(d, "url", "/v/x_1.Mkv");
    obs_data_set_string(d, "format_name", "Mkv");
    obs_data_set_string(d, "video_encoder", "libx264");
    obs_data_set_int(d, "video_bitrate", 5000000);  // kbit/s beyond 32 bits once multiplied
    obs_data_set_int(d, "audio_grobalQuality", 354);
    obs_data_set_string(d, "subsection_fileName", "x");
    obs_data_set_int(d, "subsection_duration", 43200000);
    obs_data_set_int(d, "limit_file_size", -5);
    s = ReadSettings(d);
    EXPECT_EQ(s.formatName, "mkv");
    EXPECT_EQ(s.videoEncoderName, "libx264");
    EXPECT_EQ(s.videoBitrateKbps * 1000, 5000000000LL);
    EXPECT_EQ(s.audioGlobalQuality, 354);
    EXPECT_EQ(s.subsectionFileName, "x");
    EXPECT_EQ(s.subsectionDurationMs, 43200000);
    EXPECT_EQ(s.limitFileSizeMiB, 0);  // negative means off

    // Switching back to "no encoder" is a boolean again.
    obs_data_set_bool(d, "video_encoder", true);
    EXPECT_TRUE(ReadSettings(d).videoEncoderName.empty());
    obs_data_release(d);
}

TEST(OutputSettings, EvenDown) {
    EXPECT_EQ(EvenDown(321), 320);
    EXPECT_EQ(EvenDown(320), 320);
    EXPECT_EQ(EvenDown(1), 2);
    EXPECT_EQ(EvenDown(-2), 2);
}
