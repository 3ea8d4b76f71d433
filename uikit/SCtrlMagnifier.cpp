#include "uikit/SCtrlMagnifier.h"

#include "common/GdiScreenGrab.h"
#include "common/MonitorInfo.h"
#include "common/WindowHelpers.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SHostWnd.h"
#include "platform/soui/SMessage.h"
#include "platform/x11/Pointer.h"
#include "platform/x11/X11Display.h"

#include <QPainter>

#include <sstream>

namespace SOUI {
namespace {

// Names the capture tasks of every magnifier; touched on the UI thread only.
int g_captureCounter = 0;

// One grabber for all magnifiers; a lock keeps two controls' workers apart.
std::mutex g_grabLock;
CGdiScreenGrab& SharedGrab() {
    static CGdiScreenGrab grab;
    return grab;
}

QRect ToQ(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

}  // namespace

void CMagnifierFrame::Update(const QImage& picture, const CRect& dest) {
    if (picture.isNull()) return;
    std::lock_guard<std::mutex> g(m_lock);
    m_picture = picture;
    m_dest = dest;
}

void CMagnifierFrame::Draw(QPainter& p) {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_picture.isNull()) return;
    p.drawImage(ToQ(m_dest), m_picture);
}

bool CMagnifierFrame::HasPicture() {
    std::lock_guard<std::mutex> g(m_lock);
    return !m_picture.isNull();
}

CRect CMagnifierFrame::GetDestRect() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_dest;
}

QImage CMagnifierFrame::GetPicture() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_picture;
}

void CTaskScreanshot::CalcAreas(const CPoint& p, const CRect& controlRect, const CRect& screen, int zoom, CRect& G,
                                CRect& D) {
    zoom = std::max(1, zoom);
    int s = controlRect.Width() / zoom / zoom;
    auto keep = [](int v, int lo, int hi) { return v < lo ? lo : (v >= hi ? hi : v); };
    G = CRect(keep(p.x - s, screen.left, screen.right), keep(p.y - s, screen.top, screen.bottom),
              keep(p.x + s, screen.left, screen.right), keep(p.y + s, screen.top, screen.bottom));
    D = controlRect;
    if (G.left <= screen.left)
        D.left = D.right - G.Width() * zoom;
    else if (G.right >= screen.right)
        D.right = D.left + G.Width() * zoom;
    if (G.top <= screen.top)
        D.top = D.bottom - G.Height() * zoom;
    else if (G.bottom >= screen.bottom)
        D.bottom = D.top + G.Height() * zoom;
}

int CTaskScreanshot::Run() {
    int x = 0, y = 0;
    {
        ombrilo::x11::DisplayConnection conn;
        if (conn) ombrilo::x11::GetPointerPosition(conn.get(), x, y);
    }
    CRect G, D;
    CalcAreas(CPoint(x, y), m_controlRect, m_screenRect, m_zoom, G, D);
    QImage picture;
    if (!G.IsRectEmpty()) {
        std::lock_guard<std::mutex> g(g_grabLock);
        CGdiScreenGrab& grab = SharedGrab();
        if (grab.SetArea(0, G.left, G.top, G.right, G.bottom) == 0) picture = grab.GrabToBitmap();
    }
    if (m_frame) m_frame->Update(picture, D);
    if (m_running && IsWindow(m_host))
        PostMessage(m_host, UM_MAGNIFIER_CAPTURED, 0, reinterpret_cast<LPARAM>(m_control));
    return 1;
}

bool CTaskScreanshot::Stop() {
    m_running = false;
    return true;
}

SCtrlMagnifier::SCtrlMagnifier() {
    CRect u;  // the union starts from the empty rectangle at 0,0
    for (const SysRect& r : EnumMonitorRects()) {
        u.left = std::min(u.left, int(r.left));
        u.top = std::min(u.top, int(r.top));
        u.right = std::max(u.right, int(r.right));
        u.bottom = std::max(u.bottom, int(r.bottom));
    }
    m_screenRect = u;
    m_tasks.SetMaxActive(1);
}

SCtrlMagnifier::~SCtrlMagnifier() { m_tasks.StopAll(true); }

int SCtrlMagnifier::ZoomAtScale(int zoom, int scale) { return ScalePercent(zoom, scale); }

int SCtrlMagnifier::GetZoom() const {
    SHostWnd* host = GetContainer();
    return ZoomAtScale(m_zoom, host ? host->GetScale() : 100);
}

int SCtrlMagnifier::PeekCaptureCounter() { return g_captureCounter; }

int SCtrlMagnifier::StartCapture() {
    auto task = std::make_shared<CTaskScreanshot>();
    task->m_frame = &m_frame;
    task->m_zoom = GetZoom();
    task->m_controlRect = GetWindowRect();
    task->m_screenRect = m_screenRect;
    SHostWnd* host = GetContainer();
    task->m_host = host ? host->m_hWnd : 0;
    task->m_control = this;
    std::wostringstream name;
    name << g_captureCounter++;
    m_tasks.AddTask(name.str(), task, false);
    return 0;
}

void SCtrlMagnifier::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    // The frame's rectangle is in host coordinates; we paint in our own.
    CRect me = GetWindowRect();
    p.save();
    p.translate(-me.left, -me.top);
    m_frame.Draw(p);
    p.restore();
    QRect r = rect();
    p.fillRect(QRect(r.left(), r.top() + r.height() / 2, r.width(), 1), KitColorToQColor(0xFF0A00FF));
    p.fillRect(QRect(r.left() + r.width() / 2, r.top(), 1, r.height()), KitColorToQColor(0xFF0A00FF));
    p.setPen(QPen(KitColorToQColor(0xFFC4C4C4), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

}  // namespace SOUI
