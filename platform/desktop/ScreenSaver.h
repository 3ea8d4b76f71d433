#pragma once
// Keeps the X screensaver (and display power saving) from starting while the
// object lives, on a connection of its own. Does nothing without a display.
struct _XDisplay;

namespace ombrilo::desktop {

class ScreenSaverSuspend {
public:
    ScreenSaverSuspend();
    ~ScreenSaverSuspend();
    ScreenSaverSuspend(const ScreenSaverSuspend&) = delete;
    ScreenSaverSuspend& operator=(const ScreenSaverSuspend&) = delete;

    bool Active() const { return m_active; }

private:
    _XDisplay* m_dpy = nullptr;
    bool m_active = false;
};

}  // namespace ombrilo::desktop
