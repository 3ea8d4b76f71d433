// The demuxer and its format fixers over files made by the ffmpeg tool.
#include "engine/media/MCDeMuxer.h"
#include "engine/media/MCFFMpegFilePlus.h"
#include "engine/media/tests/MediaTestUtil.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace fs = std::filesystem;
using namespace mediatest;

namespace {

class DeMuxer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        m_dir = MakeTempDir("demuxer");
        m_ok =
            Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-f", "lavfi", "-i", "sine", "-t", "1", "-c:v",
                    "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", Path("clip.mp4")}) &&
            Ffmpeg({"-i", Path("clip.mp4"), "-c", "copy", "-f", "mpegts", Path("CLIP.M2TS")}) &&
            Ffmpeg({"-f", "lavfi", "-i", "sine=sample_rate=48000", "-t", "1.5", "-c:a", "aac", "-f", "adts",
                    Path("48k.aac")}) &&
            Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x64:rate=5", "-t", "1", "-c:v", "mpeg4", Path("fmp4.avi")}) &&
            Ffmpeg({"-f",
                    "lavfi",
                    "-i",
                    "sine",
                    "-f",
                    "lavfi",
                    "-i",
                    "color=red:s=16x16",
                    "-t",
                    "1",
                    "-frames:v",
                    "1",
                    "-map",
                    "0",
                    "-map",
                    "1",
                    "-c:a",
                    "libmp3lame",
                    "-c:v",
                    "png",
                    "-disposition:v",
                    "attached_pic",
                    Path("cover.mp3")});
    }
    static void TearDownTestSuite() { fs::remove_all(m_dir); }
    static std::string Path(const std::string& name) { return (m_dir / name).string(); }

    static int64_t AudioPackets(const std::string& p) {
        std::string out;
        mediatest::Run({"ffprobe", "-v", "error", "-select_streams", "a:0", "-count_packets", "-show_entries",
                        "stream=nb_read_packets", "-of", "default=nw=1:nk=1", p},
                       &out);
        return std::stoll(out);
    }

    // A format context as the aac demuxer would leave it, for the fixer alone.
    static AVFormatContext* AacContext(const std::string& path) {
        AVFormatContext* ctx = avformat_alloc_context();
        ctx->iformat = av_find_input_format("aac");
        ctx->url = av_strdup(path.c_str());
        AVStream* st = avformat_new_stream(ctx, nullptr);
        st->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
        st->time_base = AVRational{1, 28224000};
        return ctx;
    }

    static inline fs::path m_dir;
    static inline bool m_ok = false;
};

TEST_F(DeMuxer, NullPathFailsWithInvalidArgument) {
    MCDeMuxerBase d;
    EXPECT_EQ(d.InitDeMuxer(nullptr, nullptr), AVERROR(EINVAL));
    EXPECT_EQ(d.ErrorInfo().code, -22);
    EXPECT_EQ(d.ErrorInfo().text, "无效参数");
    EXPECT_EQ(d.ErrorInfo().where, "MCDeMuxerBase::InitDeMuxer");
    EXPECT_EQ(d.FormatContext(), nullptr);
    EXPECT_EQ(d.VideoIndex(), -1);
}

TEST_F(DeMuxer, OptionsDefaultsAndCallerValues) {
    ASSERT_TRUE(m_ok);
    MCDeMuxerBase plain;
    ASSERT_EQ(plain.InitDeMuxer(Path("clip.mp4").c_str(), nullptr), 0);
    EXPECT_EQ(plain.FormatContext()->probesize, 100000000);
    EXPECT_EQ(plain.VideoIndex(), 0);
    EXPECT_EQ(plain.AudioIndex(), 1);
    EXPECT_LT(plain.SubtitleIndex(), 0);

    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "probesize", "4096", 0);
    MCDeMuxerBase custom;
    ASSERT_EQ(custom.InitDeMuxer(Path("clip.mp4").c_str(), &opts), 0);
    EXPECT_EQ(opts, nullptr);  // taken and freed
    EXPECT_EQ(custom.FormatContext()->probesize, 4096);
}

