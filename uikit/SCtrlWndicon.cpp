#include "uikit/SCtrlWndicon.h"

#include "platform/soui/SApp.h"
#include "platform/x11/WindowIcon.h"
#include "platform/x11/Windows.h"

#include <QIcon>
#include <QPainter>

namespace SOUI {

QImage SCtrlWndicon::LoadWindowIcon(uintptr_t window, int size) {
    auto* app = SApplication::getSingletonPtr();
    auto* dpy = app ? static_cast<ombrilo::x11::XDisplay*>(app->GetX11Display()) : nullptr;
    if (!dpy || !window) return QImage();
    ombrilo::x11::WindowIconImage icon;
    if (ombrilo::x11::GetWindowIcon(dpy, window, size, icon)) {
        QImage img(icon.width, icon.height, QImage::Format_ARGB32);
        for (int y = 0; y < icon.height; ++y)
            for (int x = 0; x < icon.width; ++x)
                img.setPixel(x, y, icon.argb[size_t(y) * size_t(icon.width) + size_t(x)]);
        return img;
    }
    // No icon of its own: the theme's icon for its class.
    ombrilo::x11::WindowClass cls = ombrilo::x11::GetWindowClass(dpy, window);
    for (const std::string& name : {cls.instance, cls.cls}) {
        if (name.empty()) continue;
        QIcon themed = QIcon::fromTheme(QString::fromStdString(name));
        if (!themed.isNull()) return themed.pixmap(size, size).toImage();
    }
    return QImage();
}

void SCtrlWndicon::SetHwnd(uintptr_t window) {
    m_window = window;
    // Read once here: a property read is a round trip to the X server.
    m_icon = LoadWindowIcon(window, std::max(16, std::min(width(), height())));
    update();
}

void SCtrlWndicon::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    if (m_window && !m_icon.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), m_icon);
    }
}

}  // namespace SOUI
