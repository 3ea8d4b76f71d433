// Start-up and shut-down of libobs through the facade, on the test display.
#include <gtest/gtest.h>

#include <obs.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "common/Log.h"
#include "engine/CaptureEngine.h"
#include "engine/EngineHelpers.h"
#include "engine/GraphicsRenderer.h"
#include "engine/IRecSrc.h"
#include "engine/IRecTask.h"
#include "engine/QvObsHolders.h"
#include "platform/modules/ModuleKeys.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> LoadedModules() {
    std::vector<std::string> paths;
    obs_enum_modules(
        [](void* param, obs_module_t* m) {
            const char* bin = obs_get_module_binary_path(m);
            static_cast<std::vector<std::string>*>(param)->push_back(bin ? bin : "");
        },
        &paths);
    return paths;
}

long long SettingOf(obs_source_t* source, const char* key) {
    obs_data_t* s = obs_source_get_settings(source);
    const long long v = obs_data_get_int(s, key);
    obs_data_release(s);
    return v;
}

void MergeInt(obs_source_t* source, const char* key, long long value) {
    obs_data_t* d = obs_data_create();
    obs_data_set_int(d, key, value);
    UpdateObsSource(source, d);
    obs_data_release(d);
}

void MergeWidth(obs_source_t* source, long long width) { MergeInt(source, "width", width); }

// Ends the test binary with a failure when a step hangs, instead of leaving it
// to the test runner's time-out.
class HangWatch {
public:
    explicit HangWatch(std::chrono::seconds limit)
        : m_thread([this, limit] {
              std::unique_lock<std::mutex> lock(m_lock);
              if (!m_done.wait_for(lock, limit, [this] { return m_finished; })) {
                  std::fprintf(stderr, "hung for %lld s\n", static_cast<long long>(limit.count()));
                  std::_Exit(3);
              }
          }) {}
    ~HangWatch() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        CCaptureEngine::SavedConfig() = CCoreVideoConfig();
        SetEngineProgramDir(OMBRILO_BIN_DIR);
    }
    void TearDown() override { CCaptureEngine::SavedConfig() = CCoreVideoConfig(); }

    // The engine at a small canvas.
    static CObsCore* StartSmall(CCaptureEngine& engine) {
        engine.GetVideoConfig()->baseWidth = 320;
        engine.GetVideoConfig()->baseHeight = 180;
        engine.Init(0, true, true);
        return static_cast<CObsCore*>(engine.core);
    }
};

}  // namespace

