#pragma once
// The web view behind the kit's web control: load a URL, report the load's
// end, tell the content size, run scripts, and let the page call native
// functions by name. The Qt WebEngine implementation registers itself as the
// factory (web_engine); without one no view exists and loads fail.
#include <QSize>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace ombrilo::web {

class IWebViewListener {
public:
    virtual ~IWebViewListener() = default;
    virtual void OnLoadBegin(const std::wstring& url) {}
    // ok false: the page failed or finished unsuccessfully.
    virtual void OnLoadFinished(bool ok) = 0;
    virtual void OnUrlChanged(const std::wstring& url) {}
    virtual void OnContentSizeChanged() {}
    virtual void OnRepaint() {}
    // A left press in the page's caption band (top caption-height pixels).
    virtual void OnCaptionPress() {}
};

class IWebView {
public:
    // Called on the UI thread with the call's arguments as texts.
    using Handler = std::function<void(const std::vector<std::wstring>& args)>;

    virtual ~IWebView() = default;
    virtual QWidget* GetWidget() = 0;
    virtual void SetListener(IWebViewListener* listener) = 0;
    // Bindings made before a load are in force in the page that load brings.
    virtual void BindFunction(const std::wstring& name, Handler handler) = 0;
    // A page function that returns value at once (a synchronous answer).
    virtual void BindValue(const std::wstring& name, const std::wstring& value) = 0;
    virtual void LoadUrl(const std::wstring& url) = 0;
    virtual void StopLoading() = 0;
    virtual void RunScript(const std::wstring& script) = 0;
    virtual QSize GetContentSize() = 0;
    virtual void SetCaptionHeight(int pixels) = 0;
};

using WebViewFactory = std::function<std::unique_ptr<IWebView>(QWidget* parent)>;
void SetWebViewFactory(WebViewFactory factory);
// Null when no web engine is installed.
std::unique_ptr<IWebView> CreateWebView(QWidget* parent);

// A text as a JavaScript string literal (JSON-encoded), for building scripts.
std::wstring JsString(const std::wstring& text);

}  // namespace ombrilo::web
