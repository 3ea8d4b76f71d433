// The file output's configuration, state bits, messages and signal handling
// on a real libobs; the recording itself is covered by the record tests.
#include <gtest/gtest.h>

#include <obs.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "engine/CaptureEngine.h"
#include "engine/EngineHelpers.h"
#include "engine/ObsffmpegRecOutput.h"
#include "engine/RecordingJournal.h"
#include "engine/tests/EngineTestUtil.h"
#include "engine/tests/RecallRecorder.h"

namespace fs = std::filesystem;

namespace {

CCaptureEngine* g_engine = nullptr;
EngineMessageLog g_messages;

const auto* g_env = ::testing::AddGlobalTestEnvironment(new EngineTestEnv(g_engine, &g_messages));

class OutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_messages.Clear();
        out = static_cast<CObsffmpegRecOutput*>(g_engine->CreateOutput(0));
        ASSERT_NE(out, nullptr);
        out->SetRecall(&recall);
        dir = TestFolder();
    }
    void TearDown() override {
        IRecOutput* base = out;
        g_engine->FreeOutput(&base);
    }
    QvObsOutput& H() { return *out->GetHolder(); }
    CRecOutputParams Params(const std::string& file) {
        CRecOutputParams p = SoftwareParams(dir / file);
        p.flacLevel = 5;
        p.oggQuality = 4;
        return p;
    }
    void Signal(const char* name, calldata_t* cd) {
        signal_handler_signal(obs_output_get_signal_handler(H().Get()), name, cd);
    }

    CObsffmpegRecOutput* out = nullptr;
    RecallRecorder recall;
    fs::path dir;
};

}  // namespace

TEST_F(OutputTest, CreationDefaults) {
    EXPECT_EQ(out->GetName().rfind("ffmpeg_output", 0), 0u);
    EXPECT_EQ(H().GetInt("gop_size"), 20);
    EXPECT_EQ(obs_output_get_mixers(H().Get()), 1u);
    EXPECT_EQ(out->GetRateControl(), "vbr");
    CRecOutputParams p = out->GetParams();
    EXPECT_TRUE(p.needVideo);
    EXPECT_TRUE(p.hwEncode);
    EXPECT_EQ(p.quality, 1);
    EXPECT_EQ(p.scaleWidth, -1);
    EXPECT_FALSE(out->HasError());
    EXPECT_EQ(out->GetTotalBytes(), 0u);
    EXPECT_EQ(out->Reserved1(), 0);
}

TEST_F(OutputTest, Mp4ParametersBecomeTheModuleKeys) {
    CRecOutputParams p = Params("rec.mp4");
    p.scaleWidth = 1281;
    p.scaleHeight = 720;
    p.videoAddWtmark = true;
    p.videoWtmarkPath = "/tmp/mark.png";
    p.subsectionDir = dir.string();
    p.subsectionName = "rec";
    p.subsectionExt = "mp4";
    p.subsectionDuration = 60000;
    p.limitFileSize = 7;
    ASSERT_TRUE(out->SetParams(p));
    EXPECT_EQ(H().GetInt("scale_width"), 1280);
    EXPECT_EQ(H().GetInt("scale_height"), 720);
    EXPECT_EQ(H().GetInt("gop_size"), 300);
    EXPECT_EQ(H().GetInt("audio_channel"), -1);
    EXPECT_EQ(H().GetInt("audio_samplerate"), -1);
    EXPECT_EQ(H().GetString("url"), p.path);  // the path itself, not a composed part name
    EXPECT_EQ(H().GetString("format_name"), "mp4");
    EXPECT_EQ(H().GetString("video_encoder"), "libx264");
    EXPECT_EQ(H().GetInt("video_encoder_id"), AV_CODEC_ID_H264);
    EXPECT_EQ(H().GetInt("audio_encoder_id"), AV_CODEC_ID_AAC);
    EXPECT_TRUE(H().GetBool("audio_encoder"));
    EXPECT_TRUE(H().GetBool("format_mime_type"));
    EXPECT_EQ(H().GetString("subsection_dir"), dir.string());
    EXPECT_EQ(H().GetString("subsection_fileName"), "rec");
    EXPECT_EQ(H().GetInt("subsection_duration"), 60000);
    EXPECT_EQ(H().GetInt("limit_file_size"), 7);
    EXPECT_TRUE(H().GetBool("needVideo"));
    EXPECT_TRUE(H().GetBool("video_isAddwtmark"));
    EXPECT_EQ(H().GetString("video_wtmark_path"), "/tmp/mark.png");
    EXPECT_EQ(H().GetString("video_encode_mode"), "vbr");
    EXPECT_EQ(H().GetInt("video_qmin"), 25);
    EXPECT_EQ(H().GetInt("video_qmax"), 30);
    EXPECT_EQ(H().GetInt("video_bframe"), -1);
    EXPECT_EQ(H().GetInt("video_bitrate"), 0);
    EXPECT_EQ(H().GetInt("audio_bitrate"), 128);
    EXPECT_EQ(H().GetInt("audio_compresslevel"), 0);
    EXPECT_EQ(H().GetString("audio_wtmark_path"), "");
}

