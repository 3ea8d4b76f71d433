#include "engine/media/MCFFMpegFilePlus.h"
#include "engine/media/MCMuxer.h"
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

MCMediaTags TagsOf(const char* formatName) {
    MCMediaTags t;
    t.SetFormatNames(formatName);
    return t;
}

TEST(MediaTags, YearTagByContainer) {
    MCMediaTags mp3 = TagsOf("mp3");
    EXPECT_EQ(mp3.GetDate(L"-"), L"-");
    mp3.tags[L"DATE"] = L"2001";
    EXPECT_EQ(mp3.GetDate(), L"2001");  // falls back to DATE
    mp3.SetDate(L"2002");
    EXPECT_EQ(mp3.tags.at(L"TYER"), L"2002");
    EXPECT_EQ(mp3.GetDate(), L"2002");

    MCMediaTags mp4 = TagsOf("mov,mp4,m4a,3gp,3g2,mj2");
    mp4.SetDate(L"2003");
    EXPECT_EQ(mp4.tags.at(L"DATE"), L"2003");
    MCMediaTags asf = TagsOf("asf");
    asf.SetDate(L"2004");
    EXPECT_EQ(asf.tags.at(L"WM/YEAR"), L"2004");
    asf.SetTitle(L"t");
    asf.SetArtist(L"a");
    asf.SetAlbum(L"b");
    asf.SetGenre(L"g");
    EXPECT_EQ(asf.GetTitle() + asf.GetArtist() + asf.GetAlbum() + asf.GetGenre(), L"tabg");
}

TEST(MediaTags, DictionaryRoundTripInUtf8AndGbk) {
    MCMediaTags t;
    t.SetTitle(L"中文");
    AVDictionary* utf8 = t.ToDictionary(true);
    AVDictionary* gbk = t.ToDictionary(false);
    EXPECT_STREQ(av_dict_get(utf8, "TITLE", nullptr, AV_DICT_MATCH_CASE)->value, "中文");
    EXPECT_STREQ(av_dict_get(gbk, "TITLE", nullptr, AV_DICT_MATCH_CASE)->value, "\xD6\xD0\xCE\xC4");
    // Both read back to the same text; keys come back upper-cased.
    AVDictionary* lower = nullptr;
    av_dict_set(&lower, "title", "\xD6\xD0\xCE\xC4", 0);
    EXPECT_EQ(MCMediaTags(utf8).GetTitle(), L"中文");
    EXPECT_EQ(MCMediaTags(gbk).GetTitle(), L"中文");
    EXPECT_EQ(MCMediaTags(lower, "mp3").GetTitle(), L"中文");
    EXPECT_EQ(MCMediaTags(lower, "mp3").formatNames.count(L"mp3"), 1u);
    av_dict_free(&utf8);
    av_dict_free(&gbk);
    av_dict_free(&lower);
}

class MuxerStreams : public ::testing::Test {
protected:
    void SetUp() override { m_dir = MakeTempDir("muxer"); }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(const std::string& name) { return (m_dir / name).string(); }

    static AVCodecParameters* Audio(AVCodecID id, int rate, int channels) {
        AVCodecParameters* p = avcodec_parameters_alloc();
        p->codec_type = AVMEDIA_TYPE_AUDIO;
        p->codec_id = id;
        p->sample_rate = rate;
        av_channel_layout_default(&p->ch_layout, channels);
        return p;
    }
    static AVCodecParameters* Video(AVCodecID id) {
        AVCodecParameters* p = avcodec_parameters_alloc();
        p->codec_type = AVMEDIA_TYPE_VIDEO;
        p->codec_id = id;
        p->width = 64;
        p->height = 64;
        return p;
    }
    fs::path m_dir;
};

