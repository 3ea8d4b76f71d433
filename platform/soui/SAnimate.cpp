#include "platform/soui/SAnimate.h"

#include "platform/soui/SAttr.h"
#include "platform/soui/SSkin.h"

#include <QPainter>

namespace SOUI {
namespace {
constexpr char kAniTimer = 1;
}

SAnimateImgWnd::SAnimateImgWnd() {
    m_msgTransparent = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

HRESULT SAnimateImgWnd::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    SStringW n = name;
    n.MakeLower();
    if (n == L"speed")
        m_speed = std::max(1, ParseInt(value, 50));
    else if (n == L"repeat")
        m_repeat = ParseInt(value, -1);
    else if (n == L"autostart")
        m_autoStart = ParseBool(value);
    else
        return SWindow::SetAttribute(name, value, bLoading);
    return S_OK;
}

void SAnimateImgWnd::Start() {
    if (m_playing || !m_skin) return;
    m_playing = true;
    m_frame = 0;
    m_passes = 0;
    SetTimer(kAniTimer, UINT(m_speed));
    update();
    EventAniStart e(this);
    FireEvent(e);
}

void SAnimateImgWnd::Stop() {
    if (!m_playing) return;
    m_playing = false;
    KillTimer(kAniTimer);
    EventAniStop e(this);
    FireEvent(e);
}

void SAnimateImgWnd::OnTimer(char id) {
    if (id != kAniTimer || !m_skin) return;
    int frames = std::max(1, m_skin->GetStates());
    if (++m_frame >= frames) {
        ++m_passes;
        if (m_repeat > 0 && m_passes >= m_repeat) {
            m_frame = frames - 1;  // the last frame stays
            update();
            Stop();
            return;
        }
        m_frame = 0;
    }
    update();
}

void SAnimateImgWnd::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    if (!m_skin) return;
    CSize s = m_skin->GetSkinSize();
    QRect r(0, 0, s.cx, s.cy);
    r.moveCenter(rect().center());
    m_skin->Draw(p, r, m_frame);
}

void SAnimateImgWnd::showEvent(QShowEvent* e) {
    SWindow::showEvent(e);
    if (m_autoStart) Start();
}

void SAnimateImgWnd::hideEvent(QHideEvent* e) {
    SWindow::hideEvent(e);
    if (m_autoStart) Stop();
}

}  // namespace SOUI
