#include "platform/desktop/Power.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace ombrilo::desktop {

namespace {
const char* kService = "org.freedesktop.login1";
const char* kPath = "/org/freedesktop/login1";
const char* kManager = "org.freedesktop.login1.Manager";
constexpr int kTimeoutMs = 5000;

// One named connection per thread and address: QDBusConnection objects are
// shareable, the name only has to be unique.
QDBusConnection Bus(const std::string& address) {
    if (address.empty()) return QDBusConnection::systemBus();
    static std::mutex m;
    std::lock_guard<std::mutex> lk(m);
    QString name = QStringLiteral("ombrilo-power-") + QString::fromStdString(address);
    QDBusConnection c(name);
    if (c.isConnected()) return c;
    return QDBusConnection::connectToBus(QString::fromStdString(address), name);
}
}  // namespace

LogindPowerService::LogindPowerService(std::string busAddress) : m_address(std::move(busAddress)) {}

namespace {
std::string ErrorText(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ReplyMessage) return {};
    return (reply.errorName() + ": " + reply.errorMessage()).toStdString();
}
}  // namespace

void LogindPowerService::SetLastError(std::string text) {
    std::lock_guard<std::mutex> lk(m_errorLock);
    m_lastError = std::move(text);
}

std::string LogindPowerService::LastError() const {
    std::lock_guard<std::mutex> lk(m_errorLock);
    return m_lastError;
}

int LogindPowerService::InhibitSleep(const std::string& who, const std::string& why) {
    QDBusConnection bus = Bus(m_address);
    if (!bus.isConnected()) {
        SetLastError("no system bus: " + bus.lastError().message().toStdString());
        return -1;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, "Inhibit");
    call << QStringLiteral("sleep:idle") << QString::fromStdString(who) << QString::fromStdString(why)
         << QStringLiteral("block");
    QDBusMessage reply = bus.call(call, QDBus::Block, kTimeoutMs);
    SetLastError(ErrorText(reply));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return -1;
    auto fd = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().first());
    if (!fd.isValid()) {
        SetLastError("the inhibitor came without a descriptor");
        return -1;
    }
    // The message's copy closes with it; keep our own.
    return fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
}

bool LogindPowerService::CallManager(const char* method, bool withInteractive, const std::string& arg) {
    QDBusConnection bus = Bus(m_address);
    if (!bus.isConnected()) {
        SetLastError("no system bus: " + bus.lastError().message().toStdString());
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, method);
    if (!arg.empty()) call << QString::fromStdString(arg);
    if (withInteractive) call << false;
    QDBusMessage reply = bus.call(call, QDBus::Block, kTimeoutMs);
    SetLastError(ErrorText(reply));
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool LogindPowerService::Hibernate() { return CallManager("Hibernate", true); }
bool LogindPowerService::PowerOff() { return CallManager("PowerOff", true); }
bool LogindPowerService::Reboot() { return CallManager("Reboot", true); }

bool LogindPowerService::LogOut() {
    const char* session = std::getenv("XDG_SESSION_ID");
    if (!session || !*session) {
        SetLastError("no session to end (XDG_SESSION_ID is not set)");
        return false;
    }
    return CallManager("TerminateSession", false, session);
}

namespace {
std::atomic<IPowerService*> g_service{nullptr};
}

IPowerService& PowerService() {
    static LogindPowerService logind;
    IPowerService* s = g_service.load();
    return s ? *s : logind;
}

void SetPowerService(IPowerService* service) { g_service = service; }

}  // namespace ombrilo::desktop