TEST_F(DeMuxer, TransportStreamExtensionForcesTheTsDemuxer) {
    ASSERT_TRUE(m_ok);
    MCDeMuxerBase d;
    ASSERT_EQ(d.InitDeMuxer(Path("CLIP.M2TS").c_str(), nullptr), 0);
    EXPECT_STREQ(d.FormatContext()->iformat->name, "mpegts");
    EXPECT_GE(d.VideoIndex(), 0);
    EXPECT_GE(d.AudioIndex(), 0);
}

TEST_F(DeMuxer, AbortStopsTheOpen) {
    ASSERT_TRUE(m_ok);
    MCDeMuxerBase d;
    d.Abort();
    EXPECT_EQ(d.InitDeMuxer(Path("clip.mp4").c_str(), nullptr), AVERROR_EXIT);
    EXPECT_EQ(d.FormatContext(), nullptr);
}

TEST_F(DeMuxer, PacketsSeekAndEndOfFile) {
    ASSERT_TRUE(m_ok);
    AVPacket* pkt = av_packet_alloc();
    MCDeMuxerBase empty;
    EXPECT_EQ(empty.GetStreamPacket(pkt), 0);
    EXPECT_EQ(pkt->size, 0);
    EXPECT_EQ(empty.SeekStream(-1, 0, false), AVERROR(EINVAL));
    EXPECT_EQ(empty.GetAttachedPic(pkt), 0);

    MCDeMuxerBase d;
    ASSERT_EQ(d.InitDeMuxer(Path("clip.mp4").c_str(), nullptr), 0);
    int64_t audio = 0;
    int ret;
    while ((ret = d.GetStreamPacket(pkt)) >= 0) {
        EXPECT_NE(pkt->pts, AV_NOPTS_VALUE);
        if (pkt->stream_index == d.AudioIndex()) ++audio;
    }
    EXPECT_EQ(ret, AVERROR_EOF);
    EXPECT_EQ(audio, AudioPackets(Path("clip.mp4")));
    EXPECT_EQ(d.ErrorInfo().code, AVERROR_EOF);
    EXPECT_EQ(d.ErrorInfo().where, "");  // end of file keeps only the code
    EXPECT_EQ(d.SeekStream(-1, 0, true), 0);
    EXPECT_GE(d.GetStreamPacket(pkt), 0);
    EXPECT_EQ(d.GetAttachedPic(pkt), 0);
    EXPECT_EQ(pkt->size, 0);  // no cover picture in the file
    d.DiscardStream(1);
    d.DiscardStream(99);
    EXPECT_EQ(d.FormatContext()->streams[1]->discard, AVDISCARD_ALL);
    av_packet_free(&pkt);
}

TEST_F(DeMuxer, CoverPicture) {
    ASSERT_TRUE(m_ok);
    MCDeMuxerBase d;
    ASSERT_EQ(d.InitDeMuxer(Path("cover.mp3").c_str(), nullptr), 0);
    AVPacket* pkt = av_packet_alloc();
    EXPECT_EQ(d.GetAttachedPic(pkt), 0);
    ASSERT_GT(pkt->size, 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pkt->data) + 1, 3), "PNG");
    av_packet_free(&pkt);
    // The probe takes the picture as a video stream beside the audio.
    MCFFMpegFilePlus probe;
    auto info = probe.Open(Path("cover.mp3").c_str());
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->hasVideo);
    EXPECT_EQ(info->video.width, 16);
    EXPECT_EQ(info->audio.codecName, "mp3");
}

