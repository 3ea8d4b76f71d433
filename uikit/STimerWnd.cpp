#include "uikit/STimerWnd.h"

#include "platform/soui/SAttr.h"

#include <chrono>

namespace SOUI {
namespace {
constexpr char kTickTimer = 1;
}

STimerWnd::STimerWnd() { UpdateText(); }

HRESULT STimerWnd::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    if (EqualNoCase(name.c_str(), L"space")) {
        SetSpace(ParseBool(value));
        return S_OK;
    }
    if (EqualNoCase(name.c_str(), L"speed")) {
        m_speed = ParseInt(value, 1000);
        return S_OK;
    }
    if (EqualNoCase(name.c_str(), L"autoStart")) {
        m_autoStart = ParseInt(value, 1);
        return S_OK;
    }
    return SWindow::SetAttribute(name, value, bLoading);
}

int64_t STimerWnd::Now() const {
    if (m_clock) return m_clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A speed below 4 would give a zero period, a busy timer.
int STimerWnd::GetTimerPeriod() const { return std::max(1, m_speed / 4); }

void STimerWnd::Start() {
    if (!m_running) {
        SetTimer(kTickTimer, UINT(GetTimerPeriod()));
        m_paused = false;
        m_running = true;
        EventAniStart e(this);
        FireEvent(e);
    }
    m_startClock = Now();
    m_pausedTotal = 0;
    m_counted = 0;
    m_seconds = 0;
}

void STimerWnd::Pause() {
    if (!m_running || m_paused) return;
    KillTimer(kTickTimer);
    m_pauseClock = Now();
    m_paused = true;
}

void STimerWnd::Resume() {
    if (!m_running || !m_paused) return;
    SetTimer(kTickTimer, UINT(GetTimerPeriod()));
    m_pausedTotal += Now() - m_pauseClock;
    m_paused = false;
}

void STimerWnd::Stop() {
    if (!m_running) return;
    KillTimer(kTickTimer);
    m_paused = false;
    m_running = false;
    m_pauseClock = Now();
    EventAniStop e(this);
    FireEvent(e);
}

void STimerWnd::SetSeconds(int seconds) {
    m_seconds = seconds;
    UpdateText();
}

void STimerWnd::SetSpace(bool space) {
    m_space = space;
    UpdateText();
}

SStringW STimerWnd::FormatTime(int seconds, bool spaced) {
    SStringW parts[3];
    if (seconds < 0) {
        parts[0] = parts[1] = parts[2] = L"00";
    } else {
        long v[3] = {seconds / 3600, (seconds / 60) % 60, seconds % 60};
        for (int i = 0; i < 3; ++i) parts[i].Format(L"%ld%ld", v[i] / 10, v[i] % 10);
    }
    const wchar_t* sep = spaced ? L" : " : L":";
    return parts[0] + sep + parts[1] + sep + parts[2];
}

void STimerWnd::UpdateText() { SetWindowText(tr(FormatTime(m_seconds, m_space))); }

void STimerWnd::OnTimer(char id) {
    if (id != kTickTimer || !m_running) return;
    int64_t elapsed = Now() - m_startClock - m_pausedTotal;
    int64_t rest = elapsed - m_counted;
    if (rest > 1000) {
        int64_t n = rest / 1000;
        m_seconds += int(n);
        m_counted += n * 1000;
        UpdateText();
        EventTwTiming e(this);
        e.nSeconds = m_seconds;
        FireEvent(e);
    }
}

void STimerWnd::showEvent(QShowEvent* e) {
    SWindow::showEvent(e);
    UpdateText();
    if (m_autoStart) {
        m_autoStart = 0;
        Start();
    }
}

void STimerWnd::OnDestroy() { Stop(); }

}  // namespace SOUI
