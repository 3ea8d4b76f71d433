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
    CSingleInstance();
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // True when this process is the instance (it then listens). False when
    // another one runs: it has been asked to activate itself.
    bool Acquire();
    // Called on the main thread when a later start asks for the window.
    void SetActivateHandler(std::function<void()> handler) { m_onActivate = std::move(handler); }
    // The socket's path (per user, in the runtime folder).
    static std::string SocketPath();

private:
    std::unique_ptr<QLocalServer> m_server;
    std::function<void()> m_onActivate;
};

}  // namespace ombrilo::shell
