#include "platform/x11/Pointer.h"

#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cmath>

namespace ombrilo::x11 {

bool GetPointerPosition(Display* dpy, int& x, int& y) {
    if (!dpy) return false;
    Window root, child;
    int wx, wy;
    unsigned int mask;
    return XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &x, &y, &wx, &wy, &mask);
}

bool GetCursorImage(Display* dpy, CursorImage& out) {
    int ev = 0, err = 0;
    if (!dpy || !XFixesQueryExtension(dpy, &ev, &err)) return false;
    XFixesCursorImage* img = XFixesGetCursorImage(dpy);
    if (!img) return false;
    out.x = img->x;
    out.y = img->y;
    out.xhot = img->xhot;
    out.yhot = img->yhot;
    out.width = img->width;
    out.height = img->height;
    out.serial = img->cursor_serial;
    out.pixels.resize(static_cast<size_t>(img->width) * img->height);
    // XFixes gives one long per pixel.
    for (size_t i = 0; i < out.pixels.size(); ++i) out.pixels[i] = static_cast<uint32_t>(img->pixels[i]);
    XFree(img);
    return true;
}

void DrawCursor(const CursorImage& cursor, uint8_t* frame, int width, int height, int stride, int frameX, int frameY,
                double scaleX, double scaleY) {
    if (cursor.width <= 0 || cursor.height <= 0 || scaleX <= 0 || scaleY <= 0) return;
    const double left = (cursor.x - cursor.xhot - frameX) * scaleX;
    const double top = (cursor.y - cursor.yhot - frameY) * scaleY;
    const int dw = std::max(1, static_cast<int>(std::lround(cursor.width * scaleX)));
    const int dh = std::max(1, static_cast<int>(std::lround(cursor.height * scaleY)));
    const int x0 = static_cast<int>(std::floor(left)), y0 = static_cast<int>(std::floor(top));
    for (int dy = 0; dy < dh; ++dy) {
        int fy = y0 + dy;
        if (fy < 0 || fy >= height) continue;
        int sy = std::min(cursor.height - 1, static_cast<int>(dy / scaleY));
        uint8_t* row = frame + static_cast<ptrdiff_t>(fy) * stride;
        for (int dx = 0; dx < dw; ++dx) {
            int fx = x0 + dx;
            if (fx < 0 || fx >= width) continue;
            int sx = std::min(cursor.width - 1, static_cast<int>(dx / scaleX));
            uint32_t p = cursor.pixels[static_cast<size_t>(sy) * cursor.width + sx];
            uint32_t a = p >> 24;
            if (!a) continue;
            uint8_t* d = row + fx * 4;
            // Premultiplied source over opaque destination.
            auto over = [a](uint32_t s, uint8_t dst) {
                return static_cast<uint8_t>(std::min<uint32_t>(255, s + dst * (255 - a) / 255));
            };
            d[0] = over(p & 0xff, d[0]);
            d[1] = over((p >> 8) & 0xff, d[1]);
            d[2] = over((p >> 16) & 0xff, d[2]);
        }
    }
}

}  // namespace ombrilo::x11
