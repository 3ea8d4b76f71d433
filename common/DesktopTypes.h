#pragma once
// Small desktop records shared by the window, monitor and grab helpers.
#include <cstdint>

// A top-level X window (an XID); 0 is none.
using XWnd = unsigned long;

struct SysRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool operator==(const SysRect&) const = default;
};

struct SysSize {
    int32_t cx = 0, cy = 0;
    bool operator==(const SysSize&) const = default;
};

// The calling thread's own X connection (opened on first use, closed when
// the thread ends); null without a display.
struct _XDisplay;
_XDisplay* ThreadXDisplay();