TEST_F(OutputTest, ContainerDecidesRateControlAndAudioQuality) {
    struct Case {
        std::string file;
        std::string mode;
        int videoBitrate, audioBitrate, compress, global;
    } cases[] = {
        // avi's default video codec is MPEG-4 part 2: average bit rate from the
        // unrounded width 1281.
        {"rec.avi", "abr", 30 * 3 * 1281 * 720 / 35000, 128, 0, 0},
        // FFmpeg gives flac (cover art, PNG) and ogg (Theora) a default video codec too.
        {"a.b/rec.flac", "vbr", 0, 0, 5, 0},
        {"rec.OGG", "vbr", 0, 0, 0, 4 * 118},
        {"rec.mkv", "vbr", 0, 128, 0, 0},
    };
    for (const auto& c : cases) {
        CRecOutputParams p = Params(c.file);
        p.scaleWidth = 1281;
        p.scaleHeight = 720;
        ASSERT_TRUE(out->SetParams(p)) << c.file;
        EXPECT_EQ(H().GetString("video_encode_mode"), c.mode) << c.file;
        EXPECT_EQ(H().GetInt("video_bitrate"), c.videoBitrate) << c.file;
        EXPECT_EQ(H().GetInt("audio_bitrate"), c.audioBitrate) << c.file;
        EXPECT_EQ(H().GetInt("audio_compresslevel"), c.compress) << c.file;
        EXPECT_EQ(H().GetInt("audio_grobalQuality"), c.global) << c.file;
    }
}

TEST_F(OutputTest, WithoutVideoTheEncoderKeysStayReset) {
    CRecOutputParams p = Params("rec.avi");
    ASSERT_TRUE(out->SetParams(p));
    ASSERT_EQ(out->GetRateControl(), "abr");
    p = Params("rec.mp4");
    p.needVideo = false;
    ASSERT_TRUE(out->SetParams(p));
    EXPECT_TRUE(H().GetBool("video_encoder"));
    EXPECT_EQ(H().GetInt("video_encoder_id"), 0);
    EXPECT_FALSE(H().GetBool("needVideo"));
    EXPECT_EQ(H().GetString("video_encode_mode"), "abr");  // kept from the last recording
    EXPECT_EQ(H().GetInt("audio_encoder_id"), AV_CODEC_ID_AAC);
}

