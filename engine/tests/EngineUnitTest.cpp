// Engine logic that needs no running libobs: helpers, geometry arithmetic,
// rate control, monitor entry parsing, factories and the facade without a display.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/CaptureEngine.h"
#include "engine/EngineHelpers.h"
#include "engine/GraphicsRenderer.h"
#include "engine/IRecOutput.h"
#include "engine/IRecSrc.h"
#include "engine/ObsRecSrcMonitor.h"
#include "engine/ObsRecTask.h"
#include "engine/ObsffmpegRecOutput.h"
#include "engine/RecFactory.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace fs = std::filesystem;

TEST(EngineHelpers, SplitString) {
    struct Case {
        std::wstring text, seps;
        std::vector<std::wstring> parts;
    } cases[] = {
        {L"face:Arial;size:12", L";", {L"face:Arial", L"size:12"}},
        {L"a;;b;", L";", {L"a", L"", L"b"}},
        {L"", L";", {L""}},
        {L"plain", L";", {L"plain"}},
        {L"x;y", L"", {}},
        {L";a", L";", {L"", L"a"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitString(c.text, c.seps), c.parts) << WideToUtf8(c.text);
}

TEST(EngineHelpers, FormatByteSize) {
    EXPECT_EQ(FormatByteSize(1536), L"1.50 KB");
    EXPECT_EQ(FormatByteSize(100), L"100.00 B");
    EXPECT_EQ(FormatByteSize(1048576), L"1.00 MB");
    EXPECT_EQ(FormatByteSize(3LL << 30), L"3.00 GB");
    EXPECT_EQ(FormatByteSize(-1), L"");
}

TEST(EngineHelpers, PathPartsAndBytes) {
    EXPECT_EQ(GetFileExt(L"/v/a.b/rec.flac"), L"flac");
    EXPECT_EQ(GetFileExt(L"/v/rec"), L"");
    EXPECT_EQ(GetFileExtUtf8("clip.MP4"), "MP4");
    EXPECT_EQ(GetFileBaseName(L"/v/a.b/rec.flac"), L"rec");
    const uint8_t bytes[4] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(ReadUInt32(bytes, 0), 0x12345678u);
    EXPECT_EQ(ReadUInt32(bytes, -1), 0x78563412u);  // little-endian machine
    EXPECT_EQ(ReadUInt32(nullptr, 0), 0u);
}

TEST(EngineHelpers, IsAsciiOrNotUtf8) {
    struct Case {
        std::string text;
        bool expected;
    } cases[] = {
        {"", true},
        {"plain ascii", true},
        {"caf\xC3\xA9", false},  // well-formed with a high byte
        {"\xE4\xB8\xAD\xE6\x96\x87", false},
        {"\xC3", true},  // ends inside a sequence
        {"\x80"
         "abc",
         true},  // continuation byte as lead
        {"\xE4\xB8"
         "a",
         true},  // missing continuation
    };
    for (const auto& c : cases) EXPECT_EQ(IsAsciiOrNotUtf8(c.text), c.expected) << c.text;
}

TEST(EngineHelpers, MakeUniqueFilePathTakesTheNextFreeName) {
    fs::path dir = fs::path(std::getenv("HOME")) / "unique";
    fs::create_directories(dir);
    const std::wstring base = Utf8ToWide((dir / "a.mp4").string());
    EXPECT_EQ(MakeUniqueFilePath(false, base), base);  // free: the name itself, now created
    EXPECT_TRUE(fs::exists(dir / "a.mp4"));
    EXPECT_EQ(MakeUniqueFilePath(false, base), Utf8ToWide((dir / "a0.mp4").string()));
    EXPECT_EQ(MakeUniqueFilePath(false, base), Utf8ToWide((dir / "a1.mp4").string()));
    EXPECT_EQ(MakeUniqueFilePath(true, base), Utf8ToWide((dir / "a_convert.mp4").string()));
    EXPECT_EQ(MakeUniqueFilePath(true, base), Utf8ToWide((dir / "a_convert0.mp4").string()));
    EXPECT_TRUE(fs::exists(dir / "a_convert0.mp4"));
    EXPECT_EQ(fs::file_size(dir / "a1.mp4"), 0u);
}

TEST(Geometry, RectAndItemDefaults) {
    CRecRect r;
    EXPECT_EQ(r.Width(), 0);
    EXPECT_EQ(r.Height(), 0);
    CRecRect r2(1, 11, 2, 22);  // left, right, top, bottom
    EXPECT_EQ(r2.Width(), 10);
    EXPECT_EQ(r2.Height(), 20);
    CRecItemInfo info;
    EXPECT_EQ(info.scaleX, 1.0f);
    EXPECT_EQ(info.scaleY, 1.0f);
    EXPECT_EQ(info.crop, CRecRect());
}

TEST(Geometry, BoundingRectByRotation) {
    const CRecSize size{1920, 1080};
    CRecItemInfo item;
    item.posX = 100;
    item.posY = 50;
    item.scaleX = item.scaleY = 0.5f;
    struct Case {
        float rotation;
        CRecRect expected;  // left, top, right, bottom set below
    };
    auto rect = [](int l, int t, int r, int b) {
        CRecRect rc;
        rc.left = l, rc.top = t, rc.right = r, rc.bottom = b;
        return rc;
    };
    const Case cases[] = {
        {0.0f, rect(100, 50, 1060, 590)},
        {90.0f, rect(-440, 50, 100, 1010)},
        {45.0f, rect(-440, 50, 100, 1010)},
        {135.0f, rect(-860, -490, 100, 50)},
        {180.0f, rect(-860, -490, 100, 50)},
        {270.0f, rect(100, -910, 640, 50)},
        {360.0f, rect(100, 50, 1060, 590)},
        {-90.0f, rect(100, 50, 1060, 590)},
        {std::numeric_limits<float>::quiet_NaN(), rect(100, 50, 1060, 590)},
    };
    for (const auto& c : cases) {
        item.rotation = c.rotation;
        EXPECT_EQ(ComputeBoundingRect(size, item), c.expected) << "rotation " << c.rotation;
    }
}

TEST(Geometry, CropShrinksTheDrawnSize) {
    CRecItemInfo item;
    item.posX = 100.7f;  // truncated toward zero
    item.posY = 50;
    item.scaleX = item.scaleY = 0.5f;
    item.crop.left = 10, item.crop.top = 20, item.crop.right = 30, item.crop.bottom = 40;
    CRecRect r = ComputeBoundingRect({1920, 1080}, item);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.Width(), 940);   // (1920 - 40) * 0.5
    EXPECT_EQ(r.Height(), 510);  // (1080 - 60) * 0.5
}

TEST(RateControl, QualityTables) {
    struct Case {
        int q, cqp, qmin, qmax;
    } cases[] = {{1, 40, 30, 40}, {2, 32, 30, 35}, {3, 28, 25, 30}, {4, 23, 20, 25}, {5, 18, 10, 25}, {9, 18, 10, 25}};
    for (const auto& c : cases) {
        int qmin = -1, qmax = -1;
        ombrilo::engine::VbrRange(c.q, qmin, qmax);
        EXPECT_EQ(ombrilo::engine::CqpQuality(c.q), c.cqp) << c.q;
        EXPECT_EQ(qmin, c.qmin) << c.q;
        EXPECT_EQ(qmax, c.qmax) << c.q;
    }
}

TEST(RateControl, AbrBitrateAndGop) {
    EXPECT_EQ(ombrilo::engine::AbrBitrate(30, 1, 3, 1920, 1080), 5332);
    EXPECT_EQ(ombrilo::engine::AbrBitrate(30000, 1001, 3, 1920, 1080), 29 * 3 * 1920 * 1080 / 35000);
    // 60 x 5 x 7680 x 4320 is above 2^32: it must not wrap.
    EXPECT_EQ(ombrilo::engine::AbrBitrate(60, 1, 5, 7680, 4320), 284379);
    EXPECT_EQ(ombrilo::engine::GopSize(30000, 1001), 290);
    EXPECT_EQ(ombrilo::engine::GopSize(25, 1), 250);
    EXPECT_EQ(ombrilo::engine::GopSize(30, 0), 0);
}

TEST(RateControl, ChooseByCodecAndHardware) {
    struct Case {
        bool hw;
        int codec;
        const char* mode;
    } cases[] = {
        {false, AV_CODEC_ID_H264, "vbr"},       {false, AV_CODEC_ID_MPEG4, "abr"},
        {false, AV_CODEC_ID_MPEG2VIDEO, "abr"}, {false, AV_CODEC_ID_MSMPEG4V3, "abr"},
        {false, AV_CODEC_ID_FLV1, "abr"},       {false, AV_CODEC_ID_GIF, "vbr"},
        {true, AV_CODEC_ID_H264, "cqp"},        {true, AV_CODEC_ID_MPEG2VIDEO, "abr"},
        {true, AV_CODEC_ID_HEVC, "cqp"},
    };
    for (const auto& c : cases) EXPECT_EQ(ombrilo::engine::ChooseRateControl(c.hw, c.codec), c.mode) << c.codec;
    using ombrilo::engine::HwEncoderCandidates;
    using V = std::vector<std::string>;
    EXPECT_EQ(HwEncoderCandidates(AV_CODEC_ID_H264, false, false), (V{"h264_vaapi", "h264_nvenc"}));
    EXPECT_EQ(HwEncoderCandidates(AV_CODEC_ID_H264, true, true),
              (V{"h264_vaapi", "h264_nvenc", "h264_qsv", "h264_amf"}));
    EXPECT_EQ(HwEncoderCandidates(AV_CODEC_ID_HEVC, false, true), (V{"hevc_vaapi", "hevc_nvenc", "hevc_qsv"}));
    EXPECT_EQ(HwEncoderCandidates(AV_CODEC_ID_MPEG2VIDEO, true, false), (V{"mpeg2_vaapi"}));
    EXPECT_TRUE(HwEncoderCandidates(AV_CODEC_ID_MPEG4, true, true).empty());
    // Every name is an encoder this FFmpeg knows.
    for (int id : {AV_CODEC_ID_H264, AV_CODEC_ID_HEVC, AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MJPEG, AV_CODEC_ID_VP9})
        for (const std::string& name : HwEncoderCandidates(id, false, true))
            EXPECT_NE(avcodec_find_encoder_by_name(name.c_str()), nullptr) << name;
}

TEST(MonitorSource, ParsesTheSizeOfAListEntry) {
    struct Case {
        const char* entry;
        bool ok;
        int w, h;
    } cases[] = {
        {"Monitor 1 (HDMI-1): 1920x1080 @ 0,0", true, 1920, 1080},
        {"Screen: 1280 x 720 @ 1920,0", true, 1280, 720},
        {"A:2560x1440@0,0", true, 2560, 1440},
        {"no colon 800x600 @ 0,0", false, 0, 0},
    };
    for (const auto& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(CObsRecSrcMonitor::ParseEntrySize(c.entry, w, h), c.ok) << c.entry;
        if (c.ok) {
            EXPECT_EQ(w, c.w) << c.entry;
            EXPECT_EQ(h, c.h) << c.entry;
        }
    }
}

namespace {
class MarkerSource : public IRecSrc {
public:
    explicit MarkerSource(int t) : type(t) {}
    std::string GetName() override { return "marker"; }
    int GetType() override { return type; }
    CRecSize GetSize() override { return {}; }
    IRecSrc* Clone() override { return new MarkerSource(type); }
    QvObsSrc* GetObsSrc() override { return nullptr; }
    void ReleaseObsSrc() override {}
    int type;
};
}  // namespace

TEST(Factories, UnknownTypesAndFirstRegistrationWins) {
    CObsRecSrcFatory sources;
    EXPECT_EQ(sources.CreateSource(-1), nullptr);
    EXPECT_EQ(sources.CreateSource(9), nullptr);
    sources.Register(42, [] { return static_cast<IRecSrc*>(new MarkerSource(1)); });
    sources.Register(42, [] { return static_cast<IRecSrc*>(new MarkerSource(2)); });
    IRecSrc* made = sources.CreateSource(42);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetType(), 1);
    sources.FreeSource(&made);
    EXPECT_EQ(made, nullptr);
    IRecSrc* none = nullptr;
    sources.FreeSource(&none);
    sources.FreeSource(nullptr);
    EXPECT_EQ(none, nullptr);
    sources.Unregister(42, nullptr);
    EXPECT_EQ(sources.CreateSource(42), nullptr);

    CObsRecOutFactory outputs;
    EXPECT_EQ(outputs.CreateOutput(1), nullptr);
}

