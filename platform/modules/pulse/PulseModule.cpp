#include "PulseCapture.h"

#include <obs-module.h>

OBS_DECLARE_MODULE()

MODULE_EXPORT const char* obs_module_description(void) { return "Microphone and system sound over PulseAudio"; }

bool obs_module_load(void) {
    pulsecap::RegisterSources();
    return true;
}
