#pragma once
// Pointer position and the current cursor image (XFixes).
#include "platform/x11/X11Types.h"

#include <cstdint>
#include <vector>

namespace ombrilo::x11 {

// Root coordinates of the pointer; false when it is on another screen.
bool GetPointerPosition(XDisplay* dpy, int& x, int& y);

struct CursorImage {
    int x = 0, y = 0;        // pointer position, root coordinates
    int xhot = 0, yhot = 0;  // hot spot inside the image
    int width = 0, height = 0;
    unsigned long serial = 0;      // changes when the cursor's shape changes
    std::vector<uint32_t> pixels;  // premultiplied ARGB, row by row
};

// False when XFixes is missing or the server gives no image.
bool GetCursorImage(XDisplay* dpy, CursorImage& out);

// Blends a cursor over a BGRA frame whose top-left is at root (frameX,
// frameY), scaling positions and the image by (scaleX, scaleY) when the
// frame is a scaled copy of the screen.
void DrawCursor(const CursorImage& cursor, uint8_t* frame, int width, int height, int stride, int frameX, int frameY,
                double scaleX = 1.0, double scaleY = 1.0);

}  // namespace ombrilo::x11
