#include "engine/CaptureEngine.h"

#include "engine/CanvasChannels.h"

#include <X11/Xlib.h>
#include <obs-nix-platform.h>
#include <obs.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "common/Log.h"
#include "engine/EngineHelpers.h"
#include "engine/GraphicsRenderer.h"
#include "engine/IRecOutput.h"
#include "engine/IRecSrc.h"
#include "engine/ObsRecTask.h"
#include "engine/QvObsHolders.h"
#include "engine/RecFactory.h"
#include "engine/VideoPace.h"
#include "platform/modules/ModuleKeys.h"
#include "platform/x11/X11Display.h"

namespace fs = std::filesystem;

namespace {

std::string Canonical(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal().string() : c.string();
}

// Opens every *.so of the module folder, each with its data folder beside it.
void OpenFolderModules(const std::string& moduleDir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(moduleDir, ec)) {
        if (entry.is_regular_file(ec) && entry.path().extension() == ".so") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        const std::string data = (fs::path(moduleDir) / file.stem()).string();
        obs_module_t* module = nullptr;
        int rc = obs_open_module(&module, file.c_str(), data.c_str());
        if (rc != MODULE_SUCCESS) {
            ombrilo::LogFormat(ombrilo::LogLevel::Error, "engine", "capture module %s did not open (%d)", file.c_str(),
                               rc);
            continue;
        }
        if (!obs_init_module(module))
            ombrilo::LogFormat(ombrilo::LogLevel::Error, "engine", "capture module %s did not initialise",
                               file.c_str());
    }
}

// The first module found outside the module folder, or empty.
std::string FindForeignModule(const std::string& moduleDir) {
    struct Walk {
        std::string dir;
        std::string foreign;
    } walk{Canonical(moduleDir), {}};
    obs_enum_modules(
        [](void* param, obs_module_t* module) {
            auto* w = static_cast<Walk*>(param);
            const char* bin = obs_get_module_binary_path(module);
            std::string folder = bin ? Canonical(fs::path(bin).parent_path()) : std::string();
            if (folder != w->dir && w->foreign.empty()) w->foreign = bin ? bin : "(unknown)";
        },
        &walk);
    return walk.foreign;
}

// libobs and the capture modules log through blog() (to stdout unless told
// otherwise): their lines join the program's log under the area "libobs".
// Info lines go to the log file only, so that stderr shows warnings and
// errors; debug lines are left out, as libobs's own release builds do.
void LogObsLine(int level, const char* format, va_list args, void*) {
    if (level > LOG_INFO) return;
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) return;
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(n));
    const ombrilo::LogLevel to = level <= LOG_ERROR     ? ombrilo::LogLevel::Error
                                 : level <= LOG_WARNING ? ombrilo::LogLevel::Warning
                                                        : ombrilo::LogLevel::Info;
    if (to == ombrilo::LogLevel::Info)
        ombrilo::LogFileLine(to, "libobs", text);
    else
        ombrilo::LogLine(to, "libobs", text);
}

}  // namespace

// ------------------------------------------------------------------ core

CObsCore::~CObsCore() { Shutdown(); }

bool ObsStartupOnly(std::string* error) {
    base_set_log_handler(LogObsLine, nullptr);
    std::error_code ec;
    const std::string configDir = GetEngineConfigDir();
    fs::create_directories(configDir, ec);
    if (!obs_startup(GetEngineLocale().c_str(), configDir.c_str(), nullptr)) {
        if (error) *error = "初始化模块失败";
        return false;
    }
    return true;
}

bool ObsLoadModulesOnly(std::string* error) {
    const std::string moduleDir = GetEngineModuleDir();
    const std::string dataDir = moduleDir + "/%module%";
    obs_add_module_path(moduleDir.c_str(), dataDir.c_str());
    OpenFolderModules(moduleDir);
    obs_post_load_modules();
    // Another module registering one of our ids first would shadow ours.
    std::string foreign = FindForeignModule(moduleDir);
    if (!foreign.empty()) {
        ombrilo::LogFormat(ombrilo::LogLevel::Error, "engine", "capture module outside %s: %s", moduleDir.c_str(),
                           foreign.c_str());
        if (error) *error = "加载了模块目录之外的捕获模块：" + foreign;
        return false;
    }
    return true;
}

