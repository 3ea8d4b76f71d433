#include <obs-module.h>

OBS_DECLARE_MODULE()

// Every source this module registers, in one list.
namespace ombrilo::capture_v4l2 {
void RegisterCameraSource();  // "dshow_input"
}  // namespace ombrilo::capture_v4l2

extern "C" bool obs_module_load(void) {
    ombrilo::capture_v4l2::RegisterCameraSource();
    return true;
}

extern "C" const char* obs_module_name(void) { return "capture-v4l2"; }

extern "C" const char* obs_module_description(void) { return "Cameras over V4L2"; }
