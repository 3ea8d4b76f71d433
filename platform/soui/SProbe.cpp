// A read-only window probe for the user-journey tests: with OMBRILO_TEST_PROBE
// set to a socket path, the program answers where its windows and named
// elements are on the screen, so that a test clicks the real buttons without
// knowing pixels. It tells only geometry and names, changes nothing, and
// listens only for the same user. Never set outside tests.
#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

#include "platform/soui/SApp.h"
#include "platform/soui/SHostWnd.h"

namespace SOUI {

namespace {

struct Host {
    HWND handle;
    SHostWnd* host;
};

// Live hosts, oldest first (handles only grow).
std::vector<Host> Hosts() {
    std::vector<Host> out;
    std::vector<HWND> all = handles::All();
    std::sort(all.begin(), all.end());
    for (HWND h : all)
        if (auto* host = dynamic_cast<SHostWnd*>(handles::Lookup(h)); host && host->GetHostWidget())
            out.push_back({h, host});
    return out;
}

bool Shown(QWidget* w) { return w && w->isVisible() && w->window()->isVisible() && !w->window()->isMinimized(); }

SWindow* FindShown(QWidget* parent, const QString& name) {
    for (QObject* o : parent->children()) {
        auto* w = dynamic_cast<QWidget*>(o);
        if (!w || !w->isVisible()) continue;
        if (auto* s = dynamic_cast<SWindow*>(w); s && ToQString(s->GetName()) == name) return s;
        if (SWindow* found = FindShown(w, name)) return found;
    }
    return nullptr;
}

QString HostLabel(SHostWnd* host) {
    QString layout = ToQString(host->GetLayoutId());
    return layout.isEmpty() ? QStringLiteral("-") : layout;
}

// Shown top-levels that are no kit host: the desktop's pickers (file, folder,
// font and colour dialogs) and pop-up lists, oldest first as Qt lists them.
std::vector<QWidget*> OtherWindows() {
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->property("soui_host").isValid() && Shown(w) &&
            (qobject_cast<QDialog*>(w) || w->windowType() == Qt::Popup))
            out.push_back(w);
    return out;
}

// "PICKER:<class>" (e.g. PICKER:QFileDialog) or "POPUP".
QString OtherLabel(QWidget* w) {
    if (!qobject_cast<QDialog*>(w)) return QStringLiteral("POPUP");
    return QStringLiteral("PICKER:") + QString::fromLatin1(w->metaObject()->className());
}

// The X window the server shows for a top-level: its platform window's, which
// stays current when the widget's flags change after it was made.
quint64 NativeId(QWidget* w) {
    QWindow* h = w->windowHandle();
    return h ? quint64(h->winId()) : quint64(w->winId());
}

QString Rect(QWidget* w) {
    QPoint p = w->mapToGlobal(QPoint(0, 0));
    return QStringLiteral("%1 %2 %3 %4").arg(p.x()).arg(p.y()).arg(w->width()).arg(w->height());
}

// A point of top whose topmost child there is a host of its own (a video
// preview): those draw outside Qt. Elements stacked above such a host (a
// panel over a full-window preview) are painted by Qt and count.
bool OnNativeHost(QWidget* top, const QPoint& p) {
    for (QWidget* w = top->childAt(p); w && w != top; w = w->parentWidget())
        if (w->property("soui_host").isValid()) return true;
    return false;
}

// Points of a shown top-level as it paints itself, to compare with what the
// screen shows there: "x y rrggbb" in screen coordinates, a grid of cols x
// rows. Native child surfaces (video previews) draw outside Qt and are left
// out, and so are see-through pixels.
QString Pixels(QWidget* top, int cols, int rows) {
    QImage img = top->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QPoint origin = top->mapToGlobal(QPoint(0, 0));
    QString out;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            QPoint p((2 * c + 1) * top->width() / (2 * cols), (2 * r + 1) * top->height() / (2 * rows));
            if (!img.rect().contains(p) || OnNativeHost(top, p)) continue;
            QRgb px = img.pixel(p);
            if (qAlpha(px) == 0) continue;
            out += QStringLiteral("%1 %2 %3\n")
                       .arg(origin.x() + p.x())
                       .arg(origin.y() + p.y())
                       .arg(px & 0xFFFFFF, 6, 16, QLatin1Char('0'));
        }
    return out;
}

// "hosts": one line per shown top-level host, oldest first, then the shown
// pickers and pop-up lists:
//   <X window id> <x> <y> <w> <h> <layout id, PICKER:<class> or POPUP> <title>
// "rect [<layout id>|]<element name>": the newest shown match, "x y w h", or
//   "none".
// "pixels <X window id>": Pixels() of that shown host, ended by ".".
QByteArray Answer(const QByteArray& line) {
    const QString req = QString::fromUtf8(line).trimmed();
    QString out;
    if (req == QLatin1String("hosts")) {
        for (const Host& h : Hosts()) {
            QWidget* w = h.host->GetHostWidget();
            if (!w->isWindow() || !Shown(w)) continue;
            out += QStringLiteral("%1 %2 %3 %4\n")
                       .arg(NativeId(w))
                       .arg(Rect(w), HostLabel(h.host), ToQString(h.host->GetWindowText()));
        }
        for (QWidget* o : OtherWindows())
            out += QStringLiteral("%1 %2 %3 %4\n").arg(NativeId(o)).arg(Rect(o), OtherLabel(o), o->windowTitle());
        return (out + QStringLiteral(".\n")).toUtf8();
    }
    if (req.startsWith(QLatin1String("pixels "))) {
        const quint64 xid = req.mid(7).trimmed().toULongLong();
        for (const Host& h : Hosts()) {
            QWidget* w = h.host->GetHostWidget();
            if (w->isWindow() && Shown(w) && NativeId(w) == xid) out = Pixels(w, 16, 10);
        }
        for (QWidget* o : OtherWindows())
            if (NativeId(o) == xid) out = Pixels(o, 16, 10);
        return (out + QStringLiteral(".\n")).toUtf8();
    }
    if (req.startsWith(QLatin1String("rect "))) {
        QString what = req.mid(5).trimmed(), layout;
        if (int bar = what.indexOf(QLatin1Char('|')); bar >= 0) {
            layout = what.left(bar);
            what = what.mid(bar + 1);
        }
        std::vector<Host> hosts = Hosts();
        for (auto it = hosts.rbegin(); it != hosts.rend(); ++it) {
            QWidget* w = it->host->GetHostWidget();
            if (!Shown(w) || (!layout.isEmpty() && HostLabel(it->host) != layout)) continue;
            if (SWindow* el = FindShown(w, what)) return (Rect(el) + QStringLiteral("\n")).toUtf8();
        }
        return "none\n";
    }
    return "?\n";
}

}  // namespace

void StartTestProbe() {
    const QString path = qEnvironmentVariable("OMBRILO_TEST_PROBE");
    if (path.isEmpty() || !QCoreApplication::instance()) return;
    static QLocalServer* server = nullptr;
    if (server) return;
    QLocalServer::removeServer(path);
    server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) return;
    QObject::connect(server, &QLocalServer::newConnection, server, [] {
        while (QLocalSocket* sock = server->nextPendingConnection()) {
            QObject::connect(sock, &QLocalSocket::disconnected, sock, &QObject::deleteLater);
            QObject::connect(sock, &QLocalSocket::readyRead, sock, [sock] {
                while (sock->canReadLine()) sock->write(Answer(sock->readLine()));
            });
        }
    });
}

}  // namespace SOUI
