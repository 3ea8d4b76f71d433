// The probe over real files made by the ffmpeg tool at test time.
#include "engine/media/MCFFMpegFilePlus.h"
#include "engine/media/MCMediaInfoQuery.h"
#include "engine/media/tests/MediaTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/error.h>
}

namespace fs = std::filesystem;
using namespace mediatest;

namespace {

// Files shared by the tests of this file, made once.
struct Fixtures {
    fs::path dir;
    fs::path mp4, rot90, rot270, adts, wrongExt, dataOnly, wavRate0, adtsLen0, truncated, random, videoOnly, rawH264,
        unicode, tagged;

    Fixtures() {
        dir = MakeTempDir("probe");
        mp4 = dir / "clip.mp4";
        const std::vector<std::string> av = {"-f",       "lavfi",   "-i",   "testsrc=size=320x240:rate=25",
                                             "-f",       "lavfi",   "-i",   "sine=frequency=440:sample_rate=44100",
                                             "-t",       "3",       "-c:v", "libx264",
                                             "-pix_fmt", "yuv420p", "-c:a", "aac",
                                             "-ac",      "2"};
        auto args = av;
        args.push_back(mp4);
        ok = Ffmpeg(args);
        rot90 = dir / "rot90.mp4";
        rot270 = dir / "rot270.mp4";
        ok = ok && Ffmpeg({"-i", mp4, "-c", "copy", "-metadata:s:v:0", "rotate=90", rot90});
        ok = ok && Ffmpeg({"-i", mp4, "-c", "copy", "-metadata:s:v:0", "rotate=270", rot270});
        adts = dir / "sound.aac";
        ok = ok && Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-t", "2", "-c:a", "aac", "-f",
                           "adts", adts});
        wrongExt = dir / "really-mp4.ts";
        fs::copy_file(mp4, wrongExt);
        dataOnly = dir / "data.ts";
        WriteBytes(dir / "payload.bin", std::string(5000, '\x42'));
        ok = ok &&
             Ffmpeg({"-f", "data", "-i", dir / "payload.bin", "-map", "0", "-c", "copy", "-f", "mpegts", dataOnly});
        // A WAV whose header claims sample rate 0.
        wavRate0 = dir / "rate0.wav";
        ok = ok && Ffmpeg({"-f", "lavfi", "-i", "sine", "-t", "1", wavRate0});
        std::string wav = ReadBytes(wavRate0);
        size_t fmt = wav.find("fmt ");
        if (fmt == std::string::npos)
            ok = false;
        else
            wav.replace(fmt + 12, 4, std::string(4, '\0'));
        WriteBytes(wavRate0, wav);
        // ADTS headers (LC, 44100 Hz, stereo) whose frame length field is 0.
        adtsLen0 = dir / "len0.aac";
        std::string header("\xFF\xF1\x50\x80\x00\x1F\xFC", 7);
        std::string len0;
        for (int i = 0; i < 50; ++i) len0 += header;
        WriteBytes(adtsLen0, len0);
        truncated = dir / "truncated.mp4";
        WriteBytes(truncated, ReadBytes(mp4).substr(0, 3000));
        random = dir / "random.mp4";
        std::mt19937 gen(7);
        std::string noise(200000, '\0');
        for (char& c : noise) c = static_cast<char>(gen());
        WriteBytes(random, noise);
        videoOnly = dir / "video-only.mp4";
        ok = ok && Ffmpeg({"-i", mp4, "-map", "0:v", "-c", "copy", videoOnly});
        rawH264 = dir / "raw.h264";
        ok = ok && Ffmpeg({"-i", mp4, "-map", "0:v", "-c", "copy", "-f", "h264", rawH264});
        unicode = dir / "录像 ü.mp4";
        fs::copy_file(mp4, unicode);
        // Title in GBK bytes (not UTF-8), artist in UTF-8.
        tagged = dir / "tagged.mkv";
        ok = ok && Ffmpeg({"-f", "lavfi", "-i", "sine", "-t", "1", "-c:a", "aac", "-metadata",
                           std::string("title=\xD6\xD0\xCE\xC4"), "-metadata", "artist=中文", tagged});
    }
    ~Fixtures() { fs::remove_all(dir); }
    bool ok = true;
};

