#pragma once
// How the common library reaches program windows: numbered messages posted or
// sent to a window handle. The window kit installs its port at start-up;
// before that the default port only carries the main-thread hand-over
// message (0x7933) to its dispatcher over the main event loop, and every
// other message fails cleanly.
#include <cstdint>

using WndHandle = std::uintptr_t;  // a window id of the kit's registry

class IWndMessagePort {
public:
    virtual ~IWndMessagePort() = default;
    // Queues the message; false when the window is gone.
    virtual bool PostWndMessage(WndHandle wnd, unsigned msg, uintptr_t wParam, intptr_t lParam) = 0;
    // Delivers the message and waits for the window to handle it (at once on
    // the window's own thread); false when the window is gone.
    virtual bool SendWndMessage(WndHandle wnd, unsigned msg, uintptr_t wParam, intptr_t lParam, intptr_t* result) = 0;
    virtual bool IsWndAlive(WndHandle wnd) = 0;
};

// nullptr puts the default port back. The port must outlive its use.
void SetWndMessagePort(IWndMessagePort* port);
IWndMessagePort& GetWndMessagePort();
