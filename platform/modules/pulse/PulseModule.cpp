#include <obs-module.h>

OBS_DECLARE_MODULE()

// Every source this module registers, in one list.
namespace ombrilo::capture_pulse {
void RegisterInputCapture();   // "wasapi_input_capture": a microphone
void RegisterOutputCapture();  // "wasapi_output_capture": the system sound
}  // namespace ombrilo::capture_pulse

extern "C" bool obs_module_load(void) {
    ombrilo::capture_pulse::RegisterInputCapture();
    ombrilo::capture_pulse::RegisterOutputCapture();
    return true;
}

extern "C" const char* obs_module_name(void) { return "capture-pulse"; }

extern "C" const char* obs_module_description(void) { return "Microphone and system sound over PulseAudio"; }
