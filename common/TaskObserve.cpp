#include "common/TaskObserve.h"

#include "common/FindCoreWindow.h"
#include "common/WindowHelpers.h"
#include "platform/x11/WindowActions.h"

CTaskObserve::CTaskObserve(WndHandle notifyWnd, XWnd watched, const SysRect& lastRect, std::wstring className,
                           std::wstring title, std::wstring programPath)
    : m_notifyWnd(notifyWnd),
      m_watched(watched),
      m_lastRect(lastRect),
      m_className(std::move(className)),
      m_title(std::move(title)),
      m_programPath(std::move(programPath)) {}

void CTaskObserve::SetTimings(std::chrono::milliseconds firstWait, std::chrono::milliseconds period) {
    m_firstWait = firstWait;
    m_period = period;
}

bool CTaskObserve::Stop() {
    {
        std::lock_guard<std::mutex> lk(m_waitLock);
        m_running = false;
    }
    m_wake.notify_all();
    return false;
}

bool CTaskObserve::Sleep(std::chrono::milliseconds d) {
    std::unique_lock<std::mutex> lk(m_waitLock);
    return !m_wake.wait_for(lk, d, [this] { return !m_running.load(); });
}

void CTaskObserve::Post(intptr_t lParam) {
    GetWndMessagePort().PostWndMessage(m_notifyWnd, WM_OBSERVE_WND_CHANGED, 0, lParam);
}

int CTaskObserve::Run() {
    if (!Sleep(m_firstWait)) return 0;
    auto* dpy = ThreadXDisplay();  // this worker's own connection
    while (m_running.load()) {
        if (!Sleep(m_period)) break;
        if (!m_watched || !IsXWindow(m_watched)) m_watched = FindCoreWindow(m_className, m_title, m_programPath);
        SysRect rc;
        bool shown = m_watched && dpy && ombrilo::x11::IsWindowViewable(dpy, m_watched) &&
                     !ombrilo::x11::IsWindowMinimized(dpy, m_watched) && GetXWindowRect(m_watched, rc);
        if (shown) {
            if (rc.Width() == m_lastRect.Width() && rc.Height() == m_lastRect.Height()) {
                m_reported = false;
                continue;
            }
            m_lastRect = rc;
            if (!m_reported.exchange(true)) Post(static_cast<intptr_t>(m_watched));
        } else {
            if (!m_reported.exchange(true)) Post(0);
        }
    }
    return 0;
}
