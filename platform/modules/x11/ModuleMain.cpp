#include "platform/modules/x11/SourceRegistry.h"

#include <obs-module.h>

#include <vector>

OBS_DECLARE_MODULE()

namespace ombrilo::capture_x11 {

namespace {
std::vector<RegisterFn>& Registry() {
    static std::vector<RegisterFn> fns;
    return fns;
}
}  // namespace

SourceRegistrar::SourceRegistrar(RegisterFn fn) { Registry().push_back(fn); }

void RegisterAllSources() {
    for (RegisterFn fn : Registry()) fn();
}

}  // namespace ombrilo::capture_x11

extern "C" bool obs_module_load(void) {
    ombrilo::capture_x11::RegisterAllSources();
    return true;
}

extern "C" const char* obs_module_name(void) { return "capture-x11"; }

extern "C" const char* obs_module_description(void) {
    return "Monitor capture over X11 (XShm / XGetImage), cursor and click highlight";
}
