#pragma once
// The small icon of another program's top-level window, stretched over the
// client area: the window's own icon (_NET_WM_ICON), else its class's icon
// from the icon theme, else the skin named by "defIconSkin" (a generic window).
#include "platform/soui/SWindow.h"

#include <QImage>

namespace SOUI {

class SCtrlWndicon : public SWindow {
    SOUI_CLASS_NAME(SCtrlWndicon, SWindow, L"wndicon")
public:
    void SetHwnd(uintptr_t window);
    uintptr_t GetHwnd() const { return m_window; }
    // The icon for a window at a size; null when it has none.
    static QImage LoadWindowIcon(uintptr_t window, int size);

    using SWindow::SetAttribute;
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    // Whether the window's own or its class's icon was found.
    bool HasWindowIcon() const { return !m_icon.isNull(); }

protected:
    void OnPaint(QPainter& p) override;
    uintptr_t m_window = 0;
    SStringW m_defIcon;
    QImage m_icon;  // read when the window is set
};

}  // namespace SOUI
