#include "uikit/SAnimateImgWndEx.h"

#include "platform/soui/SAttr.h"
#include "platform/soui/SSkin.h"

#include <QPainter>

#include <chrono>

namespace {
constexpr char kFrameTimer = 66;
}

using namespace SOUI;

SAnimateImgWndEx::SAnimateImgWndEx() = default;

int64_t SAnimateImgWndEx::Now() const {
    if (m_clock) return m_clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The timer runs at twice the frame rate; a speed below 2 would busy-loop.
int SAnimateImgWndEx::GetTimerPeriod() const { return std::max(1, m_speed / 2); }

void SAnimateImgWndEx::Start() {
    m_startClock = Now();
    m_frame = 0;
    if (m_playing) return;
    SetTimer(kFrameTimer, UINT(GetTimerPeriod()));
    m_playing = true;
    EventAniStart e(this);
    FireEvent(e);
}

void SAnimateImgWndEx::Stop() {
    if (!m_playing) return;
    KillTimer(kFrameTimer);
    m_playing = false;
    EventAniStop e(this);
    FireEvent(e);
}

void SAnimateImgWndEx::OnTimer(char id) {
    if (id != kFrameTimer) return;
    if (!m_skin) {
        KillTimer(kFrameTimer);
        return;
    }
    // A skin without states still has its one picture.
    int frames = std::max(1, m_skin->GetStates());
    int64_t elapsed = int64_t(double(Now() - m_startClock) / double(std::max(1, m_speed)));
    m_frame = int(elapsed % frames);
    if (m_repeat >= 1 && elapsed / frames >= m_repeat) Stop();
    update();
}

QRect SAnimateImgWndEx::FrameRect() const {
    if (!m_skin) return QRect();
    CSize s = m_skin->GetSkinSize();
    if (s.cx <= 0 || s.cy <= 0) return rect();
    float W = float(width()), H = float(height()), w = float(s.cx), h = float(s.cy);
    if (W / w < H / h) {
        int fh = int(h * W / w);
        return QRect(0, (height() - fh) / 2, width(), fh);
    }
    int fw = int(w * H / h);
    return QRect((width() - fw) / 2, 0, fw, height());
}

void SAnimateImgWndEx::OnPaint(QPainter& p) {
    if (!m_skin) return;
    m_skin->Draw(p, FrameRect(), m_frame);
}

CSize SAnimateImgWndEx::GetDesiredSize(int wHint, int hHint) {
    if (m_layout.widthSet && m_layout.heightSet && m_layout.width >= 0 && m_layout.height >= 0)
        return SWindow::GetDesiredSize(wHint, hHint);
    if (!m_skin) return CSize();
    CSize s = m_skin->GetSkinSize();
    return CSize(LayoutSize{float(s.cx)}.ToPixels(GetScale()), LayoutSize{float(s.cy)}.ToPixels(GetScale()));
}

void SAnimateImgWndEx::showEvent(QShowEvent* e) {
    SWindow::showEvent(e);
    if (m_autoStart) Start();
}

void SAnimateImgWndEx::hideEvent(QHideEvent* e) {
    SWindow::hideEvent(e);
    Stop();
}

void SAnimateImgWndEx::OnDestroy() { Stop(); }
