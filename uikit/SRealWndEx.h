#pragma once
// The host of a real child window that also keeps an overlay host window
// exactly over itself on the screen (native windows above a native child).
#include "platform/soui/SControls.h"

namespace SOUI {

class SRealWndEx : public SRealWnd {
    SOUI_CLASS_NAME(SRealWndEx, SRealWnd, L"realwndex")
public:
    // Not owned; none for no overlay.
    void SetOverlayWnd(SHostWnd* overlay) { m_overlay = overlay; }
    SHostWnd* GetOverlayWnd() const { return m_overlay; }
    // Moves the overlay over this element (owners call it when their window moves).
    void UpdateOverlayPos();
    void ShowOverlay(bool show);

protected:
    void resizeEvent(QResizeEvent* e) override;
    SHostWnd* m_overlay = nullptr;
};

}  // namespace SOUI
