#pragma once
// Window handles and messages across threads.
// A handle is an id issued by a process-wide registry and never reused, so a
// stale handle can never reach a newer window. Targets are only touched on
// the main thread; the registry itself may be asked from any thread.
#include "platform/soui/SouiTypes.h"

#include <vector>

namespace SOUI {

class IMsgTarget {
public:
    virtual ~IMsgTarget() = default;
    // Main thread only: runs the target's message map and its defaults.
    virtual LRESULT DispatchMsg(UINT msg, WPARAM wp, LPARAM lp) = 0;
};

namespace handles {
HWND Register(IMsgTarget* target);  // main thread
void Unregister(HWND h);            // main thread; the handle is dead at once
IMsgTarget* Lookup(HWND h);         // main thread
std::vector<HWND> All();            // any thread: the live handles
}  // namespace handles

// The desktop: a fixed id that means "no owner" and whose rectangle is the
// primary screen.
HWND GetDesktopWindow();

// Any thread.
BOOL IsWindow(HWND h);
// Any thread. False when the handle is not (or no longer) a window; postings
// are delivered in order, and a target that dies before delivery gets nothing.
BOOL PostMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp);
// On the main thread a direct (re-entrant) call into the message map; from
// another thread it blocks until the main thread has run it. 0 for a dead
// handle.
LRESULT SendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace SOUI