TEST_F(OutputTest, RefusedAndUnguessableParameters) {
    // A split by time needs folder, name and extension; the watermark keys are written first.
    CRecOutputParams p = Params("rec_1.mp4");
    p.subsectionDuration = 60000;
    p.subsectionDir = dir.string();
    p.subsectionExt = "mp4";
    p.audioAddWtmark = true;
    EXPECT_FALSE(out->SetParams(p));
    EXPECT_TRUE(H().GetBool("audio_isAddwtmark"));
    EXPECT_EQ(H().GetString("url"), "");
    EXPECT_EQ(out->GetParams().path, p.path);
    p = Params("");
    p.path.clear();
    EXPECT_FALSE(out->SetParams(p));

    // A name FFmpeg knows no container for writes no url but still the rate keys.
    ASSERT_TRUE(out->SetParams(Params("first.mp4")));
    p = Params("rec.nosuchcontainer");
    p.quality = 5;
    EXPECT_TRUE(out->SetParams(p));
    EXPECT_EQ(H().GetString("url"), (dir / "first.mp4").string());
    EXPECT_EQ(H().GetInt("video_qmin"), 10);
    EXPECT_FALSE(out->ConfigureForUrl((dir / "x.nosuchcontainer").string()));
}

TEST_F(OutputTest, HardwareProbingLeavesAnExistingFileAlone) {
    const fs::path target = dir / "keep.mp4";
    { std::ofstream(target) << "precious"; }
    CRecOutputParams p = Params("keep.mp4");
    p.hwEncode = true;
    ASSERT_TRUE(out->SetParams(p));
    EXPECT_FALSE(out->PickHwEncoder(target.string(), 640, 360, 30, 3).size() > 0 && !fs::exists(target));
    ASSERT_TRUE(fs::exists(target));
    std::ifstream in(target);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "precious");
    // No hardware encoder opens here: the software encoder is named.
    EXPECT_EQ(H().GetString("video_encoder"), "libx264");
    EXPECT_FALSE(out->IsHwEncoderUsed());
}

TEST_F(OutputTest, RefusedStartsClearTheStartingBit) {
    EXPECT_FALSE(out->Start());  // no path yet
    auto messages = g_messages.All();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], (std::pair<std::string, std::string>{"未设置输出路径", "错误"}));
    EXPECT_FALSE(out->Has(kRecStarting));
    EXPECT_FALSE(out->HasError());

    EXPECT_FALSE(out->StartTo((dir / "x.nosuchcontainer").string()));
    messages = g_messages.All();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].first, "输出文件名错误！");
    EXPECT_FALSE(out->Has(kRecStarting));
}

TEST_F(OutputTest, StopPauseAndResumeOnAnIdleOutput) {
    out->Add(kRecPaused);
    EXPECT_FALSE(out->Has(kRecActive | kRecPaused));  // the active bit is libobs's
    EXPECT_FALSE(out->Stop(false));
    auto messages = g_messages.All();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], (std::pair<std::string, std::string>{"还没有开始录制输出，无法执行停止！", "提示"}));
    EXPECT_FALSE(out->Has(kRecPaused));

    EXPECT_FALSE(out->Pause());  // libobs refuses: no paused bit
    EXPECT_FALSE(out->Has(kRecPaused));
    out->Add(kRecPaused);
    EXPECT_FALSE(out->Resume());
    EXPECT_FALSE(out->Has(kRecPaused));
}

