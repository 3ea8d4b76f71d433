#pragma once
// The first failure of one output file, as a libobs stop code and a text.
// The muxer and both encoders of a file report into the same one.

#include <string>

#include "platform/media/AvErrorText.h"

namespace ombrilo::capture_ffmpeg {

struct OutputError {
    int code = 0;  // libobs OBS_OUTPUT_* code; 0 = none
    std::string text;

    // Keeps the first failure only; always false, for `return error.Set(...)`.
    bool Set(int obsCode, const std::string& what, int averr = 0) {
        if (code == 0) {
            code = obsCode;
            text = averr ? what + ": " + AvErrorText(averr) : what;
        }
        return false;
    }
    void Clear() {
        code = 0;
        text.clear();
    }
};

}  // namespace ombrilo::capture_ffmpeg
