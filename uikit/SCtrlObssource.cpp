#include "uikit/SCtrlObssource.h"

#include "uikit/ITorDuplicator.h"

#include <QPainter>

namespace SOUI {

void SCtrlObssource::EnableRepaint(ITorDuplicator* renderer) {
    m_renderer = renderer;
    if (renderer)
        SetTimer(kTimerRepaint, 5);
    else
        KillTimer(kTimerRepaint);
}

void SCtrlObssource::OnTimer(char id) {
    if (id == kTimerRepaint) update();
}

void SCtrlObssource::OnPaint(QPainter& p) {
    SCaption::OnPaint(p);
    if (m_renderer) m_renderer->Draw(p, rect());
}

}  // namespace SOUI