// libobs 29 crashes in obs_shutdown when it is not running.
void ObsShutdownOnly() {
    ombrilo::engine::StopVideoPace();
    CGraphicsThreadChange change;
    ombrilo::engine::ClearRecordedSources();
    if (obs_initialized()) obs_shutdown();
}

bool CObsCore::Init(bool video, bool audio) {
    videoInited = video;
    audioInited = audio;

    // libobs renders through EGL on the X display; without one it cannot start.
    if (!display) display = XOpenDisplay(nullptr);
    if (!display) {
        lastError = "初始化模块失败";
        return false;
    }
    if (!xErrorHandlerSaved) {
        xErrorHandler = ombrilo::x11::CurrentErrorHandler();
        xErrorHandlerSaved = true;
    }
    obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
    obs_set_nix_platform_display(display);
    if (!ObsStartupOnly(&lastError)) return false;
    if (video && !RunVideoReset()) return false;
    if (audio && !RunAudioReset()) return false;
    return LoadModules();
}

bool CObsCore::LoadModules() { return ObsLoadModulesOnly(&lastError); }

bool CObsCore::RunVideoReset() {
    graphicsModule = CanUseD3D11() ? "libobs-d3d11" : "libobs-opengl";
    obs_video_info ovi{};
    ovi.graphics_module = graphicsModule.c_str();
    ovi.fps_num = static_cast<uint32_t>(config.fpsNum);
    ovi.fps_den = static_cast<uint32_t>(config.fpsDen);
    ovi.base_width = static_cast<uint32_t>(config.baseWidth);
    ovi.base_height = static_cast<uint32_t>(config.baseHeight);
    ovi.output_width = ovi.base_width;
    ovi.output_height = ovi.base_height;
    // Converted on the CPU, the canvas leaves libobs as drawn (BGRA) and each
    // output's scaler converts it with the output's matrix and range: libobs's
    // own CPU conversion to NV12 gets the colours wrong.
    ovi.output_format = cpuConversion ? VIDEO_FORMAT_BGRA : VIDEO_FORMAT_NV12;
    ovi.adapter = static_cast<uint32_t>(config.adapter);
    ovi.gpu_conversion = !cpuConversion;
    ovi.colorspace = VIDEO_CS_601;
    ovi.range = VIDEO_RANGE_PARTIAL;
    ovi.scale_type = OBS_SCALE_BICUBIC;
    int rc = ombrilo::engine::ResetVideoPaced([&] {
        CGraphicsThreadChange change;
        return obs_reset_video(&ovi);
    });
    if (rc == OBS_VIDEO_SUCCESS && !rendererKnown) {
        // Known only once graphics are up. Converting on the CPU did not
        // measure cheaper on a CPU rasteriser either (tools/bench-record), so
        // the GPU road stays unless OMBRILO_GPU_CONVERSION=0 asks otherwise.
        rendererKnown = true;
        rendererName = ombrilo::engine::CurrentRendererName();
        softwareRenderer = ombrilo::engine::IsSoftwareRenderer(rendererName);
        const char* force = std::getenv("OMBRILO_GPU_CONVERSION");
        cpuConversion = force && std::string(force) == "0";
        if (cpuConversion) {
            ovi.gpu_conversion = false;
            ovi.output_format = VIDEO_FORMAT_BGRA;
            rc = ombrilo::engine::ResetVideoPaced([&] {
                CGraphicsThreadChange change;
                return obs_reset_video(&ovi);
            });
        }
    }
    if (rc != OBS_VIDEO_SUCCESS) {
        lastError = "初始化图像渲染失败（错误代码：" + std::to_string(rc) + "）";
        return false;
    }
    return true;
}

bool CObsCore::RunAudioReset() {
    obs_audio_info oai{};
    oai.samples_per_sec = 44100;
    oai.speakers = SPEAKERS_STEREO;
    if (!obs_reset_audio(&oai)) {
        lastError = "初始化音频线程失败";
        return false;
    }
    return true;
}

bool CObsCore::ResetVideo() {
    videoInited = true;
    return RunVideoReset();
}

bool CObsCore::ResetAudio() {
    audioInited = true;
    return RunAudioReset();
}

bool CObsCore::Shutdown() {
    ObsShutdownOnly();
    if (xErrorHandlerSaved) {
        ombrilo::x11::RestoreErrorHandler(xErrorHandler);
        xErrorHandlerSaved = false;
    }
    // The display must outlive libobs's graphics, so it closes only now.
    if (display) {
        XCloseDisplay(static_cast<Display*>(display));
        display = nullptr;
    }
    return true;
}

