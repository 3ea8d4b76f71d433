#pragma once
// The monitor list. This is the one monitor order of the whole program: the
// capture module numbers its "monitor" list by it and the program's display
// lists read the same list, so a monitor number means the same everywhere.
#include "platform/x11/X11Types.h"

#include <string>
#include <vector>

namespace ombrilo::x11 {

struct MonitorInfo {
    std::string name;  // output or monitor name, e.g. "HDMI-1"
    int x = 0, y = 0;  // top-left in root-window coordinates
    int width = 0, height = 0;
    bool primary = false;
};

// Monitors from XRandR, ordered left to right, then top to bottom, then by
// name, so the order only changes when the layout does. Exactly one is
// primary: the server's choice, else the monitor at the root origin. Without
// RandR monitors the whole screen is one primary monitor named "screen".
std::vector<MonitorInfo> ListMonitors(XDisplay* dpy);

// Index of the primary monitor in the list, 0 when none is flagged.
int PrimaryMonitorIndex(const std::vector<MonitorInfo>& monitors);

}  // namespace ombrilo::x11
