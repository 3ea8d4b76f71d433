#include <obs-module.h>

OBS_DECLARE_MODULE()

namespace ombrilo::capture_basic {
void RegisterColorSource();
void RegisterImageSource();
void RegisterTextSource();
}  // namespace ombrilo::capture_basic

extern "C" bool obs_module_load(void) {
    ombrilo::capture_basic::RegisterColorSource();
    ombrilo::capture_basic::RegisterImageSource();
    ombrilo::capture_basic::RegisterTextSource();
    return true;
}

extern "C" const char* obs_module_name(void) { return "capture-basic"; }

extern "C" const char* obs_module_description(void) { return "Colour, image and text sources"; }