// ---------------------------------------------------------------- facade

CCoreVideoConfig& CCaptureEngine::SavedConfig() {
    static CCoreVideoConfig saved;
    return saved;
}

CCaptureEngine* CCaptureEngine::Instance() {
    static CCaptureEngine engine;
    return &engine;
}

void CCaptureEngine::Init(int initMode, bool video, bool audio) {
    if (initMode != 0) {
        mode = initMode;
        return;
    }
    auto* obsCore = new CObsCore();
    core = obsCore;
    *obsCore->GetVideoConfig() = SavedConfig();
    obsCore->Init(video, audio);  // a failure shows in the core's last error
    srcFactory = new CObsRecSrcFatory();
    outFactory = new CObsRecOutFactory();
    mode = 0;
}

CCoreVideoConfig* CCaptureEngine::GetVideoConfig() {
    if (core) return static_cast<CObsCore*>(core)->GetVideoConfig();
    return &SavedConfig();
}

void CCaptureEngine::Shutdown() {
    if (shutDown) return;
    shutDown = true;
    // No rate change while the outputs and scenes go.
    ombrilo::engine::StopVideoPace();
    // Outputs first: a running one still reads the tasks' scenes.
    while (!liveOutputs.empty()) {
        IRecOutput* out = liveOutputs.back();
        releasedAtShutdown.push_back(out);
        liveOutputs.pop_back();
        if (outFactory) outFactory->FreeOutput(&out);
    }
    while (!liveTasks.empty()) {
        releasedAtShutdown.push_back(liveTasks.back());
        delete liveTasks.back();
        liveTasks.pop_back();
    }
    if (mode == 0) {
        auto* obsCore = static_cast<CObsCore*>(core);
        if (obsCore) SavedConfig() = *obsCore->GetVideoConfig();
        delete srcFactory;
        delete outFactory;
        delete obsCore;
    }
    core = nullptr;
    outFactory = nullptr;
    srcFactory = nullptr;
    ObsShutdownOnly();
}

// libobs may have failed to start while the engine still entered mode 0;
// nothing libobs-backed can be made then.
IRecTask* CCaptureEngine::CreateTask() {
    if (mode != 0 || !obs_initialized()) return nullptr;
    liveTasks.push_back(new CObsRecTask());
    return liveTasks.back();
}

void CCaptureEngine::FreeTask(IRecTask** task) {
    if (!task || !*task) return;
    auto it = std::find(liveTasks.begin(), liveTasks.end(), *task);
    if (it != liveTasks.end())
        liveTasks.erase(it);
    else if (ReleasedAtShutdown(*task))
        *task = nullptr;  // Shutdown freed it already
    delete *task;         // a task of ours, or a copy one of them made
    *task = nullptr;
}

bool CCaptureEngine::ReleasedAtShutdown(const void* object) const {
    return std::find(releasedAtShutdown.begin(), releasedAtShutdown.end(), object) != releasedAtShutdown.end();
}

IRecSrc* CCaptureEngine::CreateSource(int type) {
    return srcFactory && obs_initialized() ? srcFactory->CreateSource(type) : nullptr;
}

IRecOutput* CCaptureEngine::CreateOutput(int type) {
    IRecOutput* out = outFactory && obs_initialized() ? outFactory->CreateOutput(type) : nullptr;
    if (out) liveOutputs.push_back(out);
    return out;
}

std::map<std::string, std::string> CCaptureEngine::GetAudioDeviceList(bool output) {
    if (!obs_initialized()) return {};
    namespace keys = ombrilo::keys;
    return QvObsSrc::GetKindListString(output ? keys::kWasapiOutputCaptureId : keys::kWasapiInputCaptureId,
                                       keys::kDeviceId);
}

void CCaptureEngine::FreeSource(IRecSrc** source) {
    if (srcFactory) srcFactory->FreeSource(source);
}

void CCaptureEngine::FreeOutput(IRecOutput** output) {
    if (!output || !*output) return;
    auto it = std::find(liveOutputs.begin(), liveOutputs.end(), *output);
    if (it != liveOutputs.end()) liveOutputs.erase(it);
    if (ReleasedAtShutdown(*output)) *output = nullptr;  // Shutdown freed it already
    if (outFactory) outFactory->FreeOutput(output);
}
