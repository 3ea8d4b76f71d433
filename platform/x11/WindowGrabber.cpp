#include "platform/x11/WindowGrabber.h"

#include "platform/x11/Windows.h"
#include "platform/x11/X11Display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xfixes.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

namespace ombrilo::x11 {

struct WindowGrabber::Shm {
    XShmSegmentInfo info{};
    XImage* image = nullptr;
    bool attached = false;
    int w = 0, h = 0, depth = 0;
};

WindowGrabber::WindowGrabber(XDisplay* dpy) : m_dpy(dpy), m_shm(std::make_unique<Shm>()) {
    m_useShm = XShmQueryExtension(m_dpy);
    int event = 0, error = 0;
    XCompositeQueryExtension(m_dpy, &event, &error);
    XFixesQueryExtension(m_dpy, &event, &error);
}

WindowGrabber::~WindowGrabber() {
    Release();
    FreeShm();
}

bool WindowGrabber::Supported(XDisplay* dpy) {
    int event = 0, error = 0, major = 0, minor = 0;
    if (!dpy || !XCompositeQueryExtension(dpy, &event, &error)) return false;
    if (!XCompositeQueryVersion(dpy, &major, &minor)) return false;
    return major > 0 || minor >= 2;
}

void WindowGrabber::Target(XWindow w) {
    if (w == m_window) return;
    Release();
    m_window = w;
    if (w) Redirect(GetFrameWindow(m_dpy, w));
}

void WindowGrabber::Redirect(XWindow frame) {
    if (m_frame && m_redirected) {
        ErrorTrap trap(m_dpy);  // the old frame may be gone already
        XCompositeUnredirectWindow(m_dpy, m_frame, CompositeRedirectAutomatic);
    }
    m_frame = frame;
    m_redirected = false;
    if (!frame) return;
    ErrorTrap trap(m_dpy);
    XCompositeRedirectWindow(m_dpy, frame, CompositeRedirectAutomatic);
    m_redirected = !trap.failed();
}

bool WindowGrabber::Grab(std::vector<uint8_t>& out, int& width, int& height, bool* premultiplied) {
    if (premultiplied) *premultiplied = false;
    if (!m_window) return false;
    // The window manager puts a window into a new frame when it maps it
    // again or restarts; the frame is followed.
    const XWindow frame = GetFrameWindow(m_dpy, m_window);
    if (!frame) return false;
    if (frame != m_frame) Redirect(frame);
    if (!m_redirected) return false;
    XWindowAttributes attr, frameAttr;
    int cx = 0, cy = 0;
    {
        ErrorTrap trap(m_dpy);
        if (!XGetWindowAttributes(m_dpy, m_window, &attr) || trap.failed()) return false;
        frameAttr = attr;
        Window child = None;
        if (m_frame != m_window &&
            (!XGetWindowAttributes(m_dpy, m_frame, &frameAttr) ||
             !XTranslateCoordinates(m_dpy, m_window, m_frame, 0, 0, &cx, &cy, &child) || trap.failed()))
            return false;
    }
    if (attr.map_state != IsViewable || frameAttr.map_state != IsViewable || attr.width <= 0 || attr.height <= 0)
        return false;
    // The window and its border by the frame extents, inside the frame
    // window (which may reach further: shadows, invisible resize edges).
    int x = 0, y = 0, w = frameAttr.width, h = frameAttr.height;
    if (m_frame != m_window) {
        const FrameExtents e = GetFrameExtents(m_dpy, m_window);
        x = std::max(0, cx - e.left);
        y = std::max(0, cy - e.top);
        w = std::min(frameAttr.width, cx + attr.width + e.right) - x;
        h = std::min(frameAttr.height, cy + attr.height + e.bottom) - y;
        if (w <= 0 || h <= 0) return false;
    }
    {
        ErrorTrap trap(m_dpy);
        Window child = None;
        if (!XTranslateCoordinates(m_dpy, m_frame, DefaultRootWindow(m_dpy), x, y, &m_originX, &m_originY, &child) ||
            trap.failed())
            return false;
    }
    Pixmap pix = NamePixmap();
    if (!pix) {
        // A window made again under the same id (the server reuses ids) is
        // not redirected any more: redirect it and try once more. For a
        // window still redirected by us the server refuses, harmlessly.
        ErrorTrap redirect(m_dpy);
        XCompositeRedirectWindow(m_dpy, m_frame, CompositeRedirectAutomatic);
        if (!redirect.failed()) pix = NamePixmap();
    }
    if (!pix) return false;
    ErrorTrap trap(m_dpy);
    bool ok = false;
    XImage* img = nullptr;
    if (m_useShm && EnsureShm(frameAttr.visual, frameAttr.depth, w, h)) {
        if (XShmGetImage(m_dpy, pix, m_shm->image, x, y, AllPlanes) && !trap.failed()) img = m_shm->image;
    }
    XImage* plain = nullptr;
    if (!img) {
        plain = XGetImage(m_dpy, pix, x, y, w, h, AllPlanes, ZPixmap);
        if (trap.failed() && plain) {
            XDestroyImage(plain);
            plain = nullptr;
        }
        img = plain;
    }
    if (img && img->bits_per_pixel == 32) {
        // Only a 32-bit visual has an alpha channel; elsewhere the top byte
        // is undefined.
        const bool keepAlpha = premultiplied && frameAttr.depth == 32;
        width = w;
        height = h;
        out.resize(static_cast<size_t>(width) * height * 4);
        for (int row = 0; row < height; ++row) {
            const uint8_t* src =
                reinterpret_cast<const uint8_t*>(img->data) + static_cast<size_t>(row) * img->bytes_per_line;
            uint8_t* dst = out.data() + static_cast<size_t>(row) * width * 4;
            std::memcpy(dst, src, static_cast<size_t>(width) * 4);
            if (!keepAlpha)
                for (int col = 0; col < width; ++col) dst[col * 4 + 3] = 255;
        }
        if (premultiplied) *premultiplied = keepAlpha;
        ok = true;
    }
    if (plain) XDestroyImage(plain);
    XFreePixmap(m_dpy, pix);
    return ok;
}

unsigned long WindowGrabber::NamePixmap() {
    ErrorTrap trap(m_dpy);
    Pixmap pix = XCompositeNameWindowPixmap(m_dpy, m_frame);
    return trap.failed() ? 0 : pix;
}

void WindowGrabber::Release() {
    Redirect(0);
    m_window = 0;
}

bool WindowGrabber::EnsureShm(void* visual, int depth, int w, int h) {
    Shm& s = *m_shm;
    if (s.image && s.w == w && s.h == h && s.depth == depth) return true;
    FreeShm();
    s.image = XShmCreateImage(m_dpy, static_cast<Visual*>(visual), depth, ZPixmap, nullptr, &s.info, w, h);
    if (!s.image) return m_useShm = false;
    s.info.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(s.image->bytes_per_line) * h, IPC_CREAT | 0600);
    if (s.info.shmid < 0) {
        FreeShm();
        return m_useShm = false;
    }
    s.info.shmaddr = s.image->data = static_cast<char*>(shmat(s.info.shmid, nullptr, 0));
    s.info.readOnly = False;
    ErrorTrap trap(m_dpy);
    bool attached = s.info.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(m_dpy, &s.info) && !trap.failed();
    // Marked for removal now, so a crash never leaks the segment.
    shmctl(s.info.shmid, IPC_RMID, nullptr);
    if (!attached) {
        FreeShm();
        return m_useShm = false;
    }
    s.attached = true;
    s.w = w;
    s.h = h;
    s.depth = depth;
    return true;
}

void WindowGrabber::FreeShm() {
    Shm& s = *m_shm;
    if (!s.image) return;
    if (s.attached) {
        XShmDetach(m_dpy, &s.info);
        XSync(m_dpy, False);
    }
    if (s.info.shmaddr && s.info.shmaddr != reinterpret_cast<char*>(-1)) shmdt(s.info.shmaddr);
    s.image->data = nullptr;
    XDestroyImage(s.image);
    s.image = nullptr;
    s.attached = false;
    std::memset(&s.info, 0, sizeof(s.info));
}

}  // namespace ombrilo::x11
