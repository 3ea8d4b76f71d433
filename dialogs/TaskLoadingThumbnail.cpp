#include "dialogs/TaskLoadingThumbnail.h"

#include <QImage>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "common/GdiScreenGrab.h"
#include "modes/TaskSs.h"
#include "platform/soui/SHostWnd.h"
#include "platform/x11/WindowGrabber.h"
#include "platform/x11/X11Display.h"
#include "uikit/WindowBitmap.h"

using namespace SOUI;

namespace {

namespace x11 = ombrilo::x11;

// The window's own pixels through XComposite, so that what covers it does
// not show. A window that nobody redirected yet gets its contents only once
// its program has answered the exposure, hence the short waits. Null when
// the window gives nothing (gone, unmapped, still clear) or the task was
// stopped meanwhile.
QImage GrabWindowOwnPixels(XWnd source, const std::atomic<bool>& running) {
    std::unique_ptr<x11::DisplayConnection> conn;
    std::unique_ptr<x11::WindowGrabber> grabber;
    {
        std::lock_guard<std::recursive_mutex> guard(x11::ConnectionLock());
        conn = std::make_unique<x11::DisplayConnection>();
        if (*conn) grabber = std::make_unique<x11::WindowGrabber>(conn->get());
    }
    QImage picture;
    if (grabber) {
        grabber->Target(static_cast<x11::XWindow>(source));
        // A frame with an alpha channel starts out clear until its window
        // manager and program have drawn into it: try again for a while.
        for (int attempt = 0; attempt < 10 && running; ++attempt) {
            for (int i = 0; i < 5 && running; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::vector<uint8_t> pixels;
            int w = 0, h = 0;
            bool premultiplied = false;
            if (!running || !grabber->Grab(pixels, w, h, &premultiplied) || w <= 0 || h <= 0) break;
            bool drawn = !premultiplied;
            for (size_t i = 3; !drawn && i < pixels.size(); i += 4) drawn = pixels[i] != 0;
            if (!drawn) continue;
            QImage view(pixels.data(), w, h, w * 4,
                        premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
            picture = view.copy();
            break;
        }
    }
    std::lock_guard<std::recursive_mutex> guard(x11::ConnectionLock());
    grabber.reset();
    conn.reset();
    return picture;
}

}  // namespace

CTaskLoadingThumbnail::CTaskLoadingThumbnail(std::shared_ptr<CWindowBitmap> picture, HWND notify, XWnd source)
    : m_picture(std::move(picture)), m_notify(notify), m_source(source) {}

int CTaskLoadingThumbnail::Run() {
    if (!m_running) return 0;
    QImage picture;
    if (IsWinrtScreanshotSupport()) picture = GrabWindowOwnPixels(m_source, m_running);
    if (picture.isNull() && m_running) {
        // Own X connection per grabber, so the worker never shares the UI's.
        CGdiScreenGrab grab;
        if (grab.SetWholeSource(m_source) == 0) picture = grab.GrabToBitmap();
    }
    if (!picture.isNull() && m_picture)
        m_picture->OnFrameBitmap(picture, m_area.left, m_area.top, m_area.right, m_area.bottom);
    if (m_running && IsWindow(m_notify)) PostMessage(m_notify, kMsgThumbnailReady, 0, LPARAM(m_param));
    return 1;
}

bool CTaskLoadingThumbnail::Stop() {
    m_running = false;
    return true;
}
