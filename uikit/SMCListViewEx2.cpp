#include "uikit/SMCListViewEx2.h"

#include <QEvent>

namespace SOUI {

SItemPanel* SMCListViewEx2::GetCaptureRow() const {
    if (!m_captureRow || !m_captureChild || !m_captureRow->isVisible()) return nullptr;
    return m_captureRow;
}

SItemPanel* SMCListViewEx2::RowHoldingCapture(QWidget* target, QEvent::Type type) {
    SItemPanel* row = GetCaptureRow();
    if (!row) return nullptr;
    if (type == QEvent::MouseButtonRelease) {
        // The button is up: the child lets the mouse go, and so does any
        // gesture the press had begun.
        m_captureRow = nullptr;
        m_captureChild = nullptr;
        EndGestures();
        // The row still clicks: it had the press and now the release.
        if (m_iPressItem == row->GetItemIndex()) OnItemClick(row->GetItemIndex());
        m_iPressItem = -1;
    }
    return row;
}

void SMCListViewEx2::AfterRowMouseMsg(QWidget* target, QEvent::Type type) {
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) return;
    SItemPanel* row = RowOf(target);
    // Editors keep the mouse from their press to the release (text selection);
    // so does an element that grabbed it explicitly.
    for (QWidget* w = target; w && w != row; w = w->parentWidget()) {
        auto* sw = dynamic_cast<SWindow*>(w);
        if ((sw && sw->IsClass(L"edit")) || QWidget::mouseGrabber() == w) {
            m_captureRow = row;
            m_captureChild = w;
            return;
        }
    }
}

void SMCListViewEx2::OnReleaseItemCapture() {
    if (GetCaptureRow()) return;
    m_captureRow = nullptr;
    m_captureChild = nullptr;
}

}  // namespace SOUI
