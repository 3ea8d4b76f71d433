#pragma once
// One running program per user: the first start holds the instance lock and
// listens on a local socket; a later start asks it to show its main window
// and ends.
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace ombrilo::shell {

class CSingleInstance {
public:
    enum class Result {
        Instance,    // this process is the instance (it listens when it can)
        HandedOver,  // another one runs: it has been asked to activate itself
        Refused,     // the instance lock cannot be taken: don't start (LastError says why)
    };

    CSingleInstance();
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    Result Acquire();
    const std::string& LastError() const { return m_error; }
    // Called on the main thread when a later start asks for the window.
    void SetActivateHandler(std::function<void()> handler) { m_onActivate = std::move(handler); }
    // The socket's path (per user, in a folder only the user can reach);
    // empty when there is no such folder (`why` then says why).
    static std::string SocketPath(std::string* why = nullptr);
    // True when the process at the other end of a connected local socket
    // runs as this user: nobody else may command the instance, nor be
    // taken for it.
    static bool PeerIsThisUser(int fd);

private:
    std::unique_ptr<QLocalServer> m_server;
    std::function<void()> m_onActivate;
    std::string m_error;
};

}  // namespace ombrilo::shell
