#include "uikit/SCtrlWndThumbnail.h"

#include <QPainter>

namespace SOUI {

void SCtrlWndThumbnail::SetHwnd(uintptr_t window) {
    if (window != m_window) m_window = window;
    update();
}

int SCtrlWndThumbnail::SetBitmap(std::shared_ptr<CWindowBitmap> bitmap) {
    m_bitmap = std::move(bitmap);
    update();
    return 0;
}

void SCtrlWndThumbnail::OnPaint(QPainter& p) {
    SWindow::OnPaint(p);
    const CRect& pad = m_style.padding;
    CRect rc(pad.left, pad.top, width() - pad.right, height() - pad.bottom);
    if (m_bitmap) m_bitmap->Draw(p, rc);
}

}  // namespace SOUI
