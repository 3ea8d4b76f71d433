#include "web/AccountModule.h"

#include <unistd.h>

#include <QString>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <cwctype>
#include <fstream>
#include <json/json.h>
#include <mutex>
#include <thread>

#include "common/DataFolder.h"
#include "common/FileIni.h"
#include "common/JsonCpp.h"
#include "common/Log.h"
#include "common/Md5.h"
#include "common/MgrThreadTask.h"
#include "common/PathUtil.h"
#include "common/StoredFile.h"
#include "common/StrConv.h"
#include "common/SysInfo.h"
#include "platform/desktop/FileManager.h"
#include "web/CurlHttpPost.h"

using ombrilo::web::IsWebUrl;
using ombrilo::web::OpenWebUrl;
using ombrilo::web::WebUrlOpener;

namespace {

constexpr wchar_t kSectionConfig[] = L"config";
constexpr wchar_t kSectionService[] = L"service";
constexpr wchar_t kSectionAccount[] = L"account";

std::mutex g_openerLock;
ombrilo::web::WebUrlOpener g_opener = nullptr;

bool XdgOpen(const std::wstring& url) { return ombrilo::desktop::OpenWebAddress(StrW2U8(url)); }

std::wstring Trim(const std::wstring& text) {
    size_t b = 0, e = text.size();
    while (b < e && std::iswspace(text[b])) ++b;
    while (e > b && std::iswspace(text[e - 1])) --e;
    return text.substr(b, e - b);
}

// One usage event on its way to the configured address.
class CTaskEvent : public ITask {
public:
    CTaskEvent(std::string url, std::string caFile, std::string body)
        : m_url(std::move(url)), m_caFile(std::move(caFile)), m_body(std::move(body)) {}
    int Run() override {
        CCurlHttpPost post(m_url.c_str(), m_caFile.c_str(), 5000, 10000, false);
        post.SetBody(m_body);
        // A lost event is the module's affair; the program never learns of it.
        return post.performGuarded() ? 0 : 1;
    }
    bool Stop() override { return false; }

private:
    std::string m_url, m_caFile, m_body;
};

}  // namespace

