#pragma once
// FFmpeg's own message for one of its error codes. Header-only: the capture
// module and the media library both link FFmpeg but share no library.
#include <string>

extern "C" {
#include <libavutil/error.h>
}

namespace ombrilo {

inline std::string AvErrorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof(buf));
    return buf;
}

}  // namespace ombrilo
