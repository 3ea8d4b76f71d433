#pragma once
// Asking the window manager to show, activate, restack, move and minimise
// top-level client windows (EWMH client messages, with plain Xlib requests
// where no window manager runs), and the window states that go with it.
#include "platform/x11/X11Types.h"

namespace ombrilo::x11 {

// _NET_ACTIVE_WINDOW of the root, 0 when unknown.
XWindow GetActiveWindow(XDisplay* dpy);
// Maps the window when needed and asks for it to be raised and focused
// (_NET_ACTIVE_WINDOW; without a window manager: raise and focus directly).
bool ActivateWindow(XDisplay* dpy, XWindow w);
// Puts w just below sibling in the stacking order; sibling 0 raises it.
bool RestackWindow(XDisplay* dpy, XWindow w, XWindow sibling);
bool MinimizeWindow(XDisplay* dpy, XWindow w);
// Withdraws the window (unmapped, not iconic).
bool HideWindow(XDisplay* dpy, XWindow w);
// Moves the window's inside to (x, y) in root coordinates.
bool MoveWindow(XDisplay* dpy, XWindow w, int x, int y);
// Iconic by WM_STATE or hidden by _NET_WM_STATE.
bool IsWindowMinimized(XDisplay* dpy, XWindow w);
// Mapped and viewable.
bool IsWindowViewable(XDisplay* dpy, XWindow w);
// Adds or removes _NET_WM_STATE_SKIP_TASKBAR.
bool SetSkipTaskbar(XDisplay* dpy, XWindow w, bool skip);
// True when a window manager announces itself (_NET_SUPPORTING_WM_CHECK).
bool HasWindowManager(XDisplay* dpy);

}  // namespace ombrilo::x11
