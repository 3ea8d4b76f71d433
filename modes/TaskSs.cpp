#include "modes/TaskSs.h"

#include <mutex>
#include <vector>

#include "common/FindCoreWindow.h"
#include "common/ImageUtil.h"
#include "common/WindowHelpers.h"
#include "platform/x11/WindowGrabber.h"
#include "platform/x11/X11Display.h"

namespace x11 = ombrilo::x11;

bool IsWinrtScreanshotSupport() {
    static const bool supported = [] {
        std::lock_guard<std::recursive_mutex> guard(x11::ConnectionLock());
        x11::DisplayConnection conn;
        return x11::WindowGrabber::Supported(conn.get());
    }();
    return supported;
}

CWindowShotCapture::CWindowShotCapture() = default;
CWindowShotCapture::~CWindowShotCapture() = default;

int CWindowShotCapture::CaptureWindow(XWnd window, int, int) {
    if (!window || m_stopped) return -1;
    std::unique_ptr<x11::DisplayConnection> conn;
    std::unique_ptr<x11::WindowGrabber> grabber;
    {
        std::lock_guard<std::recursive_mutex> guard(x11::ConnectionLock());
        conn = std::make_unique<x11::DisplayConnection>();
        if (*conn) grabber = std::make_unique<x11::WindowGrabber>(conn->get());
    }
    int result = -1;
    if (grabber) {
        // While the window is recorded its contents are kept off screen
        // already, covered parts included; a window redirected only now
        // shows its covered parts once its program has redrawn them.
        grabber->Target(static_cast<x11::XWindow>(window));
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        bool premultiplied = false;
        if (!m_stopped && grabber->Grab(pixels, w, h, &premultiplied) && m_call) {
            m_call->OnFrame(0, CScreanshotFrame{w, h, pixels.data()}, 0);
            result = 0;
        }
    }
    if (m_call) m_call->OnEnd();
    std::lock_guard<std::recursive_mutex> guard(x11::ConnectionLock());
    grabber.reset();
    conn.reset();
    return result;
}

int CTaskSs::Run() {
    const bool supported = IsWinrtScreanshotSupport();
    if (!IsXWindow(m_window)) m_window = FindCoreWindow(m_className, m_title, m_exe);
    if (!m_window) return true;
    if (!supported || !m_capture) {
        m_grab.SetWholeSource(m_window);
        m_saved = m_grab.SaveToFile(m_path) == 0 ? 1 : -1;
        return true;
    }
    m_capture->SetCallback(this);
    m_capture->CaptureWindow(m_window, 0, 0);
    // No frame (the window unmapped meanwhile): nothing to save.
    if (!m_bitmap.isNull()) m_saved = SaveImageFile(m_bitmap, m_path, 100) ? 1 : -1;
    return true;
}

bool CTaskSs::Stop() {
    m_running = false;
    if (m_capture) m_capture->Stop();
    return true;
}

int CTaskSs::OnFrame(int, const CScreanshotFrame& frame, int) {
    m_bitmap = CreateGdiplusFromPixels(frame.bits, frame.width, frame.height, QImage::Format_ARGB32_Premultiplied);
    return -1;
}
