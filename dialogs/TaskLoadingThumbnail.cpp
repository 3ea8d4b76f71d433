#include "dialogs/TaskLoadingThumbnail.h"

#include <QImage>

#include "common/GdiScreenGrab.h"
#include "platform/soui/SHostWnd.h"
#include "uikit/WindowBitmap.h"

using namespace SOUI;

CTaskLoadingThumbnail::CTaskLoadingThumbnail(std::shared_ptr<CWindowBitmap> picture, HWND notify, XWnd source)
    : m_picture(std::move(picture)), m_notify(notify), m_source(source) {}

int CTaskLoadingThumbnail::Run() {
    if (!m_running) return 0;
    {
        // Own X connection per grabber, so the worker never shares the UI's.
        CGdiScreenGrab grab;
        if (grab.SetWholeSource(m_source) == 0) {
            QImage picture = grab.GrabToBitmap();
            if (!picture.isNull() && m_picture)
                m_picture->OnFrameBitmap(picture, m_area.left, m_area.top, m_area.right, m_area.bottom);
        }
    }
    if (m_running && IsWindow(m_notify)) PostMessage(m_notify, kMsgThumbnailReady, 0, LPARAM(m_param));
    return 1;
}

bool CTaskLoadingThumbnail::Stop() {
    m_running = false;
    return true;
}