TEST_F(MuxerStreams, ContainerRulesForNewStreams) {
    struct AudioCase {
        const char* file;
        int rate, channels, wantRate, wantChannels;
    } audio[] = {{"a.flv", 48000, 2, 44100, 2},
                 {"b.flv", 22050, 6, 22050, 2},
                 {"c.mxf", 44100, 2, 48000, 2},
                 {"d.wtv", 22050, 2, 44100, 2},
                 {"e.mkv", 22050, 6, 22050, 6}};
    for (const auto& c : audio) {
        MCMuxerBase m;
        ASSERT_EQ(m.InitOutputFmt(Path(c.file).c_str(), nullptr), 0) << c.file;
        AVCodecParameters* p = Audio(AV_CODEC_ID_AAC, c.rate, c.channels);
        AVRational tb{1, c.rate};
        EXPECT_EQ(m.AddStream(p, &tb), 0) << c.file;
        EXPECT_EQ(p->sample_rate, c.wantRate) << c.file;
        EXPECT_EQ(p->ch_layout.nb_channels, c.wantChannels) << c.file;
        avcodec_parameters_free(&p);
    }
    struct VideoCase {
        const char* file;
        AVCodecID id;
        AVRational tb, wantTb;
        bool cover;
    } video[] = {{"a.gif", AV_CODEC_ID_GIF, {1, 1000}, {1, 100}, false},
                 {"b.gif", AV_CODEC_ID_GIF, {1, 10}, {1, 10}, false},
                 {"c.mxf", AV_CODEC_ID_MPEG2VIDEO, {1, 25}, {1, 30}, false},
                 {"d.mxf", AV_CODEC_ID_MPEG2VIDEO, {1, 50}, {1, 60}, false},
                 {"e.mp3", AV_CODEC_ID_PNG, {1, 90000}, {1, 90000}, true},
                 {"f.wma", AV_CODEC_ID_PNG, {1, 1000}, {1, 1000}, true},
                 {"g.wmv", AV_CODEC_ID_MPEG4, {1, 1000}, {1, 1000}, false}};
    for (const auto& c : video) {
        MCMuxerBase m;
        ASSERT_EQ(m.InitOutputFmt(Path(c.file).c_str(), nullptr), 0) << c.file;
        AVCodecParameters* p = Video(c.id);
        AVRational tb = c.tb;
        int index = m.AddStream(p, &tb);
        ASSERT_EQ(index, 0) << c.file;
        EXPECT_EQ(av_cmp_q(tb, c.wantTb), 0) << c.file << " " << tb.num << "/" << tb.den;
        EXPECT_EQ((m.FormatContext()->streams[0]->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0, c.cover) << c.file;
        EXPECT_EQ(CanHoldCoverPicture(m.FormatContext()), c.cover) << c.file;
        avcodec_parameters_free(&p);
    }
}

TEST_F(MuxerStreams, FailuresAreRecorded) {
    MCMuxerBase m;
    EXPECT_EQ(m.InitOutputFmt(nullptr, nullptr), AVERROR(EINVAL));
    EXPECT_EQ(m.ErrorInfo().where, "MCMuxerBase::InitOutputFmt");
    EXPECT_EQ(m.WriteHead(nullptr), AVERROR(EINVAL));
    EXPECT_EQ(m.ErrorInfo().where, "MCMuxerBase::WriteHead");
    EXPECT_EQ(m.WriteTrailer(), AVERROR(EINVAL));
    EXPECT_EQ(m.ErrorInfo().where, "MCMuxerBase::WriteTrailer");
    EXPECT_LT(m.InitOutputFmt(Path("x.nosuchformat").c_str(), nullptr), 0);
    EXPECT_EQ(m.FormatContext(), nullptr);

    ASSERT_EQ(m.InitOutputFmt(Path("x.mkv").c_str(), nullptr), 0);
    AVPacket* huge = av_packet_alloc();
    huge->size = 0x40000001;  // refused before anything reads it
    EXPECT_EQ(m.WritePacket(huge), AVERROR(ENOSPC));
    EXPECT_EQ(m.ErrorInfo().text, "硬件(磁盘)存储空间不足");
    huge->size = 0;
    av_packet_free(&huge);
    // The output folder does not exist: opening the file fails.
    MCMuxerBase nowhere;
    ASSERT_EQ(nowhere.InitOutputFmt(Path("missing/x.mkv").c_str(), nullptr), 0);
    AVCodecParameters* p = Audio(AV_CODEC_ID_PCM_S16LE, 8000, 1);
    AVRational tb{1, 8000};
    ASSERT_EQ(nowhere.AddStream(p, &tb), 0);
    EXPECT_EQ(nowhere.WriteHead(nullptr), AVERROR(ENOENT));
    avcodec_parameters_free(&p);
}

// Remuxes an ffmpeg-made MP4 into MKV with a title and probes the result.
TEST_F(MuxerStreams, RemuxRoundTrip) {
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-f", "lavfi", "-i", "sine", "-t", "2",
                        "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", Path("in.mp4")}));
    MCDeMuxerBase in;
    ASSERT_EQ(in.InitDeMuxer(Path("in.mp4").c_str(), nullptr), 0);
    AVFormatContext* ictx = in.FormatContext();
    MCMuxerBase out;
    ASSERT_EQ(out.InitOutputFmt(Path("out.mkv").c_str(), nullptr), 0);
    std::vector<AVRational> outTb;
    for (unsigned i = 0; i < ictx->nb_streams; ++i) {
        AVRational tb = ictx->streams[i]->time_base;
        ASSERT_EQ(out.AddStream(ictx->streams[i]->codecpar, &tb), static_cast<int>(i));
    }
    MCMediaTags tags;
    tags.SetTitle(L"录像");
    out.FormatContext()->metadata = tags.ToDictionary(true);
    ASSERT_EQ(out.WriteHead(nullptr), 0);
    for (unsigned i = 0; i < ictx->nb_streams; ++i) outTb.push_back(out.FormatContext()->streams[i]->time_base);
    AVPacket* pkt = av_packet_alloc();
    while (in.GetStreamPacket(pkt) >= 0) {
        av_packet_rescale_ts(pkt, ictx->streams[pkt->stream_index]->time_base, outTb[pkt->stream_index]);
        ASSERT_EQ(out.WritePacket(pkt), 0);
    }
    av_packet_free(&pkt);
    ASSERT_EQ(out.WriteTrailer(), 0);

    MCFFMpegFilePlus probe;
    auto info = probe.Open(Path("out.mkv").c_str());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->formatName, L"matroska,webm");
    EXPECT_NEAR(info->duration, 2.0, 0.1);
    EXPECT_EQ(info->video.width, 160);
    EXPECT_EQ(info->audio.sampleRate, 44100);
    EXPECT_EQ(info->tags.GetTitle(), L"录像");
    EXPECT_FALSE(HasFormatSuffix(*info));  // "mkv" is not one of FFmpeg's names
    EXPECT_EQ(MsToStreamTime(*info, 1000, -1), info->audio.timeBaseDen / info->audio.timeBaseNum);
    EXPECT_EQ(MsToStreamTime(*info, 1000, 0), info->video.timeBaseDen / info->video.timeBaseNum);
}

