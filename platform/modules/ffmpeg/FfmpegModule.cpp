// The FFmpeg file output module.
#include <obs-module.h>

#include "platform/modules/ffmpeg/FfmpegOutput.h"

OBS_DECLARE_MODULE()

MODULE_EXPORT const char* obs_module_description(void) { return "Records to files through FFmpeg"; }

bool obs_module_load(void) {
    ombrilo::ffmpegout::RegisterFfmpegOutput();
    return true;
}