Fixtures& F() {
    static Fixtures f;
    return f;
}

std::string Ffprobe(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"ffprobe", "-v", "error", "-of", "default=nw=1:nk=1"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string out;
    Run(argv, &out);
    return out;
}

// The packets ffprobe counts in the first audio stream.
int64_t AudioPackets(const fs::path& p) {
    return std::stoll(
        Ffprobe({"-select_streams", "a:0", "-count_packets", "-show_entries", "stream=nb_read_packets", p}));
}

// Restores the default MediaInfo library when a test made it unavailable.
struct MediaInfoOff {
    MediaInfoOff() { SetMediaInfoLibrary("/nonexistent/libmediainfo.so.0"); }
    ~MediaInfoOff() { SetMediaInfoLibrary(""); }
};

struct ProbeCase {
    const char* name;
    std::function<fs::path()> file;
    bool accepted;
    std::function<void(const MCMediaInfo&, const MCFFMpegFilePlus&)> check;
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class ProbeTable : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTable, OpenGivesTheFileFacts) {
    ASSERT_TRUE(F().ok) << "fixture generation failed";
    const ProbeCase& c = GetParam();
    const fs::path path = c.file();
    MCFFMpegFilePlus probe;
    auto info = probe.Open(path.c_str());
    ASSERT_EQ(info != nullptr, c.accepted);
    if (info) {
        EXPECT_EQ(info->path, Utf8ToWide(path.string()));
        EXPECT_EQ(info->fileSize, static_cast<int64_t>(fs::file_size(path)));
    }
    if (c.check) c.check(info ? *info : MCMediaInfo{}, probe);
}

void CheckClip(const MCMediaInfo& m) {
    EXPECT_NEAR(m.duration, 3.0, 0.1);
    EXPECT_EQ(m.formatName, L"mov,mp4,m4a,3gp,3g2,mj2");
    EXPECT_EQ(m.formatNameList, (std::vector<std::wstring>{L"mov", L"mp4", L"m4a", L"3gp", L"3g2", L"mj2"}));
    EXPECT_EQ(m.tags.formatNames.count(L"mp4"), 1u);
    ASSERT_TRUE(m.hasVideo);
    ASSERT_TRUE(m.hasAudio);
    EXPECT_FALSE(m.hasSubtitle);
    EXPECT_EQ(m.videoStreams.size(), 1u);
    EXPECT_EQ(m.audioStreams.size(), 1u);
    const MCVideoInfo& v = m.video;
    EXPECT_EQ(v.index, 0);
    EXPECT_EQ(v.codecId, AV_CODEC_ID_H264);
    EXPECT_EQ(v.codecName, L"h264");
    EXPECT_EQ(v.width, 320);
    EXPECT_EQ(v.height, 240);
    EXPECT_EQ(v.resolution, L"320x240");
    EXPECT_EQ(v.frameRateNum, 25);
    EXPECT_EQ(v.frameRateDen, 1);
    EXPECT_NEAR(static_cast<double>(v.frameCount), 75, 1);
    EXPECT_NEAR(v.duration, 3.0, 0.1);
    EXPECT_GT(v.bitRate, 0);
    EXPECT_GT(v.timeBaseDen, 0);
    const MCAudioInfo& a = m.audio;
    EXPECT_EQ(a.index, 1);
    EXPECT_EQ(a.codecId, AV_CODEC_ID_AAC);
    EXPECT_EQ(a.codecName, "aac");
    EXPECT_EQ(a.sampleRate, 44100);
    EXPECT_EQ(a.channels, 2);
    EXPECT_GT(a.bitRate, 0);
    EXPECT_NEAR(a.duration, 3.0, 0.1);
}

// Clockwise degrees the probe should report for ffprobe's display-matrix rotation
// (which counts counter-clockwise).
std::string ExpectedRotate(const fs::path& p) {
    double ccw = std::stod(Ffprobe({"-select_streams", "v:0", "-show_entries", "stream_side_data=rotation", p}));
    double cw = std::fmod(360.0 - ccw, 360.0);
    char text[64];
    std::snprintf(text, sizeof(text), "%lf", cw);
    return text;
}