TEST_F(MuxerStreams, StreamFromAnOpenedEncoder) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    ASSERT_NE(codec, nullptr);
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    enc->width = 64;
    enc->height = 48;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->time_base = AVRational{1, 25};
    enc->bit_rate = 400000;
    ASSERT_EQ(avcodec_open2(enc, codec, nullptr), 0);
    MCMuxerBase m;
    ASSERT_EQ(m.InitOutputFmt(Path("x.mpg").c_str(), nullptr), 0);
    AVStream* st = avformat_new_stream(m.FormatContext(), nullptr);
    ASSERT_EQ(SetStreamFromEncoder(st, enc), 0);
    EXPECT_EQ(st->codecpar->width, 64);
    EXPECT_EQ(st->codecpar->codec_id, AV_CODEC_ID_MPEG1VIDEO);
    EXPECT_EQ(st->codecpar->bit_rate, 400000);
    EXPECT_EQ(av_cmp_q(st->time_base, AVRational{1, 25}), 0);
    EXPECT_EQ(av_cmp_q(st->r_frame_rate, AVRational{25, 1}), 0);
    EXPECT_EQ(av_cmp_q(st->avg_frame_rate, AVRational{25, 1}), 0);
    EXPECT_EQ(SetStreamFromEncoder(nullptr, enc), AVERROR(EINVAL));
    avcodec_free_context(&enc);
}

