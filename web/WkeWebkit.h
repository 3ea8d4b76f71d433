#pragma once
// The kit's web control (tag "wkeWebkit"): one web view inside a layout. It
// watches each load with a time-out and reports the end of a load as the
// event "on_wkenotify" and as message 0x486 posted to its host (wParam 0
// loaded, -9999 failed, -9998 timed out; lParam the control).
#include <QTimer>
#include <map>
#include <memory>

#include "platform/soui/SWindow.h"
#include "web/IWebView.h"

namespace SOUI {

enum : int { EVT_WKE_NOTIFY = 32071414 };
enum : UINT { UM_WKE_LOADED = 0x486 };
enum : int { WKE_LOAD_OK = 0, WKE_LOAD_FAILED = -9999, WKE_LOAD_TIMEOUT = -9998 };

class EventWkeNotify : public TplEventArgs<EVT_WKE_NOTIFY> {
public:
    // 0 new view, 1 loaded, 2 failed, 3 load begins, 4 load ends, 5 repainted,
    // 6 URL changed, 7 timed out.
    EventWkeNotify(SWindow* sender, int code) : TplEventArgs(sender), nCode(code) {}
    int nCode;
};

class SWkeWebkit : public SWindow, public ombrilo::web::IWebViewListener {
    SOUI_CLASS_NAME(SWkeWebkit, SWindow, L"wkeWebkit")
public:
    SWkeWebkit();
    ~SWkeWebkit() override;

    ombrilo::web::IWebView* GetWebView() const { return m_view.get(); }
    static SWkeWebkit* FromWebView(ombrilo::web::IWebView* view);
    CSize GetContentSize();
    void SetLoadWatch(bool enable) { m_watchEnabled = enable; }
    bool IsLoading() const { return m_loading; }
    const SStringW& GetUrl() const { return m_url; }
    void Reload() { Load(); }

    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    CSize GetDesiredSize(int wHint = -1, int hHint = -1) override;
    void OnDestroy() override;

    // How long a load may take before it counts as timed out (31 s).
    static void SetLoadTimeoutMs(int ms);
    static int GetLoadTimeoutMs();

    // IWebViewListener
    void OnLoadBegin(const std::wstring& url) override;
    void OnLoadFinished(bool ok) override;
    void OnUrlChanged(const std::wstring& url) override;
    void OnContentSizeChanged() override;
    void OnRepaint() override;
    void OnCaptionPress() override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void OnPaint(QPainter& p) override;

private:
    void Load();
    void OnWatchTimeout();
    void Notify(int code);
    void PostResult(int result);
    void ApplyCorner();

    std::unique_ptr<ombrilo::web::IWebView> m_view;
    SStringW m_url;
    int m_corner = 0;
    int m_captionHeight = 40;
    bool m_changeLoad = false;
    bool m_watchEnabled = true;
    bool m_loading = false;
    bool m_timedOut = false;
    QTimer m_watch;
};

}  // namespace SOUI

namespace ombrilo::web {
// Registers the web control with the kit's element factory.
void RegisterWebControls();
}  // namespace ombrilo::web