void ExpectRejectedByOpen(const MCFFMpegFilePlus& probe) {
    ASSERT_NE(probe.DeMuxer(), nullptr);
    EXPECT_LT(probe.DeMuxer()->ErrorInfo().code, 0);
    EXPECT_EQ(probe.DeMuxer()->ErrorInfo().where, "MCDeMuxerBase::InitDeMuxer");
    EXPECT_FALSE(probe.DeMuxer()->ErrorInfo().text.empty());
}

const ProbeCase kCases[] = {
    {"H264AacMp4", [] { return F().mp4; }, true,
     [](const MCMediaInfo& m, const MCFFMpegFilePlus&) {
         CheckClip(m);
         EXPECT_EQ(m.video.metadata.count("rotate"), 0u);
     }},
    {"Rotated90", [] { return F().rot90; }, true,
     [](const MCMediaInfo& m, const MCFFMpegFilePlus&) {
         CheckClip(m);
         EXPECT_EQ(ExpectedRotate(F().rot90), "270.000000");  // the sign, checked once against ffprobe
         EXPECT_EQ(m.video.metadata.at("rotate"), ExpectedRotate(F().rot90));
     }},
    {"Rotated270", [] { return F().rot270; }, true,
     [](const MCMediaInfo& m, const MCFFMpegFilePlus&) {
         EXPECT_EQ(m.video.metadata.at("rotate"), "90.000000");
         EXPECT_EQ(m.video.metadata.at("rotate"), ExpectedRotate(F().rot270));
     }},
    {"RawAdtsAac", [] { return F().adts; }, true,
     [](const MCMediaInfo& m, const MCFFMpegFilePlus&) {
         EXPECT_EQ(m.formatName, L"aac");
         EXPECT_FALSE(m.hasVideo);
         EXPECT_EQ(m.video.index, -1);
         EXPECT_EQ(m.audio.sampleRate, 44100);
         // 1024 samples a frame, 23220 us each at 44100 Hz.
         const double expected = static_cast<double>(AudioPackets(F().adts)) * 23220 / 1e6;
         EXPECT_DOUBLE_EQ(m.duration, expected);
         EXPECT_NEAR(m.duration, 2.0, 0.1);
         EXPECT_NEAR(m.audio.duration, expected, 0.001);
         // No video: the container's overall bit rate stands in.
         const int64_t overall = std::stoll(Ffprobe({"-show_entries", "format=bit_rate", F().adts}));
         EXPECT_EQ(m.video.bitRate, overall / 1000);
     }},
    {"Mp4WithTsExtension", [] { return F().wrongExt; }, true,
     [](const MCMediaInfo& m, const MCFFMpegFilePlus&) { CheckClip(m); }},
    {"UnicodeFileName", [] { return F().unicode; }, true,
     [](const MCMediaInfo& m, const MCFFMpegFilePlus&) {
         CheckClip(m);
         EXPECT_NE(m.path.find(L"录像 ü.mp4"), std::wstring::npos);
     }},
    {"VideoOnly", [] { return F().videoOnly; }, true,
     [](const MCMediaInfo& m, const MCFFMpegFilePlus&) {
         EXPECT_FALSE(m.hasAudio);
         EXPECT_EQ(m.audio.index, -1);
         EXPECT_EQ(m.audio.bitRate, 0);
         EXPECT_EQ(m.video.width, 320);
     }},
    {"TagsGbkAndUtf8", [] { return F().tagged; }, true,
     [](const MCMediaInfo& m, const MCFFMpegFilePlus&) {
         EXPECT_EQ(m.tags.GetTitle(), L"中文");   // GBK bytes, lower-case key
         EXPECT_EQ(m.tags.GetArtist(), L"中文");  // UTF-8
         EXPECT_EQ(m.tags.GetAlbum(L"none"), L"none");
     }},
    {"DataOnly", [] { return F().dataOnly; }, false,
     [](const MCMediaInfo&, const MCFFMpegFilePlus& p) {
         ASSERT_NE(p.DeMuxer(), nullptr);
         EXPECT_EQ(p.DeMuxer()->ErrorInfo().code, 0);  // opened fine, rejected by content
         EXPECT_NE(p.DeMuxer()->FormatContext(), nullptr);
     }},
    {"WavSampleRate0", [] { return F().wavRate0; }, false,
     [](const MCMediaInfo&, const MCFFMpegFilePlus& p) { ExpectRejectedByOpen(p); }},
    {"AdtsFrameLength0", [] { return F().adtsLen0; }, false, nullptr},
    {"Truncated", [] { return F().truncated; }, false,
     [](const MCMediaInfo&, const MCFFMpegFilePlus& p) { ExpectRejectedByOpen(p); }},
    {"RandomBytes", [] { return F().random; }, false,
     [](const MCMediaInfo&, const MCFFMpegFilePlus& p) { ExpectRejectedByOpen(p); }},
    {"Missing", [] { return F().dir / "missing.mp4"; }, false,
     [](const MCMediaInfo&, const MCFFMpegFilePlus& p) {
         EXPECT_EQ(p.DeMuxer()->ErrorInfo().code, AVERROR(ENOENT));
         EXPECT_EQ(p.DeMuxer()->ErrorInfo().text, "未找到对应文件或文件夹");
     }},
};

