#include "common/GdiScreenGrab.h"

#include "common/ImageUtil.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/ScreenGrabber.h"
#include "platform/x11/Windows.h"
#include "platform/x11/X11Display.h"

#include <algorithm>

namespace x11 = ombrilo::x11;

CGdiScreenGrab::CGdiScreenGrab() : m_conn(std::make_unique<x11::DisplayConnection>()) {
    if (*m_conn) m_grabber = std::make_unique<x11::ScreenGrabber>(m_conn->get());
    SetWholeSource(0);
}

CGdiScreenGrab::~CGdiScreenGrab() { Release(); }

void CGdiScreenGrab::Release() {
    std::vector<uint8_t>().swap(m_pixels);
    m_hasBuffer = false;
    m_source = 0;
    m_sourceRect = {};
    m_area = {};
}

SysRect CGdiScreenGrab::GetSourceRect(XWnd window) {
    SysRect r;
    if (!*m_conn) return r;
    if (window) {
        // The window as the user sees it: with the window manager's border.
        x11::WindowRect wr;
        if (x11::GetFrameRect(m_conn->get(), window, wr)) r = {wr.x, wr.y, wr.x + wr.width, wr.y + wr.height};
        return r;
    }
    for (auto& m : x11::ListMonitors(m_conn->get())) {
        r.left = std::min(r.left, m.x);
        r.top = std::min(r.top, m.y);
        r.right = std::max(r.right, m.x + m.width);
        r.bottom = std::max(r.bottom, m.y + m.height);
    }
    return r;
}

void CGdiScreenGrab::CreateBuffer(int left, int top, int right, int bottom, XWnd window) {
    m_area = {left, top, right, bottom};
    const int w = std::max(0, m_area.Width()), h = std::max(0, m_area.Height());
    m_pixels.assign(static_cast<size_t>(w) * h * 4, 0);
    m_hasBuffer = true;
    m_sourceRect = GetSourceRect(window);
    m_source = window;
    ++m_generation;
}

int CGdiScreenGrab::SetArea(XWnd window, int left, int top, int right, int bottom) {
    const SysRect src = GetSourceRect(window);
    const SysRect area{left, top, right, bottom};
    if (m_hasBuffer && window == m_source && src == m_sourceRect) {
        if (area.Width() == m_area.Width() && area.Height() == m_area.Height()) {
            m_area = area;  // same size: the buffer serves the moved area
            return 0;
        }
    }
    Release();
    CreateBuffer(left, top, right, bottom, window);
    return 0;
}

int CGdiScreenGrab::SetWholeSource(XWnd window) {
    const SysRect src = GetSourceRect(window);
    return SetArea(window, 0, 0, src.Width(), src.Height());
}

bool CGdiScreenGrab::Grab() {
    SetArea(m_source, m_area.left, m_area.top, m_area.right, m_area.bottom);
    const int w = m_area.Width(), h = m_area.Height();
    if (!m_grabber || w <= 0 || h <= 0) return false;
    // A window's area is taken from the screen where the window shows.
    int x = m_area.left, y = m_area.top;
    if (m_source) {
        x += m_sourceRect.left;
        y += m_sourceRect.top;
    }
    return m_grabber->Grab(x, y, w, h, m_pixels.data(), w * 4);
}

QImage CGdiScreenGrab::GrabToBitmap() {
    if (!Grab()) return {};
    QImage view(m_pixels.data(), m_area.Width(), m_area.Height(), m_area.Width() * 4, QImage::Format_ARGB32);
    return view.copy();
}

int CGdiScreenGrab::SaveToFile(const std::wstring& path) {
    QImage img = GrabToBitmap();
    if (img.isNull()) return -1;
    return SaveImageFile(img, path, 100) ? 0 : -1;
}
