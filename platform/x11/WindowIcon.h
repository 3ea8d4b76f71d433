#pragma once
// A top-level window's icon from its _NET_WM_ICON property.
#include "platform/x11/X11Types.h"

#include <cstdint>
#include <vector>

namespace ombrilo::x11 {

struct WindowIconImage {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;  // not premultiplied, row by row
};

// Of the sizes the window offers, the smallest at least `wanted` wide (the
// largest when all are smaller). False when the window has none or the
// property is malformed.
bool GetWindowIcon(XDisplay* dpy, XWindow w, int wanted, WindowIconImage& out);

}  // namespace ombrilo::x11
