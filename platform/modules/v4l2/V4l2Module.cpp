#include <obs-module.h>

namespace camcap {
void RegisterCameraSource();
}

OBS_DECLARE_MODULE()

MODULE_EXPORT const char* obs_module_description(void) { return "Cameras over V4L2"; }

bool obs_module_load(void) {
    camcap::RegisterCameraSource();
    return true;
}
