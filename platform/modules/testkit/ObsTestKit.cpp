#include "platform/modules/testkit/ObsTestKit.h"

#include "platform/modules/testkit/TestSources.h"
#include "platform/x11/X11Display.h"

#include <obs-nix-platform.h>
#include <obs.h>
#include <util/base.h>
// After libobs: Xlib's macros (None, Bool) must not reach its headers.
#include <X11/Xlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace ombrilo::testkit {
namespace {

struct WarningLog {
    std::mutex m;
    std::vector<std::string> lines;
};
WarningLog g_warnings;

void LogHandler(int level, const char* format, va_list args, void*) {
    static const bool verbose = std::getenv("OMBRILO_OBS_VERBOSE") != nullptr;
    if (level > LOG_WARNING && !(verbose && level <= LOG_INFO)) return;
    char line[4096];
    vsnprintf(line, sizeof(line), format, args);
    std::fprintf(stderr, "[libobs] %s\n", line);
    if (level <= LOG_WARNING) {
        std::lock_guard<std::mutex> lock(g_warnings.m);
        g_warnings.lines.emplace_back(line);
    }
}

struct FrameCounter {
    std::mutex m;
    std::condition_variable cv;
    uint64_t frames = 0;
};
FrameCounter g_frames;

void OnMainRender(void*, uint32_t, uint32_t) {
    {
        std::lock_guard<std::mutex> lock(g_frames.m);
        ++g_frames.frames;
    }
    g_frames.cv.notify_all();
}

}  // namespace

std::vector<std::string> LoggedWarnings() {
    std::lock_guard<std::mutex> lock(g_warnings.m);
    return g_warnings.lines;
}

void ClearLoggedWarnings() {
    std::lock_guard<std::mutex> lock(g_warnings.m);
    g_warnings.lines.clear();
}

std::string ObsTestSession::DefaultModuleDir() {
#ifdef OMBRILO_MODULE_DIR_DEFAULT
    return OMBRILO_MODULE_DIR_DEFAULT;
#else
    return {};
#endif
}

ObsTestSession::ObsTestSession(const ObsTestConfig& config) : m_config(config) {
    if (m_config.moduleDir.empty()) m_config.moduleDir = DefaultModuleDir();
    if (!m_config.outputWidth) m_config.outputWidth = m_config.width;
    if (!m_config.outputHeight) m_config.outputHeight = m_config.height;
    m_ok = Start();
}

bool ObsTestSession::Start() {
    base_set_log_handler(LogHandler, nullptr);
    const char* dpy = std::getenv("DISPLAY");
    if (!dpy || !*dpy) {
        m_error = "no DISPLAY";
        return false;
    }
    m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        m_error = std::string("cannot open display ") + dpy;
        return false;
    }

    const char* home = std::getenv("XDG_CONFIG_HOME");
    fs::path cfg = fs::path(home && *home ? home : "/tmp") / "ombrilo-testkit-obs";
    std::error_code ec;
    fs::create_directories(cfg, ec);

    obs_video_info ovi = {};
    ovi.graphics_module = "libobs-opengl";
    ovi.fps_num = m_config.fps;
    ovi.fps_den = 1;
    ovi.base_width = m_config.width;
    ovi.base_height = m_config.height;
    ovi.output_width = m_config.outputWidth;
    ovi.output_height = m_config.outputHeight;
    ovi.output_format = VIDEO_FORMAT_NV12;
    ovi.adapter = 0;
    ovi.gpu_conversion = true;
    ovi.colorspace = VIDEO_CS_709;
    ovi.range = VIDEO_RANGE_PARTIAL;
    ovi.scale_type = OBS_SCALE_BICUBIC;

    // EGL is libobs's X11 platform; GLX only as a fallback for old servers.
    struct Attempt {
        obs_nix_platform_type type;
        const char* name;
    };
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const Attempt attempts[] = {{OBS_NIX_PLATFORM_X11_EGL, "EGL"}, {OBS_NIX_PLATFORM_X11_GLX, "GLX"}};
#pragma GCC diagnostic pop
    int rc = OBS_VIDEO_FAIL;
    m_xErrorHandler = ombrilo::x11::CurrentErrorHandler();
    for (const Attempt& a : attempts) {
        obs_set_nix_platform(a.type);
        obs_set_nix_platform_display(m_display);
        if (!obs_startup("en-US", cfg.c_str(), nullptr)) {
            m_error = "obs_startup failed";
            return false;
        }
        m_started = true;
        rc = obs_reset_video(&ovi);
        if (rc == OBS_VIDEO_SUCCESS) {
            m_platform = a.name;
            break;
        }
        obs_shutdown();
        ombrilo::x11::RestoreErrorHandler(m_xErrorHandler);
        m_started = false;
    }
    if (rc != OBS_VIDEO_SUCCESS) {
        m_error = "obs_reset_video failed with " + std::to_string(rc);
        return false;
    }

    obs_audio_info oai = {};
    oai.samples_per_sec = m_config.sampleRate;
    oai.speakers = m_config.channels == 1 ? SPEAKERS_MONO : SPEAKERS_STEREO;
    if (!obs_reset_audio(&oai)) {
        m_error = "obs_reset_audio failed";
        return false;
    }

    if (m_config.registerTestSources) RegisterTestSources();
    if (!LoadModules()) return false;
    obs_post_load_modules();
    obs_add_main_render_callback(OnMainRender, nullptr);
    return true;
}

