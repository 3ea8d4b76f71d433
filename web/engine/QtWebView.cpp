#include "web/engine/QtWebView.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QVariant>
#include <QJsonDocument>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>

#include "common/DataFolder.h"
#include "common/PathUtil.h"
#include "common/Log.h"
#include "common/StrConv.h"
#include "web/AccountModule.h"

namespace ombrilo::web {

namespace {

// One profile for every view: cookies and local storage in the user's own
// data folder, readable by this user only.
QWebEngineProfile* Profile() {
    static QWebEngineProfile* profile = [] {
        std::wstring folder = GetCookieFolder();
        MakeDirTree(folder);
        chmod(StrW2U8(folder).c_str(), 0700);
        auto* p = new QWebEngineProfile(QStringLiteral("Ombrilo"), QCoreApplication::instance());
        p->setPersistentStoragePath(QString::fromStdWString(folder));
        p->setCachePath(QString::fromStdWString(folder + L"cache"));
        p->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        return p;
    }();
    return profile;
}

QString ChannelScript() {
    QFile f(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Asks its view about each main-frame navigation.
class CPage : public QWebEnginePage {
public:
    CPage(QWebEngineProfile* profile, QObject* parent, CQtWebView* view)
        : QWebEnginePage(profile, parent), m_view(view) {}
    CQtWebView* m_view;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (!isMainFrame || !m_view) return true;
        return m_view->OnNavigation(url, type == NavigationTypeLinkClicked);
    }
};

bool IsTrusted(const QUrl& url) { return IsTrustedPageUrl(url.toString().toStdWString()); }

}  // namespace

void CWebBridge::call(const QString& name, const QString& argsJson) {
    if (onCall) onCall(name, argsJson);
}

CQtWebView::CQtWebView(QWidget* parent) {
    m_view = new QWebEngineView(parent);
    auto* page = new CPage(Profile(), m_view, this);
    m_view->setPage(page);
    page->setBackgroundColor(Qt::transparent);
    m_channel = new QWebChannel(page);
    m_bridge = new CWebBridge(page);
    m_bridge->onCall = [this](const QString& n, const QString& a) { OnCall(n, a); };
    m_channel->registerObject(QStringLiteral("ombrilo"), m_bridge);

    QObject::connect(page, &QWebEnginePage::loadStarted, m_view, [this] {
        if (m_listener) m_listener->OnLoadBegin(m_view->url().toString().toStdWString());
    });
    QObject::connect(page, &QWebEnginePage::loadFinished, m_view, [this](bool ok) {
        if (!ok) {
            if (m_listener) m_listener->OnLoadFinished(false);
            return;
        }
        // The document's own size, known even while the view is still 0 x 0;
        // measured before the load is reported so the host can size to it.
        QPointer<QWebEngineView> view(m_view);
        m_view->page()->runJavaScript(
            QStringLiteral("[document.documentElement.scrollWidth, document.documentElement.scrollHeight]"),
            [this, view](const QVariant& v) {
                if (!view) return;
                QVariantList l = v.toList();
                if (l.size() == 2) m_measured = QSize(l[0].toInt(), l[1].toInt());
                if (m_listener) m_listener->OnLoadFinished(true);
            });
    });
    QObject::connect(page, &QWebEnginePage::urlChanged, m_view, [this](const QUrl& u) {
        if (m_listener) m_listener->OnUrlChanged(u.toString().toStdWString());
    });
    QObject::connect(page, &QWebEnginePage::contentsSizeChanged, m_view, [this](const QSizeF&) {
        if (m_listener) m_listener->OnContentSizeChanged();
    });
    // Links that ask for a new window open in the user's browser, never
    // inside the program.
    QObject::connect(page, &QWebEnginePage::newWindowRequested, m_view,
                     [](QWebEngineNewWindowRequest& r) { OpenWebUrl(r.requestedUrl().toString().toStdWString()); });
}

void CQtWebView::UpdateBridgeFor(const QUrl& url) {
    QWebEnginePage* page = m_view->page();
    QWebEngineScriptCollection& scripts = page->scripts();
    for (const QWebEngineScript& old : scripts.find(QStringLiteral("ombrilo-bindings"))) scripts.remove(old);
    m_bridgeOn = IsTrusted(url);
    if (!m_bridgeOn) {
        page->setWebChannel(nullptr);
        return;
    }
    QWebEngineScript script;
    script.setName(QStringLiteral("ombrilo-bindings"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(BuildBindingScript());
    scripts.insert(script);
    page->setWebChannel(m_channel);
}

bool CQtWebView::OnNavigation(const QUrl& url, bool linkClicked) {
    // A link away from the web host opens in the browser; the view stays.
    if (linkClicked && !IsTrusted(url) &&
        (url.scheme() == QStringLiteral("https") || url.scheme() == QStringLiteral("http"))) {
        OpenWebUrl(url.toString().toStdWString());
        return false;
    }
    UpdateBridgeFor(url);
    return true;
}

CQtWebView::~CQtWebView() {
    if (m_bridge) m_bridge->onCall = nullptr;
    if (auto* page = dynamic_cast<CPage*>(m_view->page())) page->m_view = nullptr;
    delete m_view;
}

QWidget* CQtWebView::GetWidget() { return m_view; }

void CQtWebView::BindFunction(const std::wstring& name, Handler handler) { m_functions[name] = std::move(handler); }

void CQtWebView::BindValue(const std::wstring& name, const std::wstring& value) { m_values[name] = value; }

QString CQtWebView::BuildBindingScript() const {
    QString s = QStringLiteral("(function(){\n");
    s += ChannelScript();
    s += QStringLiteral(
        "\nvar pending=[];var bridge=null;\n"
        "function send(name,args){var a=JSON.stringify(Array.prototype.map.call(args,function(x){"
        "return (x===undefined||x===null)?'':String(x);}));"
        "if(bridge){bridge.call(name,a);}else{pending.push([name,a]);}}\n"
        "new QWebChannel(qt.webChannelTransport,function(ch){bridge=ch.objects.ombrilo;"
        "pending.forEach(function(p){bridge.call(p[0],p[1]);});pending=[];});\n");
    for (const auto& [name, handler] : m_functions) {
        QString js = QString::fromStdWString(JsString(name));
        s += QStringLiteral("window[%1]=function(){send(%1,arguments);};\n").arg(js);
    }
    for (const auto& [name, value] : m_values) {
        s += QStringLiteral("window[%1]=function(){return %2;};\n")
                 .arg(QString::fromStdWString(JsString(name)), QString::fromStdWString(JsString(value)));
    }
    s += QStringLiteral(
             "document.addEventListener('mousedown',function(e){if(e.button===0&&e.clientY<=%1)"
             "send('\\u0001caption',[]);},true);\n")
             .arg(m_captionHeight);
    s += QStringLiteral("})();\n");
    return s;
}

void CQtWebView::LoadUrl(const std::wstring& url) {
    const QUrl u(QString::fromStdWString(url));
    UpdateBridgeFor(u);
    m_view->load(u);
}

void CQtWebView::StopLoading() { m_view->stop(); }

void CQtWebView::RunScript(const std::wstring& script) {
    m_view->page()->runJavaScript(QString::fromStdWString(script));
}

QSize CQtWebView::GetContentSize() {
    QSize live = m_view->page()->contentsSize().toSize();
    return live.isEmpty() ? m_measured : live.expandedTo(m_measured);
}

void CQtWebView::OnCall(const QString& name, const QString& argsJson) {
    if (name == QStringLiteral("\u0001caption")) {
        if (m_listener) m_listener->OnCaptionPress();
        return;
    }
    // Only the web host's own pages may call in, whatever reached the channel.
    if (!m_bridgeOn || !IsTrusted(m_view->page()->url())) {
        LogLine(LogLevel::Warning, "web", "a page function was called from a page outside the web host");
        return;
    }
    auto it = m_functions.find(name.toStdWString());
    if (it == m_functions.end() || !it->second) return;
    std::vector<std::wstring> args;
    for (const auto& v : QJsonDocument::fromJson(argsJson.toUtf8()).array())
        args.push_back(v.toString().toStdWString());
    Handler handler = it->second;  // the handler may rebind
    handler(args);
}

void InstallQtWebEngine() {
    SetWebViewFactory(
        [](QWidget* parent) -> std::unique_ptr<IWebView> { return std::make_unique<CQtWebView>(parent); });
}

}  // namespace ombrilo::web