TEST_F(CoreTest, StartsFromTheSavedConfigAndKeepsTheLiveOneAtShutdown) {
    {
        CCaptureEngine engine;
        CCoreVideoConfig* saved = engine.GetVideoConfig();
        EXPECT_EQ(saved, &CCaptureEngine::SavedConfig());
        EXPECT_EQ(*saved, CCoreVideoConfig());  // 30/1, 1000x600, adapter 0
        saved->baseWidth = 320;
        saved->baseHeight = 180;
        saved->fpsNum = 25;
        engine.Init(0, true, true);
        auto* core = static_cast<CObsCore*>(engine.core);
        ASSERT_NE(core, nullptr);
        EXPECT_EQ(core->GetLastError(), "");
        EXPECT_FALSE(core->CanUseD3D11());
        EXPECT_EQ(core->GetGraphicsModule(), "libobs-opengl");
        EXPECT_TRUE(core->IsVideoInited());
        EXPECT_TRUE(core->IsAudioInited());
        // libobs keeps its module configuration in the user's data folder.
        EXPECT_TRUE(fs::is_directory(fs::path(std::getenv("XDG_DATA_HOME")) / "Ombrilo" / "CaptureConfig"));

        obs_video_info ovi{};
        ASSERT_TRUE(obs_get_video_info(&ovi));
        EXPECT_EQ(ovi.base_width, 320u);
        EXPECT_EQ(ovi.base_height, 180u);
        EXPECT_EQ(ovi.output_width, 320u);
        EXPECT_EQ(ovi.output_height, 180u);
        EXPECT_EQ(ovi.fps_num, 25u);
        EXPECT_EQ(ovi.fps_den, 1u);
        EXPECT_EQ(ovi.output_format, VIDEO_FORMAT_NV12);
        EXPECT_EQ(ovi.colorspace, VIDEO_CS_601);
        EXPECT_EQ(ovi.range, VIDEO_RANGE_PARTIAL);
        EXPECT_EQ(ovi.scale_type, OBS_SCALE_BICUBIC);
        obs_audio_info oai{};
        ASSERT_TRUE(obs_get_audio_info(&oai));
        EXPECT_EQ(oai.samples_per_sec, 44100u);
        EXPECT_EQ(oai.speakers, SPEAKERS_STEREO);

        // Exactly the modules of the program's module folder are loaded.
        const fs::path moduleDir = fs::path(OMBRILO_BIN_DIR) / "CaptureModule";
        size_t soFiles = 0;
        for (const auto& e : fs::directory_iterator(moduleDir))
            if (e.path().extension() == ".so") ++soFiles;
        auto loaded = LoadedModules();
        EXPECT_EQ(loaded.size(), soFiles);
        for (const auto& path : loaded)
            EXPECT_EQ(fs::canonical(fs::path(path).parent_path()), fs::canonical(moduleDir));

        // After Init the accessor gives the live record; a reset takes it over.
        CCoreVideoConfig* live = engine.GetVideoConfig();
        EXPECT_NE(live, &CCaptureEngine::SavedConfig());
        live->fpsNum = 15;
        live->baseWidth = 160;
        live->baseHeight = 90;
        EXPECT_TRUE(core->ResetVideo());
        ASSERT_TRUE(obs_get_video_info(&ovi));
        EXPECT_EQ(ovi.fps_num, 15u);
        EXPECT_EQ(ovi.base_width, 160u);
        EXPECT_EQ(CCaptureEngine::SavedConfig().fpsNum, 25);
    }
    EXPECT_FALSE(obs_initialized());
    EXPECT_EQ(CCaptureEngine::SavedConfig().fpsNum, 15);
    EXPECT_EQ(CCaptureEngine::SavedConfig().baseWidth, 160);

    // A second engine in the same process starts from the last live values.
    CCaptureEngine again;
    again.Init(0, true, false);
    EXPECT_EQ(static_cast<CObsCore*>(again.core)->GetLastError(), "");
    obs_video_info ovi{};
    ASSERT_TRUE(obs_get_video_info(&ovi));
    EXPECT_EQ(ovi.fps_num, 15u);
    EXPECT_EQ(ovi.base_height, 90u);
}

TEST_F(CoreTest, FailedVideoResetReportsItsCodeAndSkipsAudioAndModules) {
    CCaptureEngine engine;
    engine.GetVideoConfig()->baseWidth = 0;  // libobs refuses a zero canvas
    engine.Init(0, true, true);
    auto* core = static_cast<CObsCore*>(engine.core);
    ASSERT_EQ(OBS_VIDEO_INVALID_PARAM, -3);
    const std::string expected = "初始化图像渲染失败（错误代码：-3）";
    EXPECT_EQ(core->GetLastError(), expected);
    EXPECT_EQ(engine.mode, 0);
    EXPECT_NE(engine.srcFactory, nullptr);
    obs_audio_info oai{};
    EXPECT_FALSE(obs_get_audio_info(&oai));
    EXPECT_TRUE(LoadedModules().empty());

    // A later good reset works; the old text stays until the next failure.
    core->GetVideoConfig()->baseWidth = 320;
    core->GetVideoConfig()->baseHeight = 180;
    EXPECT_TRUE(core->ResetVideo());
    EXPECT_EQ(core->GetLastError(), expected);
    EXPECT_TRUE(core->ResetAudio());
}

