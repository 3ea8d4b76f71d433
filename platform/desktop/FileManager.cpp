#include "platform/desktop/FileManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <filesystem>

namespace ombrilo::desktop {

namespace {

std::function<bool(const std::string&)>& Opener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}

bool Launch(const std::string& target) {
    if (Opener()) return Opener()(target);
    return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{QString::fromStdString(target)});
}

}  // namespace

void SetDesktopOpener(std::function<bool(const std::string&)> opener) { Opener() = std::move(opener); }

bool OpenLocalFile(const std::string& utf8Path) {
    if (utf8Path.empty()) return false;
    return Launch(utf8Path);
}

bool ShowFileInFolder(const std::string& utf8Path) {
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
    return Launch(folder.empty() ? std::string(".") : folder.string());
}

}  // namespace ombrilo::desktop
