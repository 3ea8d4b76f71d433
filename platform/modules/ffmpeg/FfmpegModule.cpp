#include <obs-module.h>

OBS_DECLARE_MODULE()

// Every output this module registers, in one list.
namespace ombrilo::capture_ffmpeg {
void RegisterFfmpegOutput();  // "ffmpeg_output"
}  // namespace ombrilo::capture_ffmpeg

extern "C" bool obs_module_load(void) {
    ombrilo::capture_ffmpeg::RegisterFfmpegOutput();
    return true;
}

extern "C" const char* obs_module_name(void) { return "capture-ffmpeg"; }

extern "C" const char* obs_module_description(void) { return "Records to files through FFmpeg"; }