TEST_F(OutputTest, StopSignalCarriesTheResultToTheReceiver) {
    out->Add(kRecStarting);
    calldata_t cd{};
    Signal("stopping", &cd);
    EXPECT_TRUE(out->Has(kRecStopping));
    calldata_set_int(&cd, "code", OBS_OUTPUT_NO_SPACE);
    calldata_set_string(&cd, "last_error", "No space left on device");
    Signal("stop", &cd);
    calldata_free(&cd);
    EXPECT_FALSE(out->Has(kRecStarting));
    EXPECT_FALSE(out->Has(kRecStopping));
    EXPECT_TRUE(out->HasError());
    EXPECT_EQ(out->GetLastError(), "磁盘空间不足!");

    // A stop without call data keeps the last result.
    Signal("stop", nullptr);
    EXPECT_EQ(out->GetLastError(), "磁盘空间不足!");

    calldata_t other{};
    calldata_set_int(&other, "code", OBS_OUTPUT_ERROR);
    calldata_set_string(&other, "last_error", "encoder failed");
    Signal("stop", &other);
    calldata_free(&other);
    EXPECT_TRUE(out->HasError());
    EXPECT_EQ(out->GetLastError(), "encoder failed");

    calldata_t start{};
    out->Add(kRecStarting | kRecStopping);
    Signal("start", &start);
    EXPECT_FALSE(out->Has(kRecStarting));
    EXPECT_FALSE(out->Has(kRecStopping));
    EXPECT_EQ(recall.Events(), (std::vector<std::string>{"unpause", "stop", "stop", "stop", "start"}));

    // Without a receiver the state work still happens.
    out->SetRecall(nullptr);
    Signal("stopping", &start);
    EXPECT_TRUE(out->Has(kRecStopping));
    calldata_free(&start);
    EXPECT_EQ(recall.Events().size(), 5u);
}

TEST_F(OutputTest, EachSignalReachesItsReceiverOperation) {
    struct Case {
        const char* signal;
        const char* file;  // "filename" in the call data, null for none
        const char* event;
    } cases[] = {
        {"starting", nullptr, "starting"},
        {"pause", nullptr, "pause"},
        {"unpause", nullptr, "unpause"},
        {"deactivate", nullptr, "deactivate"},
        {"ffdeactive", "/v/rec.mp4", "ffdeactive"},
        {"ffdeactive", nullptr, "ffdeactive"},
        {"successSubsection", "/v/rec_1.mp4", "successSubsection"},
        {"successSubsection", nullptr, "successSubsection"},
    };
    out->Add(kRecStarting);
    std::vector<std::string> events, files;
    for (const auto& c : cases) {
        calldata_t cd{};
        if (c.file) calldata_set_string(&cd, "filename", c.file);
        Signal(c.signal, &cd);
        calldata_free(&cd);
        events.push_back(c.event);
        const std::string event = c.event;
        if (event == "ffdeactive" || event == "successSubsection") files.push_back(c.file ? c.file : "");
    }
    EXPECT_EQ(recall.Events(), events);
    EXPECT_EQ(recall.Files(), files);
    // None of these signals touches the state bits.
    EXPECT_EQ(out->GetState(), static_cast<uint32_t>(kRecStarting));
}

// A file the output is about to write is named in the recording journal
// until it is finished, or until the output stops, whatever became of it.
TEST_F(OutputTest, FilesBeingWrittenAreJournaledUntilFinishedOrStopped) {
    ombrilo::engine::RecordingJournal& journal = ombrilo::engine::ProgramRecordingJournal();
    ASSERT_TRUE(journal.Clear());
    EXPECT_EQ(fs::path(journal.Path()).parent_path().filename(), "Ombrilo");
    const auto signal = [&](const char* name, const char* file) {
        calldata_t cd{};
        if (file) calldata_set_string(&cd, "filename", file);
        Signal(name, &cd);
        calldata_free(&cd);
    };
    signal("ffopen", "/v/rec_1.mp4");
    signal("ffopen", "/v/rec_2.mp4");
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"/v/rec_1.mp4", "/v/rec_2.mp4"}));
    signal("ffdeactive", "/v/rec_1.mp4");
    EXPECT_EQ(journal.Entries(), std::vector<std::string>{"/v/rec_2.mp4"});
    // Another program's entry (a crash left it) is not this output's to drop.
    ASSERT_TRUE(journal.Add("/v/left.mkv"));
    signal("stop", nullptr);
    EXPECT_EQ(journal.Entries(), std::vector<std::string>{"/v/left.mkv"});
    ASSERT_TRUE(journal.Clear());
}