TEST(Facade, OtherModeCreatesNothing) {
    CCaptureEngine engine;
    engine.Init(1, true, true);
    EXPECT_EQ(engine.mode, 1);
    EXPECT_EQ(engine.core, nullptr);
    EXPECT_EQ(engine.CreateTask(), nullptr);
    EXPECT_EQ(engine.CreateSource(3), nullptr);
    EXPECT_EQ(engine.CreateOutput(0), nullptr);
    IRecSrc* src = new MarkerSource(3);
    engine.FreeSource(&src);  // no factory: nothing happens
    EXPECT_NE(src, nullptr);
    delete src;
    IRecTask* task = nullptr;
    engine.FreeTask(&task);
    engine.Shutdown();
    EXPECT_EQ(engine.mode, 1);
    EXPECT_EQ(engine.GetVideoConfig(), &CCaptureEngine::SavedConfig());
}

// These tests run without an X display: libobs cannot start.
TEST(Facade, StartWithoutDisplayReportsAndStillEntersModeZero) {
    ASSERT_EQ(std::getenv("DISPLAY"), nullptr);
    CCaptureEngine engine;
    engine.GetVideoConfig()->fpsNum = 24;
    engine.Init(0, true, true);
    ASSERT_NE(engine.core, nullptr);
    EXPECT_EQ(engine.mode, 0);
    auto* core = static_cast<CObsCore*>(engine.core);
    EXPECT_EQ(core->GetLastError(), "初始化模块失败");
    EXPECT_TRUE(core->IsVideoInited());
    EXPECT_TRUE(core->IsAudioInited());
    EXPECT_EQ(engine.GetVideoConfig()->fpsNum, 24);
    EXPECT_NE(engine.srcFactory, nullptr);
    EXPECT_NE(engine.outFactory, nullptr);
    // Nothing backed by libobs can be made while it is not running.
    EXPECT_EQ(engine.CreateTask(), nullptr);
    EXPECT_EQ(engine.CreateSource(kRecSrcColor), nullptr);
    EXPECT_EQ(engine.CreateOutput(0), nullptr);
    engine.Shutdown();
    EXPECT_EQ(engine.core, nullptr);
    EXPECT_EQ(CCaptureEngine::SavedConfig().fpsNum, 24);
    CCaptureEngine::SavedConfig() = CCoreVideoConfig();
}

TEST(GraphicsRenderer, TellsCpuRasterisersFromGpus) {
    const struct {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"Google SwiftShader", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl (Intel(R) UHD Graphics 620)", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ombrilo::engine::IsSoftwareRenderer(c.name), c.software) << c.name;
}
