#include "engine/media/MCCodecCaps.h"

#include <gtest/gtest.h>

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace {

using Rates = std::vector<int32_t>;

TEST(CodecCaps, EncoderSampleRates) {
    EXPECT_EQ(GetEncoderSampleRates("aac"), (Rates{16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000}));
    EXPECT_EQ(GetEncoderSampleRates("ac3"), (Rates{32000, 44100, 48000}));
    const Rates all12 = {8000, 11025, 16000, 22050, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000};
    EXPECT_EQ(GetEncoderSampleRates("pcm_s16le"), all12);
    EXPECT_EQ(GetEncoderSampleRates("flac"), all12);
    EXPECT_TRUE(GetEncoderSampleRates("no_such_encoder").empty());
    EXPECT_TRUE(GetEncoderSampleRates(static_cast<const AVCodec*>(nullptr)).empty());
    // From FFmpeg's own list, sorted.
    Rates mp3 = GetEncoderSampleRates("libmp3lame");
    ASSERT_FALSE(mp3.empty());
    EXPECT_TRUE(std::is_sorted(mp3.begin(), mp3.end()));
    EXPECT_NE(std::find(mp3.begin(), mp3.end(), 44100), mp3.end());
}

TEST(CodecCaps, EncoderChannels) {
    EXPECT_EQ(GetEncoderChannels("libopus"), (Rates{1, 2, 5, 6, 7, 8}));
    EXPECT_EQ(GetEncoderChannels("pcm_s16le"), (Rates{1, 2, 3, 4, 5, 6, 7, 8}));
    Rates aac = GetEncoderChannels("aac");
    EXPECT_TRUE(std::is_sorted(aac.begin(), aac.end()));
    EXPECT_EQ(std::adjacent_find(aac.begin(), aac.end()), aac.end());  // distinct
    EXPECT_EQ(aac.front(), 1);
    EXPECT_TRUE(GetEncoderChannels("no_such_encoder").empty());
}

TEST(CodecCaps, FitAudioParams) {
    struct Case {
        const char* name;
        AVCodecID id;
        int64_t bitRate;
        int32_t sampleRate, channels;
        int64_t wantBitRate;
        int32_t wantSampleRate, wantChannels;
    } cases[] = {
        {"mp2 rate in neither table", AV_CODEC_ID_MP2, 100000, 44100, 2, 112000, 24000, 2},
        {"mp2 mpeg-1 rate at low sample rate", AV_CODEC_ID_MP2, 256000, 22050, 2, 256000, 48000, 2},
        {"mp2 fits as is", AV_CODEC_ID_MP2, 192000, 44100, 2, 192000, 44100, 2},
        {"mp2 above every mpeg-2 rate", AV_CODEC_ID_MP2, 170000, 44100, 2, 192000, 44100, 2},
        {"mp2 capped", AV_CODEC_ID_MP2, 900000, 48000, 2, 384000, 48000, 2},
        {"mp3 144k", AV_CODEC_ID_MP3, 144000, 44100, 2, 144000, 24000, 2},
        {"mp3 low", AV_CODEC_ID_MP3, 24000, 44100, 2, 24000, 8000, 2},
        {"mp3 mid", AV_CODEC_ID_MP3, 48000, 44100, 2, 48000, 32000, 2},
        {"mp3 64k", AV_CODEC_ID_MP3, 64000, 11025, 2, 64000, 11025, 2},
        {"mp3 raises", AV_CODEC_ID_MP3, 128000, 8000, 2, 128000, 16000, 2},
        {"mp3 high", AV_CODEC_ID_MP3, 192000, 22050, 2, 192000, 32000, 2},
        {"amr-nb", AV_CODEC_ID_AMR_NB, 12200, 44100, 2, 12200, 8000, 1},
        {"ac3 without bit rate", AV_CODEC_ID_AC3, 0, 48000, 6, 0, 32000, 4},
        {"ac3 normal", AV_CODEC_ID_AC3, 192000, 48000, 6, 192000, 48000, 6},
        {"aac untouched", AV_CODEC_ID_AAC, 1000, 7, 9, 1000, 7, 9},
    };
    for (auto c : cases) {
        FitAudioParams(c.id, c.bitRate, c.sampleRate, c.channels);
        EXPECT_EQ(c.bitRate, c.wantBitRate) << c.name;
        EXPECT_EQ(c.sampleRate, c.wantSampleRate) << c.name;
        EXPECT_EQ(c.channels, c.wantChannels) << c.name;
    }
}

TEST(CodecCaps, ChooseSampleFormat) {
    const AVSampleFormat s16fltp[] = {AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_NONE};
    EXPECT_EQ(ChooseSampleFormat(s16fltp, AV_SAMPLE_FMT_FLTP), AV_SAMPLE_FMT_FLTP);
    EXPECT_EQ(ChooseSampleFormat(s16fltp, AV_SAMPLE_FMT_S32), AV_SAMPLE_FMT_FLTP);  // same size
    const AVSampleFormat wider[] = {AV_SAMPLE_FMT_U8, AV_SAMPLE_FMT_S32, AV_SAMPLE_FMT_DBL, AV_SAMPLE_FMT_NONE};
    EXPECT_EQ(ChooseSampleFormat(wider, AV_SAMPLE_FMT_S16), AV_SAMPLE_FMT_DBL);  // the last wider one
    const AVSampleFormat narrow[] = {AV_SAMPLE_FMT_U8, AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_NONE};
    EXPECT_EQ(ChooseSampleFormat(narrow, AV_SAMPLE_FMT_DBL), AV_SAMPLE_FMT_U8);
}

TEST(CodecCaps, FindNearestFrameRate) {
    const AVCodec* mpeg1 = avcodec_find_encoder_by_name("mpeg1video");
    ASSERT_NE(mpeg1, nullptr);
    auto eq = [](AVRational a, AVRational b) { return av_cmp_q(a, b) == 0; };
    EXPECT_TRUE(eq(FindNearestFrameRate(mpeg1, {25, 1}), {25, 1}));
    EXPECT_TRUE(eq(FindNearestFrameRate(mpeg1, {26, 1}), {25, 1}));
    EXPECT_TRUE(eq(FindNearestFrameRate(mpeg1, {29, 1}), {30000, 1001}));
    EXPECT_TRUE(eq(FindNearestFrameRate(mpeg1, {200, 1}), {60, 1}));
    EXPECT_TRUE(eq(FindNearestFrameRate(nullptr, {7, 3}), {7, 3}));
    EXPECT_TRUE(eq(FindNearestFrameRate(avcodec_find_encoder_by_name("libx264"), {7, 3}), {7, 3}));
}

class StreamFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_ctx = avformat_alloc_context();
        m_st = avformat_new_stream(m_ctx, nullptr);
    }
    void TearDown() override { avformat_free_context(m_ctx); }
    void SetRotation(double ccwDegrees) {
        auto* m =
            reinterpret_cast<int32_t*>(av_stream_new_side_data(m_st, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
        av_display_rotation_set(m, ccwDegrees);
    }
    AVFormatContext* m_ctx = nullptr;
    AVStream* m_st = nullptr;
};

TEST_F(StreamFixture, GuessFrameRateAndFrameCount) {
    struct Case {
        AVRational real, guess, want;
    } cases[] = {
        {{25, 1}, {1, 25}, {25, 1}}, {{25, 1}, {25, 1}, {25, 1}}, {{25, 1}, {1000, 1}, {30, 1}},
        {{1, 2}, {1, 2}, {1, 2}},    {{25, 1}, {1, 1}, {1, 1}},   {{25, 1}, {0, 1}, {0, 1}},
        {{0, 0}, {30, 1}, {30, 1}},  {{0, 1}, {1, 30}, {1, 30}},
    };
    for (const auto& c : cases) {
        m_st->r_frame_rate = c.real;
        AVRational got = GuessFrameRate(m_st, c.guess);
        EXPECT_EQ(got.num, c.want.num) << c.guess.num << "/" << c.guess.den << " real " << c.real.num;
        EXPECT_EQ(got.den, c.want.den) << c.guess.num << "/" << c.guess.den << " real " << c.real.num;
    }
    EXPECT_EQ(FrameCountOf(3.0, {25, 1}), 75u);
    EXPECT_EQ(FrameCountOf(3.0, {30000, 1001}), 89u);
    EXPECT_EQ(FrameCountOf(3.0, {25, 0}), 0u);  // invalid rate
    EXPECT_EQ(FrameCountOf(3.0, {0, 0}), 0u);
    EXPECT_EQ(FrameCountOf(-1.0, {25, 1}), 0u);
}

TEST_F(StreamFixture, RotationIsClockwise) {
    EXPECT_EQ(GetStreamRotation(m_st), 0.0);  // no display matrix
    // av_display_rotation_set takes clockwise degrees.
    const std::pair<double, double> cases[] = {{90, 90}, {-90, 270}, {180, 180}, {0, 0}, {45, 45}, {-0.5, -0.5}};
    for (const auto& [set, cw] : cases) {
        SetRotation(set);
        EXPECT_NEAR(GetStreamRotation(m_st), cw, 0.01) << set;  // 16.16 fixed point
    }
    SetRotation(0);
    std::fill_n(av_stream_get_side_data(m_st, AV_PKT_DATA_DISPLAYMATRIX, nullptr), 9 * sizeof(int32_t), 0);
    EXPECT_EQ(GetStreamRotation(m_st), 0.0);  // all zero: no angle
    EXPECT_FALSE(IsAttachedPicStream(m_st));
    m_st->disposition |= AV_DISPOSITION_ATTACHED_PIC;
    EXPECT_TRUE(IsAttachedPicStream(m_st));
    EXPECT_FALSE(IsAttachedPicStream(nullptr));
}

TEST(CodecCaps, LookupsByIdAndName) {
    EXPECT_TRUE(IsTextSubtitleCodec(AV_CODEC_ID_SUBRIP));
    EXPECT_FALSE(IsTextSubtitleCodec(AV_CODEC_ID_DVD_SUBTITLE));
    EXPECT_FALSE(IsTextSubtitleCodec(AV_CODEC_ID_NONE));
    EXPECT_EQ(EncoderIdByName("libx264"), AV_CODEC_ID_H264);
    EXPECT_EQ(DecoderIdByName("hevc"), AV_CODEC_ID_HEVC);
    EXPECT_EQ(EncoderIdByName("no_such_encoder"), AV_CODEC_ID_NONE);
    EXPECT_TRUE(GetHardwareEncoders(AV_CODEC_ID_MPEG4).empty());
    const auto h264 = GetHardwareEncoders(AV_CODEC_ID_H264);
    ASSERT_GE(h264.size(), 2u);
    EXPECT_EQ(h264.front(), "h264_nvenc");
    EXPECT_EQ(h264.back(), "h264_qsv");
    // The software decoder always closes the list.
    EXPECT_EQ(GetHardwareDecoders(AV_CODEC_ID_H264).back(), "h264");
    EXPECT_TRUE(GetHardwareDecoders(AV_CODEC_ID_NONE).empty());
}

// FFmpeg's messages reach the program's log channel (its stderr copy is
// read here), whole lines under the area "ffmpeg", debug chatter left out.
TEST(MediaLog, FfmpegMessagesGoThroughTheProgramsLog) {
    InstallMediaLog();
    testing::internal::CaptureStderr();
    av_log(nullptr, AV_LOG_ERROR, "media log probe %d\n", 42);
    av_log(nullptr, AV_LOG_WARNING, "first piece, ");
    av_log(nullptr, AV_LOG_WARNING, "second piece\n");
    av_log(nullptr, AV_LOG_DEBUG, "debug chatter\n");
    const std::string err = testing::internal::GetCapturedStderr();
    SetMediaLogCallback(av_log_default_callback);
    EXPECT_NE(err.find("ffmpeg"), std::string::npos) << err;
    EXPECT_NE(err.find("media log probe 42"), std::string::npos) << err;
    EXPECT_NE(err.find("first piece, second piece"), std::string::npos) << err;
    EXPECT_EQ(err.find("debug chatter"), std::string::npos) << err;
}

}  // namespace
