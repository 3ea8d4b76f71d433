#include "shell/SingleInstance.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>

#include "common/DataFolder.h"
#include "common/Log.h"

namespace ombrilo::shell {

namespace {
constexpr const char* kActivate = "activate\n";
constexpr int kConnectMs = 1000;
}  // namespace

CSingleInstance::CSingleInstance() = default;
CSingleInstance::~CSingleInstance() = default;

std::string CSingleInstance::SocketPath(std::string* why) {
    const std::string dir = PrivateRuntimeFolder(why);
    if (dir.empty()) return {};
    return dir + "/ombrilo-instance-" + std::to_string(getuid());
}

bool CSingleInstance::PeerIsThisUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred &&
           cred.uid == getuid();
}

CSingleInstance::Result CSingleInstance::Acquire() {
    m_error.clear();
    switch (LockSingleInstance(&m_error)) {
        case InstanceLock::Failed: return Result::Refused;
        case InstanceLock::HeldByOther: {
            // Another process holds the lock: hand it the request.
            std::string why;
            const std::string path = SocketPath(&why);
            if (path.empty()) {
                LogLine(LogLevel::Warning, "shell", "the running instance cannot be reached: " + why);
                return Result::HandedOver;
            }
            QLocalSocket sock;
            sock.connectToServer(QString::fromStdString(path));
            if (sock.waitForConnected(kConnectMs)) {
                if (PeerIsThisUser(int(sock.socketDescriptor()))) {
                    sock.write(kActivate);
                    sock.waitForBytesWritten(kConnectMs);
                } else {
                    LogLine(LogLevel::Warning, "shell", "the instance socket belongs to another user: " + path);
                }
                sock.disconnectFromServer();
            }
            return Result::HandedOver;
        }
        case InstanceLock::Acquired: break;
    }
    std::string why;
    const std::string socketPath = SocketPath(&why);
    if (socketPath.empty()) {
        // Still the instance; a later start just cannot bring it forward.
        LogLine(LogLevel::Warning, "shell", "no private folder for the instance socket: " + why);
        return Result::Instance;
    }
    const QString path = QString::fromStdString(socketPath);
    // We hold the lock, so a socket file left behind is stale.
    QLocalServer::removeServer(path);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) return Result::Instance;  // still the instance, just not reachable
    QObject::connect(m_server.get(), &QLocalServer::newConnection, [this] {
        while (QLocalSocket* sock = m_server->nextPendingConnection()) {
            QObject::connect(sock, &QLocalSocket::disconnected, sock, &QObject::deleteLater);
            if (!PeerIsThisUser(int(sock->socketDescriptor()))) {
                LogLine(LogLevel::Warning, "shell", "refused a connection of another user to the instance socket");
                sock->abort();
                sock->deleteLater();
                continue;
            }
            auto read = [this, sock] {
                const QByteArray data = sock->readAll();
                if (data.contains("activate") && m_onActivate) m_onActivate();
            };
            QObject::connect(sock, &QLocalSocket::readyRead, sock, read);
            if (sock->bytesAvailable() > 0) read();
        }
    });
    return Result::Instance;
}

}  // namespace ombrilo::shell
