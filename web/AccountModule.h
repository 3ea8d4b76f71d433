#pragma once
// The account-and-configuration module and its five interfaces. Here the
// module is our own: its answers come from "config.ini" in the data folder
// (section [config]), which names no server by default. Without an address a
// feature that needs one does nothing.
#include <memory>
#include <string>

class IAccountConfig {
public:
    virtual ~IAccountConfig() = default;
    virtual std::wstring GetLatestVersion() = 0;
    virtual std::wstring GetHomePageUrl() = 0;
    virtual bool IsAdEnabled() = 0;
    virtual std::wstring GetReportSwitch() = 0;
    // Empty for a key the configuration does not hold.
    virtual std::wstring GetValue(const std::wstring& key) = 0;
};

class IAccountProduct {
public:
    virtual ~IAccountProduct() = default;
    virtual std::wstring GetVersion() = 0;
    virtual std::wstring GetVersionInfo() = 0;
    virtual std::wstring GetMachineCode() = 0;
};

class IAccountWebPage {
public:
    virtual ~IAccountWebPage() = default;
    // host + path + "param=" + the URL-encoded JSON; empty without a web host.
    virtual std::wstring BuildPageUrl(const std::wstring& json, const std::wstring& path, const std::wstring& host) = 0;
    virtual bool OpenPage(const std::wstring& title, const std::wstring& source, int flags,
                          const std::wstring& host) = 0;
    virtual std::wstring GetSystemInfo() = 0;
};

class IAccountUser {
public:
    virtual ~IAccountUser() = default;
    virtual std::wstring GetUserId() = 0;
};

class IAccountEventSink {
public:
    virtual ~IAccountEventSink() = default;
    virtual void Report(const std::wstring& kind, const std::wstring& json) = 0;
};

class CLocalAccount;

class CAccountModule {
public:
    static CAccountModule* Instance();

    // Start-up hands over the web-service host and the configuration path.
    void Init(const std::wstring& host, const std::wstring& configIniPath);

    IAccountConfig* GetConfig();
    IAccountProduct* GetProductInfo();
    IAccountWebPage* GetWebPage();
    IAccountUser* GetAccount();
    IAccountEventSink* GetEventReport();

    std::wstring GetAboutPageUrl();
    std::wstring GetConfigIniPath() const { return m_configIniPath; }
    // The host start-up gave, else [service] WebHost of the configuration.
    std::wstring GetHost() const;
    void SetThemeName(const std::wstring& theme) { m_theme = theme; }

    // The running version is the build's; tests set another one.
    void SetProductVersion(const std::wstring& version);
    // Waits until the usage events handed to the sink so far are delivered.
    void WaitEventsDelivered();

private:
    CAccountModule();
    std::wstring m_host;
    std::wstring m_configIniPath;
    std::wstring m_theme = L"default";
    std::shared_ptr<CLocalAccount> m_module;
};

namespace ombrilo::web {

// Only http and https addresses are ever opened or handed to a page.
bool IsWebUrl(const std::wstring& url);
// An address the program may send data to or show with its page functions:
// https, or plain http to this machine (127.0.0.0/8, localhost, ::1).
bool IsServiceUrl(const std::wstring& url);
// A page of the configured web host's origin (scheme, host and port), which
// alone gets the page functions.
bool IsTrustedPageUrl(const std::wstring& url);
// Opens an http(s) address in the user's browser (xdg-open, no shell);
// false and nothing started for anything else.
bool OpenWebUrl(const std::wstring& url);
// Tests replace the opener; null restores xdg-open.
using WebUrlOpener = bool (*)(const std::wstring& url);
void SetWebUrlOpener(WebUrlOpener opener);

}  // namespace ombrilo::web
