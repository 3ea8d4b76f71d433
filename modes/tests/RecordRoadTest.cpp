// The recording road of a mode builder, recorded for real: libobs on the test
// display, the output receiver handing the events over, the files probed
// with ffprobe. The layers above (settings, windows) are a test host.
#include <QImage>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/StrConv.h"
#include "engine/IRecOutput.h"
#include "engine/IRecSrc.h"
#include "engine/IRecTask.h"
#include "modes/IModeBuilderBase.h"
#include "modes/ModeBuilderFactory.h"
#include "modes/ModeRecordHost.h"
#include "modes/OutRecallOfNormal.h"
#include "modes/tests/ModesTestUtil.h"

using namespace ombrilo::modes::test;
namespace fs = std::filesystem;

namespace {

class TestHost : public IModeRecordHost {
public:
    CModeRecordSettings settings;
    bool countdownResult = true;
    int countdowns = 0, tips = 0, minimised = 0, saving = 0, uiUpdates = 0, errors = 0;
    std::wstring lastTip, lastError;
    std::vector<CRecordedFileInfo> files;
    std::vector<IRecOutput*> ended;

    CModeRecordSettings GetRecordSettings() override { return settings; }
    int ConfigureSource(IRecSrc* source) override { return source ? 1 : 0; }
    int ShowTip(const std::wstring&, const std::wstring& line, const std::wstring&, const std::wstring&) override {
        ++tips;
        lastTip = line;
        return 1;
    }
    void MinimizeMainWindow() override { ++minimised; }
    void ShowSaving(const std::wstring&) override { ++saving; }
    void UpdateFlow(bool, bool) override {}
    bool RunCountdown(SOUI::HWND, int) override {
        ++countdowns;
        return countdownResult;
    }
    int RunWindowTip() override { return 1; }
    void ShowMainWindow(bool) override {}
    int RunRegionDialog(IRecTask*, CRegionChoice&) override { return 100; }
    SOUI::HWND ShowRegionFrame(bool, int, const CRecRect&) override { return 0; }
    int RunWindowPicker(IRecTask*, CWindowInfo&) override { return 100; }
    SOUI::HWND WatchWindow(bool, IRecSrcWindow*) override { return 0; }
    void Flash(const CRecRect&) override {}
    void UpdateModeUI() override { ++uiUpdates; }
    void OnRecordError(const std::wstring& text) override {
        ++errors;
        lastError = text;
    }
    void AddRecordedFile(const CRecordedFileInfo& file) override { files.push_back(file); }
    void OnRecordEnded(IRecOutput* output) override { ended.push_back(output); }
};

class RecordRoad : public ::testing::Test {
protected:
    void SetUp() override {
        host.settings.outDir = ombrilo::WidePath(TestFolder()) + L"/out";
        host.settings.videoExt = L"mp4";
        host.settings.audioExt = L"mp3";
        host.settings.qualityLevel = 3;
        host.settings.audioQuality = 128;
        host.settings.countdown = false;
        host.settings.microphone = false;
        host.settings.systemSound = false;
        ombrilo::modes::SetModeRecordHost(&host);
    }
    void TearDown() override {
        for (IRecOutput*& out : outputs) CCaptureEngine::Instance()->FreeOutput(&out);
        CModeBuilderFactory::Instance()->Release(&builder);
        ombrilo::modes::SetModeRecordHost(nullptr);
    }
    IModeBuilderBase* Make(int type) {
        builder = CModeBuilderFactory::Instance()->Create(type);
        builder->SetScene(CCaptureEngine::Instance()->CreateTask());
        builder->ApplyMemo(nullptr);
        return static_cast<IModeBuilderBase*>(builder);
    }
    IRecOutput* Arm() {
        IRecOutput* out = CCaptureEngine::Instance()->CreateOutput(0);
        out->SetRecall(&recall);
        outputs.push_back(out);
        builder->SetOutput(out);
        return out;
    }
    // Records for about `ms` and waits until the recording has ended.
    // `ranSeconds`: from the start to the stop call.
    void RecordFor(int ms) {
        IRecOutput* out = Arm();
        const auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(builder->SetRecord(1), 1);
        ASSERT_TRUE(PumpUntil([&] { return out->Has(kRecActive); }));
        Pump(ms);
        ASSERT_EQ(builder->SetRecord(0), kModeDone);
        ranSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        ASSERT_TRUE(PumpUntil([&] { return !host.ended.empty(); }, 20000));
    }