INSTANTIATE_TEST_SUITE_P(Files, ProbeTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Probe, NullPathAndInterruptGiveNull) {
    ASSERT_TRUE(F().ok);
    MCFFMpegFilePlus probe;
    EXPECT_EQ(probe.Open(nullptr), nullptr);
    probe.Interrupt();
    EXPECT_EQ(probe.Open(F().mp4.c_str()), nullptr);
    EXPECT_EQ(probe.DeMuxer()->ErrorInfo().code, AVERROR_EXIT);
    probe.ResetInterrupt();
    auto info = probe.Open(F().mp4.c_str());
    ASSERT_NE(info, nullptr);
    EXPECT_NE(probe.GetVideoStream(), nullptr);
    EXPECT_NE(probe.GetAudioStream(), nullptr);
    EXPECT_EQ(probe.GetSubtitleStream(), nullptr);
    probe.Close();
    EXPECT_EQ(probe.GetVideoStream(), nullptr);
    EXPECT_NEAR(info->duration, 3.0, 0.1);  // the record outlives the demuxer
}

// A duration FFmpeg cannot tell comes from MediaInfo, or is 0 without it.
TEST(Probe, MissingDurationIsRepairedOrZero) {
    ASSERT_TRUE(F().ok);
    {
        MediaInfoOff off;
        MCFFMpegFilePlus probe;
        auto info = probe.Open(F().rawH264.c_str());
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->duration, 0.0);
        EXPECT_EQ(info->video.duration, 0.0);
        EXPECT_EQ(info->audio.duration, 0.0);
        EXPECT_EQ(info->video.width, 320);
    }
    MCFFMpegFilePlus probe;
    auto info = probe.Open(F().rawH264.c_str());
    ASSERT_NE(info, nullptr);
    const double fromMediaInfo = QueryMediaInfoDuration(Utf8ToWide(F().rawH264.string()));
    EXPECT_NEAR(fromMediaInfo, 3.0, 0.2);
    EXPECT_EQ(info->duration, fromMediaInfo);
    EXPECT_EQ(info->video.duration, fromMediaInfo);
}

// Without MediaInfo every repair yields 0 and the probe still answers.
TEST(Probe, MediaInfoUnavailable) {
    ASSERT_TRUE(F().ok);
    MediaInfoOff off;
    ASSERT_FALSE(IsMediaInfoAvailable());
    for (const fs::path& p : {F().mp4, F().adts, F().videoOnly}) {
        const std::wstring wide = Utf8ToWide(p.string());
        EXPECT_EQ(QueryMediaInfoDuration(wide), 0.0);
        EXPECT_EQ(QueryMediaInfoAudioBitRate(wide), 0.0);
        EXPECT_EQ(QueryMediaInfoVideoBitRate(wide), 0);
        MCFFMpegFilePlus probe;
        auto info = probe.Open(p.c_str());
        ASSERT_NE(info, nullptr) << p;
        EXPECT_GT(info->duration, 1.9) << p;
    }
    MCFFMpegFilePlus probe;
    auto info = probe.Open(F().videoOnly.c_str());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->audio.bitRate, 0);
}

}  // namespace
