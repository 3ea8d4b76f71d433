#include "shell/SingleInstance.h"

#include <unistd.h>

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>

#include "common/DataFolder.h"

namespace ombrilo::shell {

namespace {
constexpr const char* kActivate = "activate\n";
constexpr int kConnectMs = 1000;
}  // namespace

CSingleInstance::CSingleInstance() = default;
CSingleInstance::~CSingleInstance() = default;

std::string CSingleInstance::SocketPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string dir = runtime && *runtime ? runtime : "/tmp";
    return dir + "/ombrilo-instance-" + std::to_string(getuid());
}

bool CSingleInstance::Acquire() {
    const QString path = QString::fromStdString(SocketPath());
    if (CheckSingleInstance()) {
        // Another process holds the lock: hand it the request.
        QLocalSocket sock;
        sock.connectToServer(path);
        if (sock.waitForConnected(kConnectMs)) {
            sock.write(kActivate);
            sock.waitForBytesWritten(kConnectMs);
            sock.disconnectFromServer();
        }
        return false;
    }
    // We hold the lock, so a socket file left behind is stale.
    QLocalServer::removeServer(path);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) return true;  // still the instance, just not reachable
    QObject::connect(m_server.get(), &QLocalServer::newConnection, [this] {
        while (QLocalSocket* sock = m_server->nextPendingConnection()) {
            auto read = [this, sock] {
                const QByteArray data = sock->readAll();
                if (data.contains("activate") && m_onActivate) m_onActivate();
            };
            QObject::connect(sock, &QLocalSocket::readyRead, sock, read);
            QObject::connect(sock, &QLocalSocket::disconnected, sock, &QObject::deleteLater);
            if (sock->bytesAvailable() > 0) read();
        }
    });
    return true;
}

}  // namespace ombrilo::shell
