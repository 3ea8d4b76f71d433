#pragma once
// Shared pieces of the engine's libobs tests.
#include <gtest/gtest.h>

#include <obs.h>

#include "platform/modules/testkit/ObsTestKit.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "engine/CaptureEngine.h"
#include "engine/EngineHelpers.h"
#include "engine/ObsRecSrcBase.h"
#include "engine/ObsRecTask.h"
#include "engine/ObsffmpegRecOutput.h"
#include "engine/tests/RecallRecorder.h"
#include "platform/modules/testkit/TestSources.h"

// One engine on the test display with a small canvas and the build's modules.
inline void StartTestEngine(CCaptureEngine*& engine) {
    SetEngineProgramDir(OMBRILO_BIN_DIR);
    engine = new CCaptureEngine();
    engine->GetVideoConfig()->baseWidth = 640;
    engine->GetVideoConfig()->baseHeight = 360;
    engine->Init(0, true, true);
    ASSERT_EQ(static_cast<CObsCore*>(engine->core)->GetLastError(), "");
}

// A folder of the running test's own, inside the test's temporary HOME.
inline std::filesystem::path TestFolder() {
    std::filesystem::path dir =
        std::filesystem::path(std::getenv("HOME")) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
    return dir;
}

// Polls until `done` holds or about two seconds have passed.
template <typename F>
bool WaitFor(F done, int timeoutMs = 2000) {
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// A scene source of the test kit with a fixed size ("ombrilo_test_av").
class TestSizedSource : public CObsRecSrcBase<IRecSrc> {
public:
    TestSizedSource(int w, int h, uint32_t colour = 0xFF0000FF, int type = 90, const char* id = "ombrilo_test_av")
        : CObsRecSrcBase(id), kind(type) {
        if (holder) {
            holder->SetInt(w, "width");
            holder->SetInt(h, "height");
            holder->SetInt(static_cast<int32_t>(colour), "color");
            holder->SetInt(0, "frequency");
            // libobs applies settings of video sources on its next video tick.
            if (w > 0 && h > 0) WaitFor([&] { return holder->GetSize() == CRecSize{w, h}; });
        }
    }
    ~TestSizedSource() override { ++destroyed; }
    int GetType() override { return kind; }
    IRecSrc* Clone() override {
        auto* copy = new TestSizedSource(0, 0, 0, kind, holder ? holder->GetId().c_str() : "ombrilo_test_av");
        CopySettingsTo(copy->holder);
        return copy;
    }
    int kind;
    static inline int destroyed = 0;
};

// Renders a source into RGBA bytes (0xAABBGGRR per pixel when read as uint32).
inline bool RenderSource(obs_source_t* source, uint32_t w, uint32_t h, std::vector<uint8_t>& rgba) {
    return source && ombrilo::testkit::RenderToRgba(source, w, h, rgba);
}

inline uint32_t Pixel(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t x, uint32_t y) {
    size_t i = (size_t(y) * w + x) * 4;
    return uint32_t(rgba[i]) | uint32_t(rgba[i + 1]) << 8 | uint32_t(rgba[i + 2]) << 16 | uint32_t(rgba[i + 3]) << 24;
}

inline bool Near(uint32_t a, uint32_t b, int tol = 12) {
    for (int s = 0; s < 24; s += 8) {
        int d = int((a >> s) & 0xFF) - int((b >> s) & 0xFF);
        if (d > tol || d < -tol) return false;
    }
    return true;
}

// The engine's message boxes, written down instead of shown; the output's
// signal handlers may add to it from libobs threads.
class EngineMessageLog {
public:
    using Message = std::pair<std::string, std::string>;  // text, caption
    void Install() {
        SetEngineMessageHandler([this](const std::string& text, const std::string& caption) {
            std::lock_guard<std::mutex> g(lock);
            messages.emplace_back(text, caption);
        });
    }
    void Uninstall() { SetEngineMessageHandler(nullptr); }
    void Clear() {
        std::lock_guard<std::mutex> g(lock);
        messages.clear();
    }
    std::vector<Message> All() {
        std::lock_guard<std::mutex> g(lock);
        return messages;
    }

private:
    std::mutex lock;
    std::vector<Message> messages;
};

// The one engine of a test program, started before its first test; `more`
// runs once the engine is up.
class EngineTestEnv : public ::testing::Environment {
public:
    explicit EngineTestEnv(CCaptureEngine*& engine, EngineMessageLog* log = nullptr, std::function<void()> more = {})
        : engine(engine), log(log), more(std::move(more)) {}
    void SetUp() override {
        if (log) log->Install();
        StartTestEngine(engine);
        if (::testing::Test::HasFatalFailure()) return;
        if (more) more();
    }
    void TearDown() override {
        delete engine;
        engine = nullptr;
        if (log) log->Uninstall();
    }

private:
    CCaptureEngine*& engine;
    EngineMessageLog* log;
    std::function<void()> more;
};

// Software H.264 at the default quality, 128 kb/s sound, the source's own
// channels and rate: what most recording tests write.
inline CRecOutputParams SoftwareParams(const std::filesystem::path& file) {
    CRecOutputParams p;
    p.hwEncode = false;
    p.quality = 3;
    p.audioBitrate = 128;
    p.channels = -1;
    p.sampleRate = -1;
    p.path = file.string();
    return p;
}

// Stops an output that still runs (dropping what is unwritten), waits until it
// let go, and frees it.
inline void StopAndFreeOutput(CCaptureEngine* engine, IRecOutput* out, RecallRecorder& recall) {
    if (out && out->Has(kRecActive)) {
        out->Stop(true);
        recall.WaitFor("deactivate");
    }
    engine->FreeOutput(&out);
}

// What a recording test records: the monitor scaled to 640x360 on output
// channel 0 (with a 120x90 colour item over it when `composited`, which keeps
// the recording on the canvas), the test kit's 440 Hz tone on audio channel 1
// and one output whose signals go to `recall`. Call Open through
// ASSERT_NO_FATAL_FAILURE and Close from TearDown.
struct RecordingRig {
    void Open(CCaptureEngine* engine, bool composited, const char* toneName) {
        task = static_cast<CObsRecTask*>(engine->CreateTask());
        IRecSrc* mon = task->CreateSource(kRecSrcMonitor);
        ASSERT_NE(mon, nullptr);
        task->SetSize(mon->GetName(), 640, 360);
        if (composited) {
            auto* colour = dynamic_cast<IRecSrcColor*>(task->CreateSource(kRecSrcColor));
            ASSERT_NE(colour, nullptr);
            colour->SetWidth(120);
            colour->SetHeight(90);
        }
        task->SetOutputChannel(0);
        tone = obs_source_create(ombrilo::testkit::kTestAvSourceId, toneName, nullptr, nullptr);
        obs_set_output_source(1, tone);
        out = static_cast<CObsffmpegRecOutput*>(engine->CreateOutput(0));
        ASSERT_NE(out, nullptr);
        out->SetRecall(&recall);
    }
    void Close(CCaptureEngine* engine) {
        StopAndFreeOutput(engine, out, recall);
        obs_set_output_source(1, nullptr);
        obs_source_release(tone);
        tone = nullptr;
        IRecTask* t = task;
        engine->FreeTask(&t);
        task = nullptr;
    }

    CObsRecTask* task = nullptr;
    obs_source_t* tone = nullptr;
    CObsffmpegRecOutput* out = nullptr;
    RecallRecorder recall;
};
