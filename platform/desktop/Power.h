#pragma once
// Power actions and the sleep inhibitor of the session, behind an interface
// that tests replace. The real one talks to systemd-logind on the system bus.
#include <mutex>
#include <string>

namespace ombrilo::desktop {

class IPowerService {
public:
    virtual ~IPowerService() = default;
    // Blocks sleep and idle until the returned descriptor is closed; -1 when
    // there is no bus or the inhibitor was refused.
    virtual int InhibitSleep(const std::string& who, const std::string& why) = 0;
    virtual bool Hibernate() = 0;
    virtual bool PowerOff() = 0;
    virtual bool Reboot() = 0;
    // Ends the user's session.
    virtual bool LogOut() = 0;
    // Why the last call failed, as the bus or the service said it; empty
    // after a call that succeeded.
    virtual std::string LastError() const { return {}; }
};

// systemd-logind (org.freedesktop.login1). An empty address means the system
// bus; tests pass the address of a bus that carries a stand-in service.
class LogindPowerService : public IPowerService {
public:
    explicit LogindPowerService(std::string busAddress = {});
    int InhibitSleep(const std::string& who, const std::string& why) override;
    bool Hibernate() override;
    bool PowerOff() override;
    bool Reboot() override;
    bool LogOut() override;
    std::string LastError() const override;

private:
    bool CallManager(const char* method, bool withInteractive, const std::string& arg = {});
    void SetLastError(std::string text);
    std::string m_address;
    // The inhibitor is taken on a worker thread, the power calls on the
    // main one.
    mutable std::mutex m_errorLock;
    std::string m_lastError;
};

// The process-wide service: the logind one unless a test installed another.
IPowerService& PowerService();
void SetPowerService(IPowerService* service);  // nullptr restores logind

}  // namespace ombrilo::desktop
