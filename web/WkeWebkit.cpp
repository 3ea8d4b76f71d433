#include "web/WkeWebkit.h"

#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>
#include <QWidget>
#include <QWindow>
#include <mutex>

#include "common/FileIni.h"
#include "common/StrConv.h"
#include "platform/soui/SApp.h"
#include "platform/soui/SHostWnd.h"
#include "platform/soui/SMessage.h"

namespace ombrilo::web {

namespace {
std::mutex g_factoryLock;
WebViewFactory g_factory;
}  // namespace

void SetWebViewFactory(WebViewFactory factory) {
    std::lock_guard<std::mutex> lock(g_factoryLock);
    g_factory = std::move(factory);
}

std::unique_ptr<IWebView> CreateWebView(QWidget* parent) {
    WebViewFactory factory;
    {
        std::lock_guard<std::mutex> lock(g_factoryLock);
        factory = g_factory;
    }
    return factory ? factory(parent) : nullptr;
}

std::wstring JsString(const std::wstring& text) {
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        switch (c) {
            case L'"': out += L"\\\""; break;
            case L'\\': out += L"\\\\"; break;
            case L'\n': out += L"\\n"; break;
            case L'\r': out += L"\\r"; break;
            case L'\t': out += L"\\t"; break;
            case 0x2028: out += L"\\u2028"; break;
            case 0x2029: out += L"\\u2029"; break;
            case L'<': out += L"\\u003c"; break;  // never closes a script element
            default:
                if (c < 0x20)
                    out += FormatString(L"\\u%04x", static_cast<unsigned>(c));
                else
                    out += c;
        }
    }
    return out + L"\"";
}

void RegisterWebControls() {
    if (SOUI::SApplication* app = SOUI::SApplication::getSingletonPtr()) app->RegisterWindowClass<SOUI::SWkeWebkit>();
}

}  // namespace ombrilo::web

namespace SOUI {

namespace {
std::map<ombrilo::web::IWebView*, SWkeWebkit*> g_views;  // UI thread only
int g_loadTimeoutMs = 31000;
}  // namespace

void SWkeWebkit::SetLoadTimeoutMs(int ms) { g_loadTimeoutMs = ms; }
int SWkeWebkit::GetLoadTimeoutMs() { return g_loadTimeoutMs; }

SWkeWebkit::SWkeWebkit() {
    m_watch.setSingleShot(true);
    QObject::connect(&m_watch, &QTimer::timeout, this, [this] { OnWatchTimeout(); });
    m_view = ombrilo::web::CreateWebView(this);
    if (m_view) {
        g_views[m_view.get()] = this;
        m_view->SetListener(this);
        m_view->SetCaptionHeight(m_captionHeight);
        m_view->GetWidget()->setGeometry(rect());
    }
    SWindow::SetAttribute(L"focusable", L"1", TRUE);
}

SWkeWebkit::~SWkeWebkit() { OnDestroy(); }

void SWkeWebkit::OnDestroy() {
    m_watch.stop();
    if (!m_view) return;
    g_views.erase(m_view.get());
    m_view->SetListener(nullptr);
    m_view.reset();
}

SWkeWebkit* SWkeWebkit::FromWebView(ombrilo::web::IWebView* view) {
    auto it = g_views.find(view);
    return it == g_views.end() ? nullptr : it->second;
}

HRESULT SWkeWebkit::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    if (name == L"url") {
        if (m_changeLoad && value == m_url) return S_FALSE;
        m_url = value;
        Load();
        return S_FALSE;
    }
    if (name == L"url_changeLoad") {
        m_changeLoad = WToI(value.c_str()) != 0;
        return S_FALSE;
    }
    if (name == L"corner") {
        m_corner = WToI(value.c_str());
        SWindow::SetAttribute(L"round", FormatString(L"%d,%d", m_corner, m_corner).c_str(), bLoading);
        ApplyCorner();
        return S_FALSE;
    }
    if (name == L"caption_height") {
        m_captionHeight = WToI(value.c_str());
        if (m_view) m_view->SetCaptionHeight(m_captionHeight);
        return S_FALSE;
    }
    return SWindow::SetAttribute(name, value, bLoading);
}

void SWkeWebkit::Load() {
    if (!m_view) return;
    std::wstring url = m_url.c_str();
    bool local = url.size() >= 8 && EqualNoCase(url.substr(0, 8).c_str(), L"file:///");
    if (m_watchEnabled && !url.empty() && !local) {
        m_timedOut = false;
        m_loading = true;
        m_watch.start(g_loadTimeoutMs);
    }
    // An empty address would "load" a blank page and report success.
    if (url.empty()) {
        m_view->StopLoading();
        return;
    }
    m_view->LoadUrl(url);
}

void SWkeWebkit::OnWatchTimeout() {
    if (!m_view || !m_loading) return;
    m_timedOut = true;
    m_view->StopLoading();
    PostResult(WKE_LOAD_TIMEOUT);
    Notify(7);
    m_loading = false;
}

void SWkeWebkit::OnLoadFinished(bool ok) {
    // The engine's own late report of a load that already timed out.
    if (m_timedOut) {
        m_timedOut = false;
        return;
    }
    m_watch.stop();
    m_loading = false;
    // An unsuccessful finish is a failure too, so no one waits on it forever.
    PostResult(ok ? WKE_LOAD_OK : WKE_LOAD_FAILED);
    Notify(ok ? 1 : 2);
    Notify(4);
}

void SWkeWebkit::OnLoadBegin(const std::wstring&) { Notify(3); }
void SWkeWebkit::OnUrlChanged(const std::wstring&) { Notify(6); }
void SWkeWebkit::OnContentSizeChanged() { RequestRelayout(); }
void SWkeWebkit::OnRepaint() {
    Invalidate();
    Notify(5);
}

void SWkeWebkit::OnCaptionPress() {
    // A press in the caption band moves the host window.
    SHostWnd* host = GetContainer();
    QWidget* w = host ? host->GetHostWidget() : nullptr;
    if (w && w->windowHandle()) w->windowHandle()->startSystemMove();
    SetFocus();
}

void SWkeWebkit::Notify(int code) {
    EventWkeNotify evt(this, code);
    FireEvent(evt);
}

void SWkeWebkit::PostResult(int result) {
    SHostWnd* host = GetContainer();
    if (!host || !host->m_hWnd) return;
    SOUI::PostMessage(host->m_hWnd, UM_WKE_LOADED, static_cast<WPARAM>(static_cast<intptr_t>(result)),
                      reinterpret_cast<LPARAM>(this));
}

CSize SWkeWebkit::GetContentSize() {
    if (!m_view) return CSize(0, 0);
    QSize s = m_view->GetContentSize();
    return CSize(s.width(), s.height());
}

CSize SWkeWebkit::GetDesiredSize(int wHint, int hHint) { return GetContentSize(); }

void SWkeWebkit::resizeEvent(QResizeEvent* e) {
    SWindow::resizeEvent(e);
    if (m_view) m_view->GetWidget()->setGeometry(rect());
    ApplyCorner();
}

void SWkeWebkit::ApplyCorner() {
    if (!m_view) return;
    QWidget* w = m_view->GetWidget();
    if (m_corner <= 0 || width() <= 0 || height() <= 0) {
        w->clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_corner, m_corner);
    w->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void SWkeWebkit::OnPaint(QPainter& p) {
    // The view paints itself; only the background shows around it.
    DrawBkgnd(p);
}

}  // namespace SOUI