TEST_F(CoreTest, AModuleOutsideTheModuleFolderFailsLoudly) {
    // The program folder is a fresh one with an empty module folder.
    fs::path program = fs::path(std::getenv("HOME")) / "program";
    fs::create_directories(program / "CaptureModule");
    SetEngineProgramDir(program.string());
    CCaptureEngine engine;
    ASSERT_EQ(StartSmall(engine)->GetLastError(), "");
    EXPECT_TRUE(LoadedModules().empty());

    // A module that got in from elsewhere is found and named.
    const std::string foreign = std::string(OMBRILO_BIN_DIR) + "/CaptureModule/capture-x11.so";
    obs_module_t* module = nullptr;
    ASSERT_EQ(obs_open_module(&module, foreign.c_str(),
                              (std::string(OMBRILO_BIN_DIR) + "/CaptureModule/capture-x11").c_str()),
              MODULE_SUCCESS);
    std::string error;
    EXPECT_FALSE(ObsLoadModulesOnly(&error));
    EXPECT_NE(error.find("capture-x11.so"), std::string::npos) << error;
}

// Xvfb has no GPU: Mesa draws with llvmpipe, which the core recognises. The
// conversion road stays on the GPU by default; OMBRILO_GPU_CONVERSION=0 moves it
// to the CPU (the canvas leaves libobs as BGRA), also across canvas resets.
TEST_F(CoreTest, ReadsTheRendererAndConvertsColourWhereAsked) {
    for (const bool cpu : {false, true}) {
        SCOPED_TRACE(cpu ? "CPU conversion" : "GPU conversion");
        if (cpu)
            setenv("OMBRILO_GPU_CONVERSION", "0", 1);
        else
            unsetenv("OMBRILO_GPU_CONVERSION");
        CCaptureEngine engine;
        engine.GetVideoConfig()->baseWidth = 320;
        engine.GetVideoConfig()->baseHeight = 180;
        engine.Init(0, true, false);
        auto* core = static_cast<CObsCore*>(engine.core);
        ASSERT_EQ(core->GetLastError(), "");
        EXPECT_TRUE(core->IsSoftwareRenderer()) << core->GetRendererName();
        EXPECT_TRUE(ombrilo::engine::IsSoftwareRenderer(core->GetRendererName())) << core->GetRendererName();
        EXPECT_EQ(core->UsesGpuConversion(), !cpu);
        obs_video_info ovi{};
        ASSERT_TRUE(obs_get_video_info(&ovi));
        EXPECT_EQ(ovi.gpu_conversion, !cpu);
        EXPECT_EQ(ovi.output_format, cpu ? VIDEO_FORMAT_BGRA : VIDEO_FORMAT_NV12);
        engine.GetVideoConfig()->baseWidth = 160;
        engine.GetVideoConfig()->baseHeight = 90;
        ASSERT_TRUE(core->ResetVideo());
        ASSERT_TRUE(obs_get_video_info(&ovi));
        EXPECT_EQ(ovi.gpu_conversion, !cpu);
        EXPECT_EQ(ovi.output_format, cpu ? VIDEO_FORMAT_BGRA : VIDEO_FORMAT_NV12);
        EXPECT_EQ(ovi.base_width, 160u);
    }
    unsetenv("OMBRILO_GPU_CONVERSION");
}

// A program that returns early (say, because a capture module is missing)
// leaves its task, sources and output to the engine: they are freed before
// libobs stops, as on a normal exit. libobs counts its own allocations, so
// anything left behind shows as a difference.
TEST_F(CoreTest, ShutdownFreesWhatTheCallerStillHolds) {
    const long before = bnum_allocs();
    {
        CCaptureEngine engine;
        engine.GetVideoConfig()->baseWidth = 320;
        engine.GetVideoConfig()->baseHeight = 180;
        engine.Init(0, true, true);
        ASSERT_EQ(static_cast<CObsCore*>(engine.core)->GetLastError(), "");
        IRecTask* task = engine.CreateTask();
        ASSERT_NE(task, nullptr);
        ASSERT_NE(task->CreateSource(kRecSrcColor), nullptr);
        ASSERT_NE(engine.CreateOutput(0), nullptr);
        // A copy made by a task is not the engine's to track: freeing it works.
        IRecTask* copy = task->Clone();
        ASSERT_NE(copy, nullptr);
        engine.FreeTask(&copy);
        EXPECT_EQ(copy, nullptr);

        IRecTask* kept = engine.CreateTask();
        IRecOutput* keptOut = engine.CreateOutput(0);
        engine.Shutdown();
        EXPECT_FALSE(obs_initialized());
        // Freed by the shutdown already: a late free only clears the pointer.
        engine.FreeTask(&kept);
        engine.FreeOutput(&keptOut);
        EXPECT_EQ(kept, nullptr);
        EXPECT_EQ(keptOut, nullptr);
    }
    EXPECT_EQ(bnum_allocs(), before);
}

