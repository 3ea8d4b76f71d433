#pragma once
// Window identity of the window capture, shared with its tests.
#include "platform/x11/X11Types.h"

#include <string>
#include <vector>

namespace ombrilo::capture_x11 {

struct WindowIdentity {
    unsigned long host = 0;  // XID, 0 = none
    std::string title, cls, exe;
};

struct WindowFacts {
    x11::XWindow id = 0;
    std::string title, cls, exe;
};

// Picks the window to capture: the host when it still exists and its class
// and program agree, else the first window with the same class, program and
// title, then with the same class and program, then with the same title.
// Returns 0 when nothing matches.
x11::XWindow MatchWindow(const WindowIdentity& want, const std::vector<WindowFacts>& windows);

// List value of a window: "title:class:exe" with '#' and ':' inside the
// parts written as "#23" and "#3A".
std::string WindowListValue(const std::string& title, const std::string& cls, const std::string& exe);

}  // namespace ombrilo::capture_x11