// The module itself: every answer is read from the configuration file again.
class CLocalAccount : public IAccountConfig,
                      public IAccountProduct,
                      public IAccountWebPage,
                      public IAccountUser,
                      public IAccountEventSink {
public:
    explicit CLocalAccount(CAccountModule* owner) : m_owner(owner) { m_events.SetMaxActive(1); }

    std::wstring Read(const wchar_t* section, const std::wstring& key) {
        std::wstring value;
        ProfileReadString(m_owner->GetConfigIniPath(), section, key, value);
        return value;
    }

    // IAccountConfig
    std::wstring GetLatestVersion() override { return Trim(Read(kSectionConfig, L"LatestVersion")); }
    std::wstring GetHomePageUrl() override {
        std::wstring url = Trim(Read(kSectionConfig, L"HomePageUrl"));
        return IsWebUrl(url) ? url : std::wstring();
    }
    bool IsAdEnabled() override { return WToI(Read(kSectionConfig, L"AdEnabled")) != 0; }
    std::wstring GetReportSwitch() override { return Read(kSectionConfig, L"ReportSwitch"); }
    std::wstring GetValue(const std::wstring& key) override { return Read(kSectionConfig, key); }

    // IAccountProduct
    std::wstring GetVersion() override {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_version;
    }
    std::wstring GetVersionInfo() override { return L"Ombrilo " + GetVersion() + L" (Linux)"; }
    std::wstring GetMachineCode() override {
        // A digest, so the machine's own identifier never leaves it.
        std::ifstream f("/etc/machine-id");
        std::string id;
        std::getline(f, id);
        if (id.empty()) return {};
        std::string salted = "Ombrilo/" + id;
        unsigned char digest[16];
        MD5Buffer(salted.data(), salted.size(), digest);
        wchar_t hex[33];
        MD5DigestToHex(digest, hex, sizeof(hex), true);
        return hex;
    }
    void SetVersion(const std::wstring& v) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_version = v;
    }

    // IAccountWebPage
    std::wstring BuildPageUrl(const std::wstring& json, const std::wstring& path, const std::wstring& host) override {
        std::wstring base = Trim(host);
        if (!ombrilo::web::IsServiceUrl(base)) return {};
        if (base.back() != L'/') base += L'/';
        return base + path + L"param=" + StrU82W(UrlEncode(StrW2U8(json), 0));
    }
    bool OpenPage(const std::wstring& title, const std::wstring& source, int flags, const std::wstring& host) override {
        Json::Value v(Json::objectValue);
        v["title"] = StrW2U8(title);
        v["source"] = StrW2U8(source);
        std::wstring url = BuildPageUrl(WriteValueWide(v, false), L"Index/Page/Open?", host);
        return !url.empty() && OpenWebUrl(url);
    }
    std::wstring GetSystemInfo() override {
        Json::Value v(Json::objectValue);
        v["product"] = "Ombrilo";
        v["version"] = StrW2U8(GetVersion());
        v["os"] = StrW2U8(CSysInfo::GetOsName());
        v["bits"] = CSysInfo::GetOsBits();
        v["threads"] = static_cast<int>(std::thread::hardware_concurrency());
        return WriteValueWide(v, false);
    }

    // IAccountUser
    std::wstring GetUserId() override { return Trim(Read(kSectionAccount, L"UserId")); }

    // IAccountEventSink: POST to the configured address, else one JSON line
    // in the log folder; nothing leaves the machine unless configured.
    void Report(const std::wstring& kind, const std::wstring& json) override {
        std::wstring url = Trim(Read(kSectionService, L"EventUrl"));
        if (!url.empty()) {
            // Events name the machine: never in clear text over the network.
            if (!ombrilo::web::IsServiceUrl(url)) return;
            std::string body = BuildQueryString({{"kind", StrW2U8(kind)}, {"data", StrW2U8(json)}}, true);
            static std::atomic<int> counter{0};
            m_events.AddTask(L"event" + std::to_wstring(++counter),
                             std::make_shared<CTaskEvent>(StrW2U8(url), StrW2U8(GetCaFile()), body));
            return;
        }
        Json::Value line(Json::objectValue);
        line["kind"] = StrW2U8(kind);
        line["data"] = StrW2U8(json);
        std::lock_guard<std::mutex> lock(m_lock);
        MakeDirTree(GetLogFolder());
        int fd = ombrilo::OpenLogFileForAppend(StrW2U8(GetLogFolder() + L"usage-events.jsonl"));
        if (fd < 0) return;
        const std::string text = WriteValue(line, false) + "\n";
        bool whole = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        close(fd);
        if (!whole)
            ombrilo::LogLine(ombrilo::LogLevel::Warning, "web", "a usage event was not written to the local record");
    }

    std::wstring GetCaFile() { return Trim(Read(kSectionService, L"CaFile")); }

    void WaitEvents() {
        while (m_events.IsBusy(true)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

private:
    CAccountModule* m_owner;
    std::mutex m_lock;
    std::wstring m_version = StrU82W(OMBRILO_VERSION);
    CMgrThreadTask m_events;
};

CAccountModule* CAccountModule::Instance() {
    static CAccountModule* instance = new CAccountModule();  // never freed, like the module itself
    return instance;
}

CAccountModule::CAccountModule() : m_configIniPath(GetDataConfigIniPath()) {
    m_module = std::make_shared<CLocalAccount>(this);
}

void CAccountModule::Init(const std::wstring& host, const std::wstring& configIniPath) {
    m_host = host;
    if (!configIniPath.empty()) m_configIniPath = configIniPath;
}

IAccountConfig* CAccountModule::GetConfig() { return m_module.get(); }
IAccountProduct* CAccountModule::GetProductInfo() { return m_module.get(); }
IAccountWebPage* CAccountModule::GetWebPage() { return m_module.get(); }
IAccountUser* CAccountModule::GetAccount() { return m_module.get(); }
IAccountEventSink* CAccountModule::GetEventReport() { return m_module.get(); }

std::wstring CAccountModule::GetHost() const {
    if (!m_host.empty()) return m_host;
    std::wstring host;
    ProfileReadString(m_configIniPath, kSectionService, L"WebHost", host);
    return Trim(host);
}

std::wstring CAccountModule::GetAboutPageUrl() {
    // Each value quoted by the JSON writer, so a quote in it cannot change the
    // text's meaning; the members keep their order.
    std::string json = "{\"u_id\":" + Json::valueToQuotedString(StrW2U8(GetAccount()->GetUserId()).c_str()) +
                       ",\"theme\":" + Json::valueToQuotedString(StrW2U8(m_theme).c_str()) + ",\"dev\":\"soui\"}";
    return GetWebPage()->BuildPageUrl(StrU82W(json), L"Index/UserLogin/About?", GetHost());
}

void CAccountModule::SetProductVersion(const std::wstring& version) { m_module->SetVersion(version); }
void CAccountModule::WaitEventsDelivered() { m_module->WaitEvents(); }

namespace ombrilo::web {

bool IsWebUrl(const std::wstring& url) {
    auto starts = [&](const wchar_t* prefix) {
        size_t n = std::wcslen(prefix);
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (static_cast<wchar_t>(std::towlower(url[i])) != prefix[i]) return false;
        return true;
    };
    if (!starts(L"http://") && !starts(L"https://")) return false;
    for (wchar_t c : url)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

namespace {

QUrl ParseWebUrl(const std::wstring& url) {
    if (!IsWebUrl(url)) return QUrl();
    QUrl u(QString::fromStdWString(url), QUrl::StrictMode);
    return u.isValid() && !u.host().isEmpty() ? u : QUrl();
}

bool IsLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || host == QStringLiteral("::1"))
        return true;
    // 127.0.0.0/8 in dotted-quad form.
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts[0] != QStringLiteral("127")) return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok || n < 0 || n > 255 || part.isEmpty() || part.size() > 3) return false;
    }
    return true;
}

}  // namespace

bool IsServiceUrl(const std::wstring& url) {
    QUrl u = ParseWebUrl(url);
    if (u.isEmpty()) return false;
    return u.scheme() == QStringLiteral("https") || IsLoopbackHost(u.host());
}

bool IsTrustedPageUrl(const std::wstring& url) {
    std::wstring host = CAccountModule::Instance()->GetHost();
    if (!IsServiceUrl(host)) return false;
    QUrl trusted = ParseWebUrl(host), page = ParseWebUrl(url);
    if (page.isEmpty()) return false;
    return page.scheme() == trusted.scheme() && page.host().compare(trusted.host(), Qt::CaseInsensitive) == 0 &&
           page.port(page.scheme() == QStringLiteral("https") ? 443 : 80) ==
               trusted.port(trusted.scheme() == QStringLiteral("https") ? 443 : 80);
}

bool OpenWebUrl(const std::wstring& url) {
    if (!IsWebUrl(url)) return false;
    WebUrlOpener opener;
    {
        std::lock_guard<std::mutex> lock(g_openerLock);
        opener = g_opener;
    }
    return opener ? opener(url) : XdgOpen(url);
}

void SetWebUrlOpener(WebUrlOpener opener) {
    std::lock_guard<std::mutex> lock(g_openerLock);
    g_opener = opener;
}

}  // namespace ombrilo::web