TEST_F(DeMuxer, AacFixerCountsFramesFromTheFirstSyncWord) {
    ASSERT_TRUE(m_ok);
    const int64_t frames = AudioPackets(Path("48k.aac"));
    ASSERT_GT(frames, 60);
    // At 48000 Hz a frame lasts 21334 us (21333.3 rounded up).
    MCDeMuxerBase d;
    ASSERT_EQ(d.InitDeMuxer(Path("48k.aac").c_str(), nullptr), 0);
    EXPECT_EQ(d.FormatContext()->duration, frames * 21334);

    // Leading non-ADTS bytes (an ID3 tag) are skipped.
    WriteBytes(m_dir / "id3.aac", std::string("ID3\x03\x00\x00\x00\x00\x00\x20", 10) + std::string(32, '\0') +
                                      ReadBytes(m_dir / "48k.aac"));
    AVFormatContext* ctx = AacContext(Path("id3.aac"));
    EXPECT_TRUE(MCaacFmtBugfixer().Fix(ctx));
    EXPECT_EQ(ctx->duration, frames * 21334);
    EXPECT_NEAR(static_cast<double>(ctx->streams[0]->duration), frames * 21334 * 28.224, 1.0);
    avformat_free_context(ctx);
}

TEST_F(DeMuxer, AacFixerRefusesWhatItCannotWalk) {
    ASSERT_TRUE(m_ok);
    const std::string header("\xFF\xF1\x50\x80\x00\x1F\xFC", 7);    // frame length 0
    const std::string shortLen("\xFF\xF1\x50\x80\x00\xDF\xFC", 7);  // frame length 6
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"len0.aac", header + header + header},
        {"len6.aac", shortLen + shortLen},
        {"nosync.aac", std::string(3000, '\x11')},
        {"tiny.aac", "\xFF\xF1\x50"},
    };
    for (const auto& c : cases) {
        WriteBytes(m_dir / c.name, c.bytes);
        AVFormatContext* ctx = AacContext(Path(c.name));
        ctx->duration = 1234;
        EXPECT_FALSE(MCaacFmtBugfixer().Fix(ctx)) << c.name;
        EXPECT_EQ(ctx->duration, 1234) << c.name;
        avformat_free_context(ctx);
    }
    AVFormatContext* missing = AacContext(Path("missing.aac"));
    EXPECT_FALSE(MCaacFmtBugfixer().Fix(missing));
    avformat_free_context(missing);
    EXPECT_FALSE(MCaacFmtBugfixer().Fix(nullptr));
    EXPECT_FALSE(MCswfFmtBugfixer().Fix(nullptr));
}

TEST_F(DeMuxer, FixerFactoryMatchesExactNames) {
    MCFmtBugfixerFactory f;
    ASSERT_NE(f.Create("aac"), nullptr);
    EXPECT_EQ(f.Create("aac")->FormatName(), "aac");
    EXPECT_EQ(f.Create("swf")->FormatName(), "swf");
    EXPECT_EQ(f.Create("AAC"), nullptr);
    EXPECT_EQ(f.Create("mov,mp4,m4a,3gp,3g2,mj2"), nullptr);
}

// Video streams whose four-character code FFmpeg does not know but names
// H.264 or HEVC get that codec.
TEST_F(DeMuxer, CodecTagRepair) {
    ASSERT_TRUE(m_ok);
    const std::string avi = ReadBytes(m_dir / "fmp4.avi");
    struct Case {
        const char* tag;
        AVCodecID expected;
    } cases[] = {{"x265", AV_CODEC_ID_HEVC}, {"abcd", AV_CODEC_ID_NONE}};
    for (const auto& c : cases) {
        std::string bytes = avi;
        for (size_t at = bytes.find("FMP4"); at != std::string::npos; at = bytes.find("FMP4", at))
            bytes.replace(at, 4, c.tag);
        const std::string name = std::string("tag-") + c.tag + ".avi";
        WriteBytes(m_dir / name, bytes);
        MCFFMpegFilePlus probe;
        auto info = probe.Open(Path(name).c_str());
        ASSERT_NE(info, nullptr) << c.tag;
        EXPECT_EQ(info->video.codecId, c.expected) << c.tag;
        EXPECT_EQ(info->video.width, 64);
    }
}

}  // namespace
