// Ends a test's top-level window only once the window manager is done with it.
//
// Openbox lets a destroyed client go some time after the destroy and, while
// doing so, puts the window id it knew back at its old place and size. A new
// connection may be handed the old connection's id range, so the next test's
// first window can carry that very id and be moved and resized under it.
#pragma once

#include "platform/x11/Windows.h"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace ombrilo::x11::test {

inline void DestroyManagedWindow(Display* dpy, Window w) {
    Window root = None, parent = None, *kids = nullptr;
    unsigned n = 0;
    bool framed = XQueryTree(dpy, w, &root, &parent, &kids, &n) && parent != root;
    if (kids) XFree(kids);
    XDestroyWindow(dpy, w);
    XSync(dpy, False);
    // The frame goes last, once the window manager has let the client go.
    for (int i = 0; framed && i < 500 && WindowExists(dpy, parent); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace ombrilo::x11::test
