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
    // A window manager may hand windows without an icon a wholly
    // transparent one: that is no icon either.
    auto visible = [](const ombrilo::x11::WindowIconImage& i) {
        for (uint32_t px : i.argb)
            if (px >> 24) return true;
        return false;
    };
    if (ombrilo::x11::GetWindowIcon(dpy, window, size, icon) && visible(icon)) {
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
        // fromTheme hands out a non-null icon that draws nothing for a name
        // the theme lacks.
        const QString themeName = QString::fromStdString(name);
        if (!QIcon::hasThemeIcon(themeName)) continue;
        QImage img = QIcon::fromTheme(themeName).pixmap(size, size).toImage();
        if (!img.isNull()) return img;
    }
    return QImage();
}

void SCtrlWndicon::SetHwnd(uintptr_t window) {
    m_window = window;
    // Read once here: a property read is a round trip to the X server.
    m_icon = LoadWindowIcon(window, std::max(16, std::min(width(), height())));
    update();
}

HRESULT SCtrlWndicon::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    if (name == L"defIconSkin") {
        m_defIcon = value;
        update();
        return S_OK;
    }
    return SWindow::SetAttribute(name, value, bLoading);
}

void SCtrlWndicon::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    if (!m_window) return;
    if (!m_icon.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), m_icon);
        return;
    }
    // Many X programs set no icon at all: an empty spot reads as a fault.
    auto* app = SApplication::getSingletonPtr();
    if (auto skin = app && !m_defIcon.empty() ? app->GetSkin(m_defIcon) : nullptr) skin->Draw(p, rect(), 0);
}

}  // namespace SOUI
