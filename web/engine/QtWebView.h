#pragma once
// The web view on Qt WebEngine. Native functions reach the page through a
// QWebChannel; their stubs (and the values of synchronous functions) are
// injected when the document is created, so a page can call them at once.
#include <QObject>
#include <QString>
#include <QUrl>
#include <map>

#include "web/IWebView.h"

class QWebEngineView;
class QWebChannel;

namespace ombrilo::web {

// The object the page's stubs call through the channel.
class CWebBridge : public QObject {
    Q_OBJECT
public:
    explicit CWebBridge(QObject* parent) : QObject(parent) {}
    std::function<void(const QString& name, const QString& argsJson)> onCall;
public slots:
    void call(const QString& name, const QString& argsJson);
};

class CQtWebView : public IWebView {
public:
    explicit CQtWebView(QWidget* parent);
    ~CQtWebView() override;

    QWidget* GetWidget() override;
    void SetListener(IWebViewListener* listener) override { m_listener = listener; }
    void BindFunction(const std::wstring& name, Handler handler) override;
    void BindValue(const std::wstring& name, const std::wstring& value) override;
    void LoadUrl(const std::wstring& url) override;
    void StopLoading() override;
    void RunScript(const std::wstring& script) override;
    QSize GetContentSize() override;
    void SetCaptionHeight(int pixels) override { m_captionHeight = pixels; }

    // Whether the page functions are in the page at url (only pages of the
    // configured web host's origin get them).
    void UpdateBridgeFor(const QUrl& url);
    // A main-frame navigation: false when the link went to the browser.
    bool OnNavigation(const QUrl& url, bool linkClicked);

private:
    void OnCall(const QString& name, const QString& argsJson);
    QString BuildBindingScript() const;

    QWebEngineView* m_view = nullptr;
    QWebChannel* m_channel = nullptr;
    CWebBridge* m_bridge = nullptr;
    IWebViewListener* m_listener = nullptr;
    std::map<std::wstring, Handler> m_functions;
    std::map<std::wstring, std::wstring> m_values;
    int m_captionHeight = 40;
    bool m_bridgeOn = false;
    QSize m_measured;
};

// Makes CQtWebView the factory of every web control.
void InstallQtWebEngine();

}  // namespace ombrilo::web
