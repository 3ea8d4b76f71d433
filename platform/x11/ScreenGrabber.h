#pragma once
// Copies a rectangle of the root window into a BGRA buffer, through MIT-SHM
// when the server offers it and plain XGetImage otherwise (remote displays).
#include "platform/x11/X11Types.h"

#include <cstdint>
#include <vector>

namespace ombrilo::x11 {

class ScreenGrabber {
public:
    enum class Method { Shm, GetImage };

    // dpy is used, not owned, and must stay open while the grabber lives.
    // Asking for Shm falls back to GetImage when MIT-SHM is missing or fails.
    explicit ScreenGrabber(XDisplay* dpy, Method wanted = Method::Shm);
    ~ScreenGrabber();
    ScreenGrabber(const ScreenGrabber&) = delete;
    ScreenGrabber& operator=(const ScreenGrabber&) = delete;

    Method method() const { return m_method; }

    // Grabs the root rectangle (x, y, width, height) into dst, rows of
    // dstStride bytes, B G R A with alpha 255. Parts of the rectangle outside
    // the root window are black. False when nothing could be read.
    bool Grab(int x, int y, int width, int height, uint8_t* dst, int dstStride);
    bool Grab(int x, int y, int width, int height, std::vector<uint8_t>& out);
    // Grabs like Grab but, where the server's pixels are already 32-bit BGRx,
    // hands out the shared-memory image itself instead of a copy. The rows
    // are B G R x (x undefined) and stay valid and writable until the next
    // call. Null when nothing could be read.
    uint8_t* GrabView(int x, int y, int width, int height, int& stride);

private:
    bool ensureShmImage(int width, int height);
    void freeShmImage();
    void convert(void* ximage, uint8_t* dst, int dstStride) const;

    XDisplay* m_dpy;
    Method m_method;
    struct Shm;
    Shm* m_shm = nullptr;
    std::vector<uint8_t> m_copy;  // GrabView's picture where it cannot lend the image
};

}  // namespace ombrilo::x11
