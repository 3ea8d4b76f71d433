#pragma once
// Helpers of the monitor capture that tests and the window capture share.
#include "platform/x11/Monitors.h"

#include <string>

namespace ombrilo::capture_x11 {

// "Monitor 2 (HDMI-1): 1920x1080 @ 1920,0". The engine reads the size from
// the text between the first colon and the at-sign, so the label before the
// colon never holds a colon itself.
std::string MonitorListName(int index, const x11::MonitorInfo& monitor);

}  // namespace ombrilo::capture_x11
