#pragma once
// A thumbnail of another program's window: paints the picture its loader
// keeps in a shared holder, fitted into the padded client area.
#include "platform/soui/SWindow.h"
#include "uikit/WindowBitmap.h"

#include <memory>

namespace SOUI {

class SCtrlWndThumbnail : public SWindow {
    SOUI_CLASS_NAME(SCtrlWndThumbnail, SWindow, L"wndThumb")
public:
    void SetHwnd(uintptr_t window);
    uintptr_t GetHwnd() const { return m_window; }
    int SetBitmap(std::shared_ptr<CWindowBitmap> bitmap);

protected:
    void OnPaint(QPainter& p) override;
    uintptr_t m_window = 0;
    std::shared_ptr<CWindowBitmap> m_bitmap;
};

}  // namespace SOUI
