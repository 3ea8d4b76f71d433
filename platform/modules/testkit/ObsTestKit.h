#pragma once
// Test-only helpers: a real libobs session on the current X display with only
// the capture modules a test names, a frame read-back and small test sources.
// libobs is process-global: one session at a time (sessions may follow each
// other in one process). X11 graphics go through EGL (GLX as a fallback).
// A test that loads a module must build it first, e.g.
//   ombrilo_test(NAME x SESSION SOURCES ... DEPS obs_testkit)
//   add_dependencies(x capture-ffmpeg)

#include <cstdint>
#include <string>
#include <vector>

struct obs_source;
typedef struct obs_source obs_source_t;

namespace ombrilo::testkit {

struct ObsTestConfig {
    uint32_t width = 320;
    uint32_t height = 180;
    uint32_t fps = 30;
    // Output size; 0 = same as the canvas.
    uint32_t outputWidth = 0;
    uint32_t outputHeight = 0;
    uint32_t sampleRate = 48000;
    uint32_t channels = 2;  // 1 or 2
    // Module names to load from moduleDir, e.g. "capture-ffmpeg" for
    // <moduleDir>/capture-ffmpeg.so with data in <moduleDir>/capture-ffmpeg/.
    std::vector<std::string> modules;
    // Empty = the build's bin/CaptureModule.
    std::string moduleDir;
    // Register the test sources of TestSources.h before the modules load.
    bool registerTestSources = true;
};

class ObsTestSession {
public:
    explicit ObsTestSession(const ObsTestConfig& config = {});
    ~ObsTestSession();
    ObsTestSession(const ObsTestSession&) = delete;
    ObsTestSession& operator=(const ObsTestSession&) = delete;

    // False when libobs, its graphics or audio, or a named module failed.
    bool Ok() const { return m_ok; }
    const std::string& Error() const { return m_error; }
    // "EGL" or "GLX": the X11 graphics platform that worked.
    const std::string& GraphicsPlatform() const { return m_platform; }
    const ObsTestConfig& Config() const { return m_config; }

    // Shows a source on output channel 0 (the main mix); nullptr clears it.
    void SetMainSource(obs_source_t* source);
    // Blocks until libobs has rendered `frames` more frames (false on timeout).
    bool WaitFrames(int frames, int timeoutMs = 5000);

    // Renders a source (or, with nullptr, the last main output texture) into an
    // RGBA image of width x height. Rows are tightly packed, 4 bytes a pixel.
    // Size 0 = the source's own size / the canvas size.
    bool ReadFrame(obs_source_t* source, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height);

    static std::string DefaultModuleDir();

private:
    bool Start();
    bool LoadModules();

    ObsTestConfig m_config;
    bool m_ok = false;
    bool m_started = false;
    void* m_xErrorHandler = nullptr;  // found at start; the graphics module replaces it
    std::string m_error;
    std::string m_platform;
    void* m_display = nullptr;
};

// The warnings and errors libobs and its modules logged since the process
// began (or since the last clear), one line each, newest last.
std::vector<std::string> LoggedWarnings();
void ClearLoggedWarnings();

// Renders a source (or, when null, the main canvas) at w x h into RGBA bytes.
bool RenderToRgba(obs_source_t* source, uint32_t w, uint32_t h, std::vector<uint8_t>& rgba);

// Pixel at (x, y) of a ReadFrame image as 0xAABBGGRR.
uint32_t PixelAt(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t x, uint32_t y);
// True when every channel of two 0xAABBGGRR values differs by at most tol.
bool ColorNear(uint32_t a, uint32_t b, int tol);

}  // namespace ombrilo::testkit
