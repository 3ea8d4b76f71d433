#pragma once
// Watches the window being recorded: posts 0x464 to the notify window once
// when its size changes (lParam the window) and once when it is gone, hidden
// or minimised (lParam 0). A window that disappears is looked up again by
// class, title and program. Talks to X on its own connection.
#include "common/DesktopTypes.h"
#include "common/MgrThreadTask.h"
#include "common/WndMessagePort.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

constexpr unsigned WM_OBSERVE_WND_CHANGED = 0x464;

class CTaskObserve : public ITask {
public:
    CTaskObserve(WndHandle notifyWnd, XWnd watched, const SysRect& lastRect, std::wstring className, std::wstring title,
                 std::wstring programPath);

    int Run() override;
    // Ends the watch at once, also during its first wait.
    bool Stop() override;

    // The first wait (4 s) and the period between looks (200 ms).
    void SetTimings(std::chrono::milliseconds firstWait, std::chrono::milliseconds period);

private:
    // Sleeps unless stopped meanwhile; false when stopped.
    bool Sleep(std::chrono::milliseconds d);
    void Post(intptr_t lParam);

    WndHandle m_notifyWnd;
    XWnd m_watched;
    SysRect m_lastRect;
    std::wstring m_className, m_title, m_programPath;
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_reported{false};
    std::chrono::milliseconds m_firstWait{4000}, m_period{200};
    std::mutex m_waitLock;
    std::condition_variable m_wake;
};
