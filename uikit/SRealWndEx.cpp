#include "uikit/SRealWndEx.h"

#include <QResizeEvent>

namespace SOUI {

void SRealWndEx::UpdateOverlayPos() {
    if (!m_overlay) return;
    QPoint tl = mapToGlobal(QPoint(0, 0));
    m_overlay->MoveWindow(tl.x(), tl.y(), width(), height(), TRUE);
    if (SWindow* root = m_overlay->GetRoot()) root->Move(CRect(0, 0, width(), height()));
}

void SRealWndEx::ShowOverlay(bool show) {
    if (m_overlay) m_overlay->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void SRealWndEx::resizeEvent(QResizeEvent* e) {
    SRealWnd::resizeEvent(e);
    UpdateOverlayPos();
}

}  // namespace SOUI
