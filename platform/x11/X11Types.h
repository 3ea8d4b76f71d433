#pragma once
// Xlib's types without Xlib's macros (None, Bool, Status ...), so that these
// headers mix with Qt, gtest and libobs headers.
struct _XDisplay;

namespace ombrilo::x11 {
using XDisplay = ::_XDisplay;   // Xlib's Display
using XWindow = unsigned long;  // Xlib's Window (an XID)
using XAtom = unsigned long;    // Xlib's Atom
}  // namespace ombrilo::x11
