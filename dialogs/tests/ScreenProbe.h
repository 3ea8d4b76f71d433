#pragma once
// What the X server shows, for the tools' see-through tests: the root
// window's pixels, a plain coloured window to look through to, and a
// compositing manager started for the length of a test.
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include "platform/soui/SApp.h"

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ombrilo::dialogs::test {

inline QImage GrabScreen(const QRect& area) {
    auto* dpy = static_cast<Display*>(SOUI::SApplication::getSingleton().GetX11Display());
    XSync(dpy, False);
    XImage* xi = XGetImage(dpy, DefaultRootWindow(dpy), area.x(), area.y(), unsigned(area.width()),
                           unsigned(area.height()), AllPlanes, ZPixmap);
    if (!xi) return {};
    QImage img(area.width(), area.height(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) img.setPixel(x, y, uint(XGetPixel(xi, x, y)) | 0xFF000000u);
    XDestroyImage(xi);
    return img;
}

inline bool Near(QRgb a, QRgb b, int tolerance = 24) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A plain window of one colour in the normal layer, under the tools'
// top-most windows.
class ColourWindow {
public:
    ColourWindow(const QRect& rect, QColor colour) {
        m_widget.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        m_widget.setAttribute(Qt::WA_ShowWithoutActivating);
        m_widget.setAutoFillBackground(true);
        QPalette pal = m_widget.palette();
        pal.setColor(QPalette::Window, colour);
        m_widget.setPalette(pal);
        m_widget.setGeometry(rect);
        m_widget.show();
        m_exposed = QTest::qWaitForWindowExposed(&m_widget, 10000);
    }
    bool exposed() const { return m_exposed; }

private:
    QWidget m_widget;
    bool m_exposed = false;
};

// xcompmgr for the life of the object.
class Compositor {
public:
    Compositor() {
        m_process.start("xcompmgr", {});
        if (!m_process.waitForStarted(5000)) return;
        QElapsedTimer t;
        t.start();
        while (!SOUI::SApplication::getSingleton().HasCompositor() && t.elapsed() < 10000) QTest::qWait(20);
    }
    ~Compositor() {
        m_process.terminate();
        m_process.waitForFinished(5000);
        QElapsedTimer t;
        t.start();
        while (SOUI::SApplication::getSingleton().HasCompositor() && t.elapsed() < 10000) QTest::qWait(20);
    }
    bool running() const { return SOUI::SApplication::getSingleton().HasCompositor(); }

private:
    QProcess m_process;
};

}  // namespace ombrilo::dialogs::test