    TestHost host;
    COutRecallOfNormal recall;
    IModeBuilder* builder = nullptr;
    std::vector<IRecOutput*> outputs;
    double ranSeconds = 0;
};

TEST_F(RecordRoad, FullScreenMp4IsNamedByItsStartProbedAndListed) {
    auto* b = Make(kModeFullscreen);
    // The test screen is 1280 x 720; its top-left quarter keeps the canvas
    // small, as a region would.
    auto* mon = dynamic_cast<IRecSrcMonitor*>(b->GetScene()->ListOfType(kRecSrcMonitor)[0]);
    b->GetScene()->SetCrop(mon->GetName(), 0, 0, 640, 360);
    ASSERT_TRUE(PumpUntil([&] { return b->GetScene()->GetBoundingRect(mon->GetName()).Width() == 640; }));
    b->ResizeCanvas(0, 0);
    EXPECT_EQ(b->GetCanvasSize(), std::make_pair(640, 360));

    RecordFor(3000);
    ASSERT_EQ(host.files.size(), 1u);
    const CRecordedFileInfo& file = host.files[0];
    EXPECT_TRUE(file.probed);
    // out_dir/YYYYMMDD_HH-MM-SS_1.mp4
    std::string name = fs::path(StrW2U8(file.path)).filename().string();
    EXPECT_EQ(fs::path(StrW2U8(file.path)).parent_path(), fs::path(StrW2U8(host.settings.outDir)));
    ASSERT_EQ(name.size(), std::string("20250224_15-30-45_1.mp4").size()) << name;
    EXPECT_EQ(name.substr(8, 1), "_");
    EXPECT_EQ(name.substr(17), "_1.mp4");
    EXPECT_NEAR(double(file.seconds), 3.0, 1.0);
    EXPECT_FALSE(file.size.empty());
    EXPECT_EQ(recall.GetFilePath(), file.path);
    EXPECT_EQ(host.minimised, 1);
    EXPECT_EQ(host.saving, 1);

    Probe p = FfProbe(file.path);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 360);
    // From the start to the stop, however late the first frame came.
    EXPECT_NEAR(p.duration, ranSeconds, 0.5);
    EXPECT_NE(std::find(p.kinds.begin(), p.kinds.end(), "video"), p.kinds.end());
    EXPECT_EQ(builder->GetOutput(), nullptr);
}

TEST_F(RecordRoad, AudioOnlyMp3HasTheMicrophoneOnlyWhileRecording) {
    host.settings.microphone = true;
    auto* b = Make(kModeVoice);
    IRecOutput* out = Arm();
    ASSERT_EQ(b->SetRecord(1), 1);
    EXPECT_EQ(b->GetScene()->ListOfType(kRecSrcADevIn).size(), 1u);
    EXPECT_EQ(b->GetScene()->ListOfType(kRecSrcADevOut).size(), 0u);
    ASSERT_TRUE(PumpUntil([&] { return out->Has(kRecActive); }));
    CRecOutputParams params = out->GetParams();
    EXPECT_FALSE(params.needVideo);
    EXPECT_EQ(params.audioBitrate, 128);
    EXPECT_EQ(params.sampleRate, 44100);
    EXPECT_EQ(params.channels, 2);
    Pump(2500);
    ASSERT_EQ(b->SetRecord(0), kModeDone);
    EXPECT_TRUE(b->GetScene()->ListOfType(kRecSrcADevIn).empty());
    ASSERT_TRUE(PumpUntil([&] { return !host.ended.empty(); }, 20000));
    ASSERT_EQ(host.files.size(), 1u);
    Probe p = FfProbe(host.files[0].path);
    EXPECT_EQ(p.kinds, std::vector<std::string>{"audio"});
    EXPECT_NEAR(p.duration, 2.5, 0.5);
    EXPECT_EQ(fs::path(StrW2U8(host.files[0].path)).extension(), ".mp3");
}