// libobs's own lines and the modules' blog() calls end up in the program's
// log file with the area "libobs"; debug lines stay out.
TEST_F(CoreTest, LibobsLinesGoToTheProgramLog) {
    const std::string path = ombrilo::GetLogFilePath();
    ASSERT_FALSE(path.empty());
    {
        CCaptureEngine engine;
        engine.GetVideoConfig()->baseWidth = 320;
        engine.GetVideoConfig()->baseHeight = 180;
        engine.Init(0, true, true);
        ASSERT_EQ(static_cast<CObsCore*>(engine.core)->GetLastError(), "");
        blog(LOG_WARNING, "probe line %d", 42);
        blog(LOG_DEBUG, "debug probe line");
        engine.Shutdown();
    }
    std::ifstream in(path);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("[libobs] warning: probe line 42\n"), std::string::npos) << log.substr(0, 2000);
    EXPECT_EQ(log.find("debug probe line"), std::string::npos);
    // libobs's own start-up report is there too.
    EXPECT_NE(log.find("[libobs] info: "), std::string::npos);
}

// libobs starts in the locale it is given and keeps stdout clear: of its
// lines only warnings and errors reach stderr.
TEST_F(CoreTest, StartsInTheGivenLocaleAndKeepsStdoutClear) {
    SetEngineLocale("de-DE");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        CCaptureEngine engine;
        engine.GetVideoConfig()->baseWidth = 320;
        engine.GetVideoConfig()->baseHeight = 180;
        engine.Init(0, true, false);
        EXPECT_STREQ(obs_get_locale(), "de-DE");
        blog(LOG_WARNING, "a warning from libobs %d", 7);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    SetEngineLocale("");
    EXPECT_EQ(GetEngineLocale(), "en-US");
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("[libobs] warning: a warning from libobs 7"), std::string::npos) << err;
    EXPECT_EQ(err.find("[libobs] info: "), std::string::npos) << err;
}

// Settings of a video source are merged on libobs's graphics thread, where its
// deferred update reads them: a caller on another thread finds them merged on
// return, and a caller already on the graphics thread does not wait for itself.
TEST_F(CoreTest, SourceSettingsMergeOnTheGraphicsThread) {
    CCaptureEngine engine;
    ASSERT_EQ(StartSmall(engine)->GetLastError(), "");
    obs_source_t* source = obs_source_create(ombrilo::keys::kColorSourceId, "merge-probe", nullptr, nullptr);
    ASSERT_NE(source, nullptr);
    MergeWidth(source, 77);
    EXPECT_EQ(SettingOf(source, "width"), 77);

    struct Job {
        std::function<void()> run;
    } job{[&] { MergeWidth(source, 91); }};
    HangWatch watch(std::chrono::seconds(120));
    obs_queue_task(
        OBS_TASK_GRAPHICS, [](void* p) { static_cast<Job*>(p)->run(); }, &job, true);
    EXPECT_EQ(SettingOf(source, "width"), 91);
    obs_source_release(source);
    engine.Shutdown();
}

