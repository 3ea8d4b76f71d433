#pragma once
// Reads one window's own pixels through XComposite, so that parts covered by
// other windows come out as the window draws them. The picture is the
// window with the window manager's border and title (its frame extents), as
// the user sees it. The frame is redirected (automatically: the server still
// shows it) from Target until another target or the grabber's end.
#include "platform/x11/X11Types.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ombrilo::x11 {

class WindowGrabber {
public:
    // dpy is used, not owned. Sets up the connection's extension records:
    // the caller holds ConnectionLock().
    explicit WindowGrabber(XDisplay* dpy);
    ~WindowGrabber();
    WindowGrabber(const WindowGrabber&) = delete;
    WindowGrabber& operator=(const WindowGrabber&) = delete;

    // Whether the server can name a window's pixmap (Composite 0.2 or later).
    static bool Supported(XDisplay* dpy);

    // Redirects the window's frame (once) so that its contents are kept off
    // screen.
    void Target(XWindow w);
    XWindow window() const { return m_window; }

    // The window's pixels as B G R A rows of width * 4 bytes. Alpha is 255,
    // unless premultiplied is given: a window with an alpha channel (depth
    // 32) then keeps its own, premultiplied, and *premultiplied is true.
    // False when the window is gone or not viewable.
    bool Grab(std::vector<uint8_t>& out, int& width, int& height, bool* premultiplied = nullptr);
    // Where the last grabbed picture's top left was, in root coordinates.
    int originX() const { return m_originX; }
    int originY() const { return m_originY; }

private:
    void Redirect(XWindow frame);
    void Release();
    // The frame's current pixmap (the caller frees it); 0 when it cannot be named.
    unsigned long NamePixmap();
    bool EnsureShm(void* visual, int depth, int w, int h);
    void FreeShm();

    XDisplay* m_dpy;
    XWindow m_window = 0;
    XWindow m_frame = 0;  // what is redirected: m_window or the frame around it
    bool m_redirected = false;
    int m_originX = 0, m_originY = 0;
    bool m_useShm = false;
    struct Shm;
    std::unique_ptr<Shm> m_shm;
};

}  // namespace ombrilo::x11
