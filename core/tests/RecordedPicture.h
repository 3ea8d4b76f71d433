#pragma once
// What a recording shows: decoded pixels compared with known colours, the
// test camera's bars, and plain windows of one colour to put on the screen.
// Include last: Xlib's macros would clash with the headers before it.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/StrConv.h"
#include "platform/modules/testkit/MediaCheck.h"

#include <X11/Xlib.h>

namespace ombrilo::core::test {

// The test pattern's bars, left to right.
inline const QColor kBars[4] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 255)};

inline bool Near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The decoded colour at (x, y) of the frame shown at `seconds`; black when the
// frame cannot be read.
inline QColor FrameColour(const std::wstring& path, double seconds, int x, int y) {
    uint32_t abgr = 0;
    if (!ombrilo::testkit::FrameColorAt(StrW2U8(path), seconds, x, y, abgr)) return QColor(Qt::black);
    return QColor(abgr & 0xFF, (abgr >> 8) & 0xFF, (abgr >> 16) & 0xFF);
}

// The whole frame shown at `seconds` of a picture of width x height; null when
// it cannot be decoded.
inline QImage FrameAt(const std::wstring& path, double seconds, int width, int height) {
    const auto r = ombrilo::testkit::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", StrW2U8(path), "-vf",
                                                 "select=gte(t\\," + std::to_string(seconds) + ")", "-frames:v", "1",
                                                 "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    const size_t need = size_t(width) * size_t(height) * 3;
    if (r.exitCode != 0 || width <= 0 || height <= 0 || r.out.size() < need) return {};
    return QImage(reinterpret_cast<const uchar*>(r.out.data()), width, height, width * 3, QImage::Format_RGB888).copy();
}

#define EXPECT_COLOUR(actual, expected, tolerance)                                                                    \
    do {                                                                                                              \
        QColor a_ = (actual), e_ = (expected);                                                                        \
        EXPECT_TRUE(Near(a_, e_, tolerance)) << a_.name().toStdString() << " instead of " << e_.name().toStdString(); \
    } while (0)

// An unmanaged window of one colour over a part of the screen, above the
// window manager's windows.
class ColourPatch {
public:
    ColourPatch(int x, int y, int w, int h, unsigned long rgb) : m_dpy(XOpenDisplay(nullptr)) {
        if (!m_dpy) return;
        XSetWindowAttributes a{};
        a.background_pixel = rgb;
        a.override_redirect = True;
        m_window = XCreateWindow(m_dpy, DefaultRootWindow(m_dpy), x, y, unsigned(w), unsigned(h), 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &a);
        XMapRaised(m_dpy, m_window);
        XSync(m_dpy, False);
    }
    ~ColourPatch() {
        if (!m_dpy) return;
        XDestroyWindow(m_dpy, m_window);
        XCloseDisplay(m_dpy);
    }
    ColourPatch(const ColourPatch&) = delete;
    ColourPatch& operator=(const ColourPatch&) = delete;

private:
    Display* m_dpy;
    Window m_window = 0;
};

}  // namespace ombrilo::core::test