bool ObsTestSession::LoadModules() {
    for (const std::string& name : m_config.modules) {
        const std::string bin = m_config.moduleDir + "/" + name + ".so";
        const std::string data = m_config.moduleDir + "/" + name;
        obs_module_t* module = nullptr;
        const int rc = obs_open_module(&module, bin.c_str(), data.c_str());
        if (rc != MODULE_SUCCESS) {
            m_error = "cannot open module " + bin + " (code " + std::to_string(rc) + ")";
            return false;
        }
        if (!obs_init_module(module)) {
            m_error = "module " + name + " failed to load";
            return false;
        }
    }
    return true;
}

ObsTestSession::~ObsTestSession() {
    if (m_started) {
        obs_remove_main_render_callback(OnMainRender, nullptr);
        obs_set_output_source(0, nullptr);
        obs_shutdown();
        ombrilo::x11::RestoreErrorHandler(m_xErrorHandler);
    }
    if (m_display) XCloseDisplay(static_cast<Display*>(m_display));
    base_set_log_handler(nullptr, nullptr);
}

void ObsTestSession::SetMainSource(obs_source_t* source) { obs_set_output_source(0, source); }

bool ObsTestSession::WaitFrames(int frames, int timeoutMs) {
    std::unique_lock<std::mutex> lock(g_frames.m);
    const uint64_t target = g_frames.frames + static_cast<uint64_t>(frames);
    return g_frames.cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return g_frames.frames >= target; });
}

bool RenderToRgba(obs_source_t* source, uint32_t w, uint32_t h, std::vector<uint8_t>& rgba) {
    bool done = false;
    obs_enter_graphics();
    gs_texrender_t* tr = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
    gs_stagesurf_t* stage = gs_stagesurface_create(w, h, GS_RGBA);
    if (tr && stage && gs_texrender_begin(tr, w, h)) {
        vec4 clear;
        vec4_zero(&clear);
        gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
        gs_ortho(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h), -100.0f, 100.0f);
        gs_blend_state_push();
        gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
        if (source) {
            obs_source_video_render(source);
        } else {
            obs_render_main_texture();
        }
        gs_blend_state_pop();
        gs_texrender_end(tr);
        gs_stage_texture(stage, gs_texrender_get_texture(tr));
        uint8_t* data = nullptr;
        uint32_t linesize = 0;
        if (gs_stagesurface_map(stage, &data, &linesize)) {
            rgba.resize(static_cast<size_t>(w) * h * 4);
            for (uint32_t y = 0; y < h; ++y)
                std::memcpy(rgba.data() + static_cast<size_t>(y) * w * 4, data + static_cast<size_t>(y) * linesize,
                            static_cast<size_t>(w) * 4);
            gs_stagesurface_unmap(stage);
            done = true;
        }
    }
    if (stage) gs_stagesurface_destroy(stage);
    if (tr) gs_texrender_destroy(tr);
    obs_leave_graphics();
    return done;
}

bool ObsTestSession::ReadFrame(obs_source_t* source, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height) {
    if (!m_ok) return false;
    uint32_t w = width, h = height;
    if (!w || !h) {
        w = source ? obs_source_get_width(source) : m_config.width;
        h = source ? obs_source_get_height(source) : m_config.height;
    }
    if (!w || !h) return false;

    const bool done = RenderToRgba(source, w, h, rgba);
    if (done) {
        width = w;
        height = h;
    }
    return done;
}

uint32_t PixelAt(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t x, uint32_t y) {
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    if (i + 3 >= rgba.size()) return 0;
    return static_cast<uint32_t>(rgba[i]) | (static_cast<uint32_t>(rgba[i + 1]) << 8) |
           (static_cast<uint32_t>(rgba[i + 2]) << 16) | (static_cast<uint32_t>(rgba[i + 3]) << 24);
}

bool ColorNear(uint32_t a, uint32_t b, int tol) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tol) return false;
    }
    return true;
}

}  // namespace ombrilo::testkit
