// ombrilo-graphics-check: tells the recorder at start-up whether libobs can
// render here, by doing what the engine will do (EGL on the X display, then a
// libobs video reset with the OpenGL module) in a process of its own, so a
// driver that crashes or hangs takes only this process with it.
// Exit codes: see GraphicsCheck.h.
#include <EGL/egl.h>
#include <obs-nix-platform.h>
#include <obs.h>

#include <string>

#include "common/Log.h"
#include "engine/CaptureEngine.h"
#include "engine/EngineHelpers.h"
#include "modes/GraphicsCheck.h"
// After libobs: Xlib's macros must not reach its headers.
#include <X11/Xlib.h>

namespace {

int CheckEgl(Display* dpy) {
    EGLDisplay egl = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(dpy));
    if (egl == EGL_NO_DISPLAY) return kGfxCheckNoEgl;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(egl, &major, &minor)) return kGfxCheckNoEgl;
    EGLint count = 0;
    EGLint attrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    bool ok = eglChooseConfig(egl, attrs, nullptr, 0, &count) && count > 0;
    eglTerminate(egl);
    return ok ? kGfxCheckOk : kGfxCheckNoEgl;
}

}  // namespace

int main(int argc, char** argv) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        ombrilo::LogLine(ombrilo::LogLevel::Error, "graphics", "no X display");
        return kGfxCheckNoDisplay;
    }
    int rc = CheckEgl(dpy);
    if (rc != kGfxCheckOk) {
        ombrilo::LogLine(ombrilo::LogLevel::Error, "graphics", "EGL cannot be initialised on this display");
        XCloseDisplay(dpy);
        return rc;
    }
    // The engine's configuration folder is the recorder's; no module is
    // loaded, the graphics module comes with libobs.
    if (argc > 1) SetEngineProgramDir(argv[1]);
    obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
    obs_set_nix_platform_display(dpy);
    std::string error;
    bool video = false;
    if (ObsStartupOnly(&error)) {
        CObsCore core;
        core.GetVideoConfig()->baseWidth = 64;
        core.GetVideoConfig()->baseHeight = 64;
        video = core.ResetVideo();
        if (!video) error = core.GetLastError();
    }
    if (!video) ombrilo::LogLine(ombrilo::LogLevel::Error, "graphics", "libobs video: " + error);
    // libobs's graphics must be gone before the display they used.
    XCloseDisplay(dpy);
    return video ? kGfxCheckOk : kGfxCheckNoVideo;
}
