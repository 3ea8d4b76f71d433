#include "platform/x11/ScreenGrabber.h"

#include "platform/x11/X11Display.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

namespace ombrilo::x11 {

struct ScreenGrabber::Shm {
    XShmSegmentInfo info{};
    XImage* image = nullptr;
    bool attached = false;
};

ScreenGrabber::ScreenGrabber(Display* dpy, Method wanted) : m_dpy(dpy), m_method(wanted) {
    if (m_method == Method::Shm && (!m_dpy || !XShmQueryExtension(m_dpy))) m_method = Method::GetImage;
}

ScreenGrabber::~ScreenGrabber() { freeShmImage(); }

void ScreenGrabber::freeShmImage() {
    if (!m_shm) return;
    if (m_shm->attached) {
        ErrorTrap trap(m_dpy);
        XShmDetach(m_dpy, &m_shm->info);
    }
    if (m_shm->image) {
        m_shm->image->data = nullptr;  // the segment is not Xlib's to free
        XDestroyImage(m_shm->image);
    }
    if (m_shm->info.shmaddr && m_shm->info.shmaddr != reinterpret_cast<char*>(-1)) shmdt(m_shm->info.shmaddr);
    delete m_shm;
    m_shm = nullptr;
}

bool ScreenGrabber::ensureShmImage(int width, int height) {
    if (m_shm && m_shm->image && m_shm->image->width == width && m_shm->image->height == height) return true;
    freeShmImage();
    int scr = DefaultScreen(m_dpy);
    m_shm = new Shm;
    m_shm->image = XShmCreateImage(m_dpy, DefaultVisual(m_dpy, scr), DefaultDepth(m_dpy, scr), ZPixmap, nullptr,
                                   &m_shm->info, width, height);
    if (!m_shm->image) return false;
    size_t size = static_cast<size_t>(m_shm->image->bytes_per_line) * height;
    m_shm->info.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (m_shm->info.shmid < 0) return false;
    m_shm->info.shmaddr = static_cast<char*>(shmat(m_shm->info.shmid, nullptr, 0));
    m_shm->image->data = m_shm->info.shmaddr;
    m_shm->info.readOnly = False;
    bool ok = m_shm->info.shmaddr != reinterpret_cast<char*>(-1);
    if (ok) {
        ErrorTrap trap(m_dpy);
        XShmAttach(m_dpy, &m_shm->info);
        ok = !trap.failed();
        m_shm->attached = ok;
    }
    // Marked for removal now, so the segment goes away with the last detach
    // even if we crash.
    shmctl(m_shm->info.shmid, IPC_RMID, nullptr);
    return ok;
}

void ScreenGrabber::convert(void* ximage, uint8_t* dst, int dstStride) const {
    XImage* img = static_cast<XImage*>(ximage);
    const int w = img->width, h = img->height;
    const bool fast = img->bits_per_pixel == 32 && img->byte_order == LSBFirst && img->red_mask == 0xff0000 &&
                      img->green_mask == 0xff00 && img->blue_mask == 0xff;
    if (fast) {
        for (int row = 0; row < h; ++row) {
            const uint32_t* s = reinterpret_cast<const uint32_t*>(img->data + row * img->bytes_per_line);
            uint32_t* d = reinterpret_cast<uint32_t*>(dst + static_cast<ptrdiff_t>(row) * dstStride);
            for (int col = 0; col < w; ++col) d[col] = s[col] | 0xff000000u;
        }
        return;
    }
    // Any other visual: slow but correct, channel by channel through the masks.
    auto channel = [](unsigned long pixel, unsigned long mask) -> uint8_t {
        if (!mask) return 0;
        int shift = __builtin_ctzl(mask);
        unsigned long v = (pixel & mask) >> shift;
        unsigned long max = mask >> shift;
        return static_cast<uint8_t>(v * 255 / max);
    };
    for (int row = 0; row < h; ++row) {
        uint8_t* d = dst + static_cast<ptrdiff_t>(row) * dstStride;
        for (int col = 0; col < w; ++col) {
            unsigned long p = XGetPixel(img, col, row);
            d[col * 4 + 0] = channel(p, img->blue_mask);
            d[col * 4 + 1] = channel(p, img->green_mask);
            d[col * 4 + 2] = channel(p, img->red_mask);
            d[col * 4 + 3] = 255;
        }
    }
}

bool ScreenGrabber::Grab(int x, int y, int width, int height, uint8_t* dst, int dstStride) {
    if (!m_dpy || width <= 0 || height <= 0 || !dst || dstStride < width * 4) return false;
    Window root = DefaultRootWindow(m_dpy);
    Window r;
    int rx, ry;
    unsigned int rw, rh, bw, depth;
    if (!XGetGeometry(m_dpy, root, &r, &rx, &ry, &rw, &rh, &bw, &depth)) return false;

    // Only the part inside the root window can be read; the rest stays black.
    int cx0 = std::max(x, 0), cy0 = std::max(y, 0);
    int cx1 = std::min<long>(static_cast<long>(x) + width, rw), cy1 = std::min<long>(static_cast<long>(y) + height, rh);
    bool clipped = cx0 != x || cy0 != y || cx1 != x + width || cy1 != y + height;
    if (clipped) {
        for (int row = 0; row < height; ++row) {
            uint32_t* d = reinterpret_cast<uint32_t*>(dst + static_cast<ptrdiff_t>(row) * dstStride);
            std::fill(d, d + width, 0xff000000u);
        }
    }
    if (cx1 <= cx0 || cy1 <= cy0) return false;
    const int cw = cx1 - cx0, ch = cy1 - cy0;
    uint8_t* out = dst + static_cast<ptrdiff_t>(cy0 - y) * dstStride + (cx0 - x) * 4;

    if (m_method == Method::Shm) {
        bool ok = ensureShmImage(cw, ch);
        if (ok) {
            ErrorTrap trap(m_dpy);
            ok = XShmGetImage(m_dpy, root, m_shm->image, cx0, cy0, AllPlanes) && !trap.failed();
        }
        if (ok) {
            convert(m_shm->image, out, dstStride);
            return true;
        }
        // The server refused shared memory (e.g. a remote display that
        // claims MIT-SHM): stay on the plain path from now on.
        freeShmImage();
        m_method = Method::GetImage;
    }

    XImage* img = nullptr;
    {
        ErrorTrap trap(m_dpy);
        img = XGetImage(m_dpy, root, cx0, cy0, cw, ch, AllPlanes, ZPixmap);
        if (trap.failed() && img) {
            XDestroyImage(img);
            img = nullptr;
        }
    }
    if (!img) return false;
    convert(img, out, dstStride);
    XDestroyImage(img);
    return true;
}

uint8_t* ScreenGrabber::GrabView(int x, int y, int width, int height, int& stride) {
    if (!m_dpy || width <= 0 || height <= 0) return nullptr;
    if (m_method == Method::Shm && x >= 0 && y >= 0) {
        Window root = DefaultRootWindow(m_dpy);
        Window r;
        int rx, ry;
        unsigned int rw, rh, bw, depth;
        const bool inside = XGetGeometry(m_dpy, root, &r, &rx, &ry, &rw, &rh, &bw, &depth) &&
                            static_cast<long>(x) + width <= static_cast<long>(rw) &&
                            static_cast<long>(y) + height <= static_cast<long>(rh);
        if (inside && ensureShmImage(width, height)) {
            XImage* img = m_shm->image;
            const bool bgrx = img->bits_per_pixel == 32 && img->byte_order == LSBFirst && img->red_mask == 0xff0000 &&
                              img->green_mask == 0xff00 && img->blue_mask == 0xff;
            ErrorTrap trap(m_dpy);
            if (bgrx && XShmGetImage(m_dpy, root, img, x, y, AllPlanes) && !trap.failed()) {
                stride = img->bytes_per_line;
                return reinterpret_cast<uint8_t*>(img->data);
            }
        }
    }
    // Clipped, another visual or no shared memory: the copying grab.
    if (!Grab(x, y, width, height, m_copy)) return nullptr;
    stride = width * 4;
    return m_copy.data();
}

bool ScreenGrabber::Grab(int x, int y, int width, int height, std::vector<uint8_t>& out) {
    if (width <= 0 || height <= 0) return false;
    out.resize(static_cast<size_t>(width) * height * 4);
    return Grab(x, y, width, height, out.data(), width * 4);
}

}  // namespace ombrilo::x11