// Video resets stop and restart the graphics thread while other threads keep
// merging settings; then the engine shuts down. Nothing may hang, and every
// thread's last merge is kept.
TEST_F(CoreTest, VideoResetsAndShutdownWhileThreadsMergeSettings) {
    HangWatch watch(std::chrono::seconds(300));
    CCaptureEngine engine;
    CObsCore* core = StartSmall(engine);
    ASSERT_EQ(core->GetLastError(), "");
    constexpr int kThreads = 3;
    std::vector<obs_source_t*> sources;
    for (int i = 0; i < kThreads; ++i) {
        const std::string name = "merge-load-" + std::to_string(i);
        sources.push_back(obs_source_create(ombrilo::keys::kColorSourceId, name.c_str(), nullptr, nullptr));
        ASSERT_NE(sources.back(), nullptr);
    }
    std::atomic<bool> stop{false};
    std::atomic<int> merges{0};
    std::vector<long long> last(kThreads, 0);
    std::vector<std::thread> workers;
    for (int i = 0; i < kThreads; ++i) {
        workers.emplace_back([&, i] {
            for (long long width = 1; !stop; ++width) {
                MergeWidth(sources[i], width);
                last[i] = width;
                ++merges;
            }
        });
    }
    for (int round = 0; round < 4; ++round) {
        core->GetVideoConfig()->baseWidth = round % 2 ? 320 : 256;
        EXPECT_TRUE(core->ResetVideo());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop = true;
    for (auto& t : workers) t.join();
    EXPECT_GT(merges.load(), 0);
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(SettingOf(sources[i], "width"), last[i]) << "thread " << i;
        obs_source_release(sources[i]);
    }
    engine.Shutdown();
    EXPECT_FALSE(obs_initialized());
}

// Inside a batch the merges of the thread that opened it are held back and
// handed over together at its end; a read through the engine, a video reset
// and another thread's merge do not wait for the end, and nothing is lost.
TEST_F(CoreTest, BatchedMergesAreAllKeptThroughAVideoReset) {
    HangWatch watch(std::chrono::seconds(300));
    CCaptureEngine engine;
    CObsCore* core = StartSmall(engine);
    ASSERT_EQ(core->GetLastError(), "");
    obs_source_t* a = obs_source_create(ombrilo::keys::kColorSourceId, "batch-a", nullptr, nullptr);
    obs_source_t* b = obs_source_create(ombrilo::keys::kColorSourceId, "batch-b", nullptr, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    MergeInt(a, "width", 10);
    MergeInt(b, "width", 10);
    QvObsSrc holder(ombrilo::keys::kColorSourceId);
    {
        CSourceUpdateBatch batch;
        {
            CSourceUpdateBatch nested;
            for (long long w = 11; w <= 20; ++w) MergeInt(a, "width", w);
        }
        EXPECT_EQ(SettingOf(a, "width"), 10) << "the inner end must not hand over";

        // A holder's single-key read answers from the held-back merge without
        // handing it over.
        holder.SetInt(33, "width");
        EXPECT_EQ(holder.GetInt("width"), 33);
        EXPECT_NE(SettingOf(holder.Get(), "width"), 33);
        MergeInt(b, "width", 30);
        // The caller's object reused after the call changes nothing held back.
        obs_data_t* reused = obs_data_create();
        obs_data_set_int(reused, "height", 31);
        UpdateObsSource(b, reused);
        obs_data_set_int(reused, "height", 32);
        obs_data_release(reused);

        // A read through the engine sees what was asked for.
        obs_data_t* seen = GetObsSourceSettings(a);
        EXPECT_EQ(obs_data_get_int(seen, "width"), 20);
        obs_data_release(seen);
        EXPECT_EQ(SettingOf(b, "width"), 30) << "earlier merges go along, in order";
        EXPECT_EQ(SettingOf(b, "height"), 31) << "the value at the call counts";

        MergeInt(a, "height", 40);
        core->GetVideoConfig()->baseWidth = 256;
        EXPECT_TRUE(core->ResetVideo());
        EXPECT_EQ(SettingOf(a, "height"), 40) << "a reset hands held-back merges over first";
        MergeInt(a, "width", 50);
        MergeInt(b, "height", 60);

        // Another thread's merge does not join this thread's batch.
        std::thread other([&] {
            CSourceUpdateBatch notMine;
            MergeInt(b, "width", 70);
            EXPECT_EQ(SettingOf(b, "width"), 70);
        });
        other.join();
        EXPECT_EQ(SettingOf(a, "width"), 20);
    }
    EXPECT_EQ(SettingOf(a, "width"), 50);
    EXPECT_EQ(SettingOf(a, "height"), 40);
    EXPECT_EQ(SettingOf(b, "width"), 70);
    EXPECT_EQ(SettingOf(b, "height"), 60);
    EXPECT_EQ(SettingOf(holder.Get(), "width"), 33);
    obs_source_release(a);
    obs_source_release(b);
    engine.Shutdown();
}
