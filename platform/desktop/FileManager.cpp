#include "platform/desktop/FileManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <filesystem>

namespace ombrilo::desktop {

namespace {

// An opener that ends with a failure within this time failed to open; a later
// end is the opened program's own (xdg-open may run the program itself).
constexpr qint64 kOpenerVerdictMs = 10000;

std::function<bool(const std::string&)>& Opener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}

OpenFailureFn& Reporter() {
    static OpenFailureFn reporter;
    return reporter;
}

void Report(const OpenFailureFn& onFailure, const OpenFailure& failure) {
    if (onFailure)
        onFailure(failure);
    else if (Reporter())
        Reporter()(failure);
}

bool Launch(const std::string& target, const OpenFailureFn& onFailure) {
    if (Opener()) {
        if (Opener()(target)) return true;
        Report(onFailure, OpenFailure{target, true, 1});
        return false;
    }
    // Not detached: its end tells whether the opening worked. The object
    // deletes itself when the opener ends; until then it leaves it running.
    auto* process = new QProcess();
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments(QStringList{QString::fromStdString(target)});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted(10000)) {
        delete process;
        Report(onFailure, OpenFailure{target, false, 0});
        return false;
    }
    QElapsedTimer started;
    started.start();
    QObject::connect(process, &QProcess::finished, process,
                     [process, target, onFailure, started](int code, QProcess::ExitStatus status) {
                         const bool failed = status != QProcess::NormalExit || code != 0;
                         if (failed && started.elapsed() < kOpenerVerdictMs)
                             Report(onFailure, OpenFailure{target, true, code ? code : -1});
                         process->deleteLater();
                     });
    return true;
}

}  // namespace

void SetDesktopOpener(std::function<bool(const std::string&)> opener) { Opener() = std::move(opener); }

void SetOpenFailureReporter(OpenFailureFn reporter) { Reporter() = std::move(reporter); }

bool OpenLocalFile(const std::string& utf8Path, OpenFailureFn onFailure) {
    if (utf8Path.empty()) return false;
    return Launch(utf8Path, onFailure);
}

bool OpenWebAddress(const std::string& url, OpenFailureFn onFailure) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
    return Launch(url, onFailure);
}

bool ShowFileInFolder(const std::string& utf8Path, OpenFailureFn onFailure) {
    if (utf8Path.empty()) return false;
    static const QString kService = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusConnectionInterface* iface = bus.interface();
        bool present = iface && (iface->isServiceRegistered(kService).value() ||
                                 iface->activatableServiceNames().value().contains(kService));
        if (present) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                kService, QStringLiteral("/org/freedesktop/FileManager1"), kService, QStringLiteral("ShowItems"));
            QString uri = QUrl::fromLocalFile(QString::fromStdString(utf8Path)).toString(QUrl::FullyEncoded);
            call << QStringList{uri} << QString();
            QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
            if (reply.type() == QDBusMessage::ReplyMessage) return true;
        }
    }
    std::filesystem::path folder = std::filesystem::u8path(utf8Path).parent_path();
    return Launch(folder.empty() ? std::string(".") : folder.string(), onFailure);
}

}  // namespace ombrilo::desktop
