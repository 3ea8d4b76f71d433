#include <obs-module.h>

OBS_DECLARE_MODULE()

// Every source this module registers, in one list.
namespace ombrilo::capture_x11 {
void RegisterMonitorCaptures();  // "monitor_capture" and "monitor_compatable_capture"
void RegisterWindowCapture();
void RegisterClickSound();
}  // namespace ombrilo::capture_x11

extern "C" bool obs_module_load(void) {
    ombrilo::capture_x11::RegisterMonitorCaptures();
    ombrilo::capture_x11::RegisterWindowCapture();
    ombrilo::capture_x11::RegisterClickSound();
    return true;
}

extern "C" const char* obs_module_name(void) { return "capture-x11"; }

extern "C" const char* obs_module_description(void) {
    return "Monitor capture over X11 (XShm / XGetImage), cursor and click highlight";
}