TEST(MediaContainers, JudgedByExtension) {
    EXPECT_TRUE(IsVideoContainerName("mp4"));
    EXPECT_TRUE(IsVideoContainerName("mkv"));
    EXPECT_FALSE(IsVideoContainerName("mp3"));
    EXPECT_FALSE(IsVideoContainerName("nosuchext"));

    EXPECT_TRUE(SupportsVideoCodec(AV_CODEC_ID_VP9, "webm"));
    EXPECT_FALSE(SupportsVideoCodec(AV_CODEC_ID_H264, "webm"));
    EXPECT_TRUE(SupportsAudioCodec(AV_CODEC_ID_AC3, "M2TS"));
    EXPECT_FALSE(SupportsAudioCodec(AV_CODEC_ID_AAC, "vob"));  // no audio row
    EXPECT_TRUE(SupportsVideoCodec(AV_CODEC_ID_MPEG2VIDEO, "mpeg"));
    EXPECT_EQ(GetContainerAudioCodecs("swf"), std::vector<AVCodecID>{AV_CODEC_ID_MP3});
    EXPECT_TRUE(GetContainerVideoCodecs("txt").empty());

    const std::pair<const wchar_t*, bool> notAc3[] = {{L"/a/b.ac3", false}, {L"/a/b.mp2", false}, {L"/a/b.amr", false},
                                                      {L"/a/b", false},     {L"/a/b.AC3", true},  {L"/a/b.mp4", true}};
    for (const auto& [p, want] : notAc3) EXPECT_EQ(ExtensionNotAc3Mp2Amr(p), want) << p;
    EXPECT_FALSE(ExtensionNotWavAac(L"/a/b.wav"));
    EXPECT_FALSE(ExtensionNotWavAac(L"/a/b.aac"));
    EXPECT_TRUE(ExtensionNotWavAac(L"/a/b.mp3"));

    MCMediaInfo m;
    m.formatNameList = {L"mov", L"mp4", L"m4a", L"3gp", L"3g2", L"mj2"};
    m.path = L"/x/ring.M4R";
    EXPECT_TRUE(HasFormatSuffix(m));
    m.path = L"/x/clip.mp4";
    EXPECT_TRUE(HasFormatSuffix(m));
    m.path = L"/x/clip.avi";
    EXPECT_FALSE(HasFormatSuffix(m));
}

TEST(MediaContainers, DefaultCodecs) {
    MCMuxerBase mp4, webm;
    ASSERT_EQ(mp4.InitOutputFmt("x.mp4", nullptr), 0);
    ASSERT_EQ(webm.InitOutputFmt("x.webm", nullptr), 0);
    MCDefaultCodecs a = GetDefaultCodecs(mp4.FormatContext());
    EXPECT_EQ(a.textSubtitle, AV_CODEC_ID_MOV_TEXT);
    EXPECT_EQ(a.bitmapSubtitle, AV_CODEC_ID_DVD_SUBTITLE);
    EXPECT_EQ(a.audio, AV_CODEC_ID_AAC);
    MCDefaultCodecs w = GetDefaultCodecs(webm.FormatContext());
    EXPECT_EQ(w.video, AV_CODEC_ID_VP8);
    EXPECT_EQ(w.audio, AV_CODEC_ID_VORBIS);
    EXPECT_EQ(w.textSubtitle, AV_CODEC_ID_WEBVTT);
    MCDefaultCodecs none = GetDefaultCodecs(nullptr);
    EXPECT_EQ(none.video, AV_CODEC_ID_NONE);
}

}  // namespace
