#pragma once
// Top-level windows through EWMH/ICCCM properties.
#include "platform/x11/X11Types.h"

#include <string>
#include <vector>

namespace ombrilo::x11 {

struct WindowClass {
    std::string instance;  // res_name
    std::string cls;       // res_class
};

struct WindowRect {
    int x = 0, y = 0;  // top-left of the window's inside, root coordinates
    int width = 0, height = 0;
};

// Client windows bottom to top: _NET_CLIENT_LIST_STACKING, else
// _NET_CLIENT_LIST, else the viewable root children (or the ICCCM client
// inside each frame, found by WM_STATE) in XQueryTree order.
std::vector<XWindow> ListTopLevelWindows(XDisplay* dpy);

bool WindowExists(XDisplay* dpy, XWindow w);

// _NET_WM_NAME, else WM_NAME converted to UTF-8. Empty when neither is set.
std::string GetWindowTitle(XDisplay* dpy, XWindow w);

WindowClass GetWindowClass(XDisplay* dpy, XWindow w);

// _NET_WM_PID, 0 when unset.
long GetWindowPid(XDisplay* dpy, XWindow w);

// /proc/<pid>/exe of the window's process, empty when unknown (no pid, or
// a process of another user / machine).
std::string GetWindowExePath(XDisplay* dpy, XWindow w);
// The file name part of GetWindowExePath.
std::string GetWindowExeName(XDisplay* dpy, XWindow w);

// A window a user would pick to record: viewable, not hidden, on the
// current desktop (or all desktops), a normal or dialog window (no type
// counts as normal), not override-redirect, with a non-empty size.
bool IsCaptureCandidate(XDisplay* dpy, XWindow w);

// WM_CLIENT_MACHINE is absent or names this machine: only then do the
// window's pid and program mean anything here.
bool IsLocalClient(XDisplay* dpy, XWindow w);

// The window's inside in root coordinates; false when the window is gone.
bool GetWindowRect(XDisplay* dpy, XWindow w, WindowRect& out);

struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// The window manager's border around w (_NET_FRAME_EXTENTS); zeros without
// one.
FrameExtents GetFrameExtents(XDisplay* dpy, XWindow w);

// The window with the window manager's border (GetWindowRect grown by
// GetFrameExtents), root coordinates; false when the window is gone.
bool GetFrameRect(XDisplay* dpy, XWindow w, WindowRect& out);

// The root child that holds w: the window manager's frame around it, or w
// itself when it is not reparented. None when w is gone.
XWindow GetFrameWindow(XDisplay* dpy, XWindow w);

// The first top-level window whose class (res_class or res_name) equals cls
// and whose title contains titlePart (either may be empty = any). None when
// no window matches.
XWindow FindTopLevelWindow(XDisplay* dpy, const std::string& cls, const std::string& titlePart);

}  // namespace ombrilo::x11
