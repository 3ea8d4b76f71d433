#pragma once
// Mouse button presses (and, when asked for, key presses and releases)
// anywhere on the screen, on a thread and X connection of its own: from
// XInput2 raw events, or from the RECORD extension where the server has no
// XInput 2. Used by the click highlight of the capture sources, the click
// sound and the keystroke overlay.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace ombrilo::x11 {

struct Click {
    int button = 0;         // X button number: 1 left, 2 middle, 3 right
    int x = 0, y = 0;       // pointer position at the press, root coordinates
    uint64_t timeNs = 0;    // CLOCK_MONOTONIC when the press was read
    bool released = false;  // a release (only when releases were asked for)
    // A key instead of a button (only with kKeys): its X key code and the
    // keysym of its unshifted level (the numeric level of a keypad key while
    // Num Lock is on).
    bool key = false;
    int keycode = 0;
    unsigned long keysym = 0;
};

class ClickListener {
public:
    using Callback = std::function<void(const Click&)>;
    enum Events : int { kPresses = 1, kReleases = 2, kKeys = 4 };
    // Where the events come from; kAnyBackend takes XInput2 when the server
    // has it and RECORD otherwise.
    enum Backend : int { kAnyBackend = 0, kXInput2 = 1, kXRecord = 2 };

    ClickListener() = default;
    ~ClickListener();
    ClickListener(const ClickListener&) = delete;
    ClickListener& operator=(const ClickListener&) = delete;

    // Opens its own connection (empty name = $DISPLAY) and starts listening.
    // The callback runs on the listener's thread. False when the display
    // cannot be opened or offers none of the backends asked for; calling it
    // while running restarts.
    bool Start(Callback callback, const std::string& display = {}, int events = kPresses,
               Backend backend = kAnyBackend);
    // Joins the thread; no callback runs after it returns.
    void Stop();
    bool running() const { return m_thread.joinable(); }
    // The backend of the running listener (kAnyBackend when stopped).
    Backend backend() const { return running() ? m_backend : kAnyBackend; }

private:
    bool StartXInput2(void* dpy, int events);
    bool StartXRecord(void* dpy, int events, const std::string& display);
    void runXInput2(void* dpy, Callback callback);
    void runXRecord(void* dpy, Callback callback);
    std::thread m_thread;
    int m_wakeFd[2] = {-1, -1};
    Backend m_backend = kAnyBackend;
    // The RECORD road: a second connection that carries the recorded data,
    // and the context on the first one.
    void* m_recordData = nullptr;
    unsigned long m_recordContext = 0;
    int m_events = 0;
};

}  // namespace ombrilo::x11
