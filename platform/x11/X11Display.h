#pragma once
// Small Xlib helpers shared by the capture modules and the program. Nothing
// here depends on Qt or libobs. Every call takes the Display* it should use:
// threads that talk to the X server open their own connection.
#include "platform/x11/X11Types.h"

#include <memory>
#include <mutex>
#include <string>

namespace ombrilo::x11 {

// Held while a connection is opened and its extensions are set up, and
// while one is closed: libXext and libXi keep per-connection records in
// process-wide lists that break (heap corruption) when one thread closes a
// connection while another sets one up. Recursive, so a holder may open or
// close a DisplayConnection.
std::recursive_mutex& ConnectionLock();

// Owns one X connection. An empty name means $DISPLAY.
class DisplayConnection {
public:
    explicit DisplayConnection(const std::string& name = {});
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    XDisplay* get() const { return m_dpy; }
    explicit operator bool() const { return m_dpy != nullptr; }

private:
    XDisplay* m_dpy = nullptr;
};

// Catches X protocol errors raised on one display while it is alive, instead
// of letting Xlib's default handler end the process. The handler is
// process-wide, so traps are serialised; errors of other displays go to the
// handler that was installed before.
class ErrorTrap {
public:
    explicit ErrorTrap(XDisplay* dpy);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Syncs with the server and reports whether an error arrived so far.
    bool failed();
    int errorCode() const { return m_code; }

    struct State;

private:
    XDisplay* m_dpy;
    int m_code = 0;
    ErrorTrap* m_outer = nullptr;
    void* m_previous = nullptr;  // the XErrorHandler installed before
    friend struct State;
};

// The X error handler is process-wide. Libraries that are loaded for a while
// (libobs's graphics module) install their own and never put the old one
// back, so after they are unloaded the next X error jumps into unmapped
// code. Remember the handler before such code runs, and call
// RestoreErrorHandler(saved) once it is unloaded: the saved handler comes
// back unless the one installed now still lies in a loaded object.
void* CurrentErrorHandler();
void RestoreErrorHandler(void* saved);

// An atom by name, created when missing.
XAtom InternAtom(XDisplay* dpy, const char* name);

}  // namespace ombrilo::x11
