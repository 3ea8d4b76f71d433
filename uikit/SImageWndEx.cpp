#include "uikit/SImageWndEx.h"

#include "common/MgrThreadTask.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SHostWnd.h"
#include "platform/soui/SSkin.h"

#include <QPainter>
#include <QPainterPath>

#include <atomic>

namespace SOUI {
namespace {
std::atomic<int> g_loadCounter{0};
}

SImageWndEx::SImageWndEx() : m_bitmap(std::make_shared<CASyncBitmap>()), m_tasks(new CMgrThreadTask(1)) {}

SImageWndEx::~SImageWndEx() {
    // No task outlives the control's manager; each keeps the holder alive itself.
    m_tasks->StopAll(true);
}

void SImageWndEx::OnDestroy() { m_tasks->StopAll(true); }

HRESULT SImageWndEx::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    const wchar_t* n = name.c_str();
    SStringW v = value;
    v.MakeLower();
    if (EqualNoCase(n, L"url")) {
        LoadUrl(value);
        return S_OK;
    }
    if (EqualNoCase(n, L"url_toconn"))
        m_urlToConn = ParseInt(value, 30000);
    else if (EqualNoCase(n, L"url_tosend"))
        m_urlToSend = ParseInt(value, 30000);
    else if (EqualNoCase(n, L"url_torecv"))
        m_urlToRecv = ParseInt(value, 30000);
    else if (EqualNoCase(n, L"url_retries"))
        m_urlRetries = ParseInt(value, 3);
    else if (EqualNoCase(n, L"url_changeLoad"))
        m_urlChangeLoad = ParseInt(value, 0) != 0;
    else if (EqualNoCase(n, L"keepSkinRatio"))
        m_keepSkinRatio = ParseBool(value);
    else if (EqualNoCase(n, L"wndShapeChange"))
        m_wndShapeChange = ParseBool(value);
    else if (EqualNoCase(n, L"filter")) {
        static const wchar_t* const kLevels[] = {L"none", L"low", L"medium", L"high"};
        int f = -1;
        for (int i = 0; i < 4; ++i)
            if (v == kLevels[i]) f = i;
        if (f < 0) return E_INVALIDARG;
        m_filter = f;
    } else if (EqualNoCase(n, L"shape")) {
        if (v == L"none")
            m_keepShape = true;
        else if (v == L"circle")
            m_keepShape = false;
        else
            return E_INVALIDARG;
    } else if (EqualNoCase(n, L"tile")) {
        m_drawMode = std::clamp(ParseInt(value, 0), 0, 2);
    } else if (EqualNoCase(n, L"iconIndex")) {
        m_iconIndex = ParseInt(value, 0);
    } else {
        return SImageWnd::SetAttribute(name, value, bLoading);
    }
    if (!bLoading) update();
    return S_OK;
}

void SImageWndEx::LoadUrl(const SStringW& url) {
    if (m_urlChangeLoad && url == m_url) return;
    CSize target = size().isEmpty() ? GetDesiredSize() : CSize(width(), height());
    m_bitmap->SetActive(!url.empty());
    m_bitmap->SetTarget(m_keepShape, CRect(0, 0, target.cx, target.cy));
    auto task = std::make_shared<CLoadFile>();
    task->m_url = url;
    SHostWnd* host = GetContainer();
    task->m_notify = host ? host->m_hWnd : 0;
    task->m_bitmap = m_bitmap;
    task->m_control = LPARAM(this);
    task->m_timeouts = ombrilo::uikit::UrlTimeouts{m_urlToConn, m_urlToSend, m_urlToRecv};
    task->m_retries = m_urlRetries;
    m_url = url;
    ++m_loads;
    if (url.empty()) {
        update();
        return;
    }
    m_tasks->AddTask(std::to_wstring(++g_loadCounter), task);
}

BOOL SImageWndEx::ProcessSwndMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& lResult) {
    if (msg != UM_IMAGE_LOADED) return SImageWnd::ProcessSwndMessage(msg, wp, lp, lResult);
    update();
    lResult = 0;
    return TRUE;
}

QRect SImageWndEx::SkinRatioRect() const {
    QRect c = ContentRect();
    if (!m_skin) return QRect();
    CSize s = m_skin->GetSkinSize();
    if (s.cx <= 0 || s.cy <= 0) return QRect();
    float q = float(s.cx) / float(s.cy);
    // A skin that already fits keeps its own size (shrunk only, never lost).
    QSize sz(s.cx, s.cy);
    if (s.cx > c.width() || s.cy > c.height()) {
        sz = QSize(c.width(), int(float(c.width()) / q));
        if (sz.height() > c.height()) sz = QSize(int(float(c.height()) * q), c.height());
    }
    QRect r(QPoint(0, 0), sz);
    r.moveCenter(c.center());
    // moveCenter rounds towards the top left on odd differences; keep it exact.
    r.moveTo(c.left() + (c.width() - sz.width()) / 2, c.top() + (c.height() - sz.height()) / 2);
    return r;
}

void SImageWndEx::OnPaint(QPainter& p) {
    p.save();
    if (m_wndShapeChange && !m_keepShape) {
        QPainterPath clip;
        clip.addEllipse(QRectF(rect()));
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(clip);
    }
    DrawBkgnd(p);
    if (m_keepSkinRatio && m_skin) {
        QRect r = SkinRatioRect();
        if (!r.isEmpty()) m_skin->Draw(p, r, m_iconIndex);
    } else if (m_skin) {
        m_skin->Draw(p, rect(), m_iconIndex);
    }
    m_bitmap->Lock();
    QImage pic = m_bitmap->GetBitmap();
    m_bitmap->Unlock();
    if (!pic.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, m_filter > 0);
        if (m_drawMode == 1)
            p.drawImage(QPoint(0, 0), pic);
        else if (m_drawMode == 2)
            p.drawTiledPixmap(rect(), QPixmap::fromImage(pic));
        else
            p.drawImage(rect(), pic);
    }
    p.restore();
}

}  // namespace SOUI