TEST_F(RecordRoad, OutputParametersFollowTheSettings) {
    struct Case {
        const char* what;
        std::function<void(CModeRecordSettings&)> set;
        int type;
        std::function<void(const CRecOutputParams&)> check;
    } cases[] = {
        {"no splitting, no stop", [](CModeRecordSettings&) {}, kModeFullscreen,
         [](const CRecOutputParams& p) {
             EXPECT_EQ(p.subsectionDuration, 43200000);
             EXPECT_EQ(p.subsectionFileSize, 0);
             EXPECT_EQ(p.limitDuration, 0);
             EXPECT_EQ(p.limitFileSize, 0);
             EXPECT_EQ(p.audioBitrate, 192);
             EXPECT_EQ(p.channels, -1);
             EXPECT_EQ(p.sampleRate, -1);
             EXPECT_TRUE(p.needVideo);
         }},
        {"split by size, stop by size",
         [](CModeRecordSettings& s) {
             s.subsectionOpen = true, s.subsectionType = 2, s.subsectionSize = 104857600;
             s.autoStopEnable = true, s.autoStopType = 2, s.autoStopSize = 104857600;
             s.qualityLevel = 2;
         },
         kModeFullscreen,
         [](const CRecOutputParams& p) {
             EXPECT_EQ(p.subsectionDuration, 43200000);
             EXPECT_EQ(p.subsectionFileSize, 100);
             EXPECT_EQ(p.limitFileSize, 100);
             EXPECT_EQ(p.limitDuration, 0);
             EXPECT_EQ(p.audioBitrate, 128);
         }},
        {"split and stop by duration, scaled half",
         [](CModeRecordSettings& s) {
             s.subsectionOpen = true, s.subsectionType = 1, s.subsectionDuration = 1000;
             s.autoStopEnable = true, s.autoStopType = 1, s.autoStopTime = 2000;
             s.resolutionFound = true, s.resolutionId = 0, s.resolutionScale = 0.5f;
         },
         kModeFullscreen,
         [](const CRecOutputParams& p) {
             EXPECT_EQ(p.subsectionDuration, 1000);
             EXPECT_EQ(p.limitDuration, 2000);
             EXPECT_EQ(p.scaleWidth, 640);
             EXPECT_EQ(p.scaleHeight, 360);
         }},
        {"audio quality as bit rate, level and quality",
         [](CModeRecordSettings& s) { s.audioQuality = 320.0, s.audioSampleRate = 48000; }, kModeVoice,
         [](const CRecOutputParams& p) {
             EXPECT_FALSE(p.needVideo);
             EXPECT_EQ(p.audioBitrate, 320);
             EXPECT_EQ(p.flacLevel, 320);
             EXPECT_EQ(p.oggQuality, 320);
             EXPECT_EQ(p.sampleRate, 48000);
             EXPECT_EQ(p.subsectionExt, "mp3");
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.set(host.settings);
        auto* b = Make(c.type);
        if (c.type == kModeFullscreen) b->ResizeCanvas(1280, 720);
        IRecOutput* out = Arm();
        ASSERT_EQ(b->PrepareOutput(), kModeDone);
        CRecOutputParams p = out->GetParams();
        c.check(p);
        EXPECT_EQ(recall.GetParams().path, p.path);
        EXPECT_EQ(p.subsectionDir, StrW2U8(host.settings.outDir));
        EXPECT_EQ(fs::path(p.path).filename().string(), p.subsectionName + "_1." + p.subsectionExt);
        TearDown();
    }
}

TEST_F(RecordRoad, SecondRecordingInTheSameSecondTakesTheNextFreeName) {
    fs::path dir = TestFolder();
    const std::wstring stamp = L"20250224_15-30-45";
    RecordFileNames first = MakeRecordFileNames(ombrilo::WidePath(dir), stamp, L"mp4");
    EXPECT_EQ(first.path, ombrilo::WidePath(dir) + L"/20250224_15-30-45_1.mp4");
    EXPECT_EQ(first.name, stamp);
    std::ofstream(StrW2U8(first.path)) << "x";
    RecordFileNames second = MakeRecordFileNames(ombrilo::WidePath(dir), stamp, L"mp4");
    EXPECT_EQ(second.path, ombrilo::WidePath(dir) + L"/20250224_15-30-45_2.mp4");
    EXPECT_EQ(second.name, stamp + L"_2");
    std::ofstream(StrW2U8(second.path)) << "x";
    EXPECT_EQ(MakeRecordFileNames(ombrilo::WidePath(dir), stamp, L"mp4").path,
              ombrilo::WidePath(dir) + L"/20250224_15-30-45_3.mp4");
    // Another extension is another file.
    EXPECT_EQ(MakeRecordFileNames(ombrilo::WidePath(dir), stamp, L"mkv").path,
              ombrilo::WidePath(dir) + L"/20250224_15-30-45_1.mkv");
}

TEST_F(RecordRoad, UnreadableFileIsStillListedWithUnknownDuration) {
    fs::path f = TestFolder() / "broken_1.mp4";
    std::ofstream(f) << std::string(3000, 'z');
    CRecordedFileInfo info;
    ASSERT_TRUE(COutRecallOfNormal::DescribeFile(ombrilo::WidePath(f), info));
    EXPECT_FALSE(info.probed);
    EXPECT_EQ(info.time, L"Unknown");
    EXPECT_EQ(info.size, L"2.93KB");
    EXPECT_EQ(info.date.size(), std::wstring(L"2025/02/24/ 15:30:45").size());
    EXPECT_FALSE(COutRecallOfNormal::DescribeFile(ombrilo::WidePath(TestFolder() / "missing.mp4"), info));
}

TEST_F(RecordRoad, RefusedStartsLeaveNothingBehind) {
    // An output folder that cannot be made: the tip, and no start.
    fs::path blocker = TestFolder() / "file";
    std::ofstream(blocker) << "x";
    host.settings.outDir = ombrilo::WidePath(blocker / "out");
    host.settings.microphone = true;
    auto* b = Make(kModeFullscreen);
    IRecOutput* out = Arm();
    EXPECT_EQ(b->SetRecord(1), 0);
    EXPECT_EQ(host.tips, 1);
    EXPECT_EQ(b->GetOutput(), nullptr);
    EXPECT_EQ(host.minimised, 0);
    EXPECT_FALSE(out->Has(kRecStarting));

    // A countdown closed before its end cancels the start.
    host.settings.outDir = ombrilo::WidePath(TestFolder() / "out");
    host.settings.countdown = true;
    host.countdownResult = false;
    out = Arm();
    EXPECT_EQ(b->SetRecord(1), 0);
    EXPECT_EQ(host.countdowns, 1);
    EXPECT_FALSE(out->Has(kRecStarting));
    EXPECT_FALSE(out->Has(kRecActive));
    EXPECT_TRUE(b->GetScene()->ListOfType(kRecSrcADevIn).empty());
    EXPECT_EQ(b->GetOutput(), nullptr);

    // The engine refuses the start (no container writes this extension):
    // the main window comes back with the reason, nothing stays started.
    host.settings.countdown = false;
    host.settings.videoExt = L"nosuchcontainer";
    const int minimisedBefore = host.minimised;
    out = Arm();
    EXPECT_EQ(b->SetRecord(1), 0);
    EXPECT_EQ(host.minimised, minimisedBefore + 1);
    EXPECT_EQ(host.errors, 1);
    EXPECT_NE(host.lastError.find(StrU82W(ombrilo::GetLogFilePath())), std::wstring::npos) << StrW2U8(host.lastError);
    EXPECT_FALSE(out->Has(kRecStarting));
    EXPECT_FALSE(out->Has(kRecActive));
    EXPECT_TRUE(b->GetScene()->ListOfType(kRecSrcADevIn).empty());
    EXPECT_EQ(b->GetOutput(), nullptr);
    Pump(300);
    EXPECT_EQ(host.errors, 1);  // told once
    host.settings.videoExt = L"mp4";

    // Stop without a recording: nothing to stop.
    EXPECT_EQ(b->SetRecord(0), kModeNotDone);
    out = Arm();
    EXPECT_EQ(b->SetRecord(0), kModeRefused);
    EXPECT_EQ(b->GetOutput(), nullptr);
    EXPECT_EQ(b->SetPause(1), 0);
}

// The stop is handled on the main thread after the output told it; the
// output may be gone by then.
TEST_F(RecordRoad, StopErrorIsTakenWhenToldEvenIfTheOutputIsFreedBeforeItIsHandled) {
    struct FailedOutput : IRecOutput {
        bool HasError() override { return true; }
        std::string GetLastError() override { return "disk gone"; }
        bool SetParams(CRecOutputParams) override { return false; }
        CRecOutputParams GetParams() override { return {}; }
        uint64_t GetTotalBytes() override { return 0; }
        bool StartTo(std::string) override { return false; }
        bool Start() override { return false; }
        bool Stop(bool) override { return false; }
        bool Pause() override { return false; }
        bool Resume() override { return false; }
        int Reserved1() override { return 0; }
        std::string GetName() override { return "failed"; }
    };
    auto out = std::make_unique<FailedOutput>();
    recall.OnStop(out.get());
    out.reset();
    ASSERT_TRUE(PumpUntil([&] { return host.errors == 1; }));
    EXPECT_EQ(host.lastError, L"disk gone");
}

}  // namespace

int main(int argc, char** argv) { return RunModesTests(argc, argv); }
