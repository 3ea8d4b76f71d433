#include "shell/WebLinks.h"

#include <QUrl>

#include "common/Log.h"
#include "common/StrConv.h"
#include "platform/desktop/FileManager.h"
#include "shell/MessageHandlers.h"
#include "web/AccountModule.h"

namespace ombrilo::shell {

std::wstring SiteUrl(const std::wstring& path) {
    std::wstring host = CAccountModule::Instance()->GetHost();
    if (host.empty()) return {};
    if (host.find(L"://") == std::wstring::npos) host = L"https://" + host;
    while (!host.empty() && host.back() == L'/') host.pop_back();
    return host + path;
}

bool OpenWebUrl(const std::wstring& url) {
    const QUrl u(QString::fromStdWString(url));
    if (url.empty() || !u.isValid() || (u.scheme() != "https" && u.scheme() != "http")) return false;
    return ombrilo::desktop::OpenWebAddress(StrW2U8(url));
}

bool OpenSitePage(const std::wstring& url) {
    if (url.empty()) {
        ShowFailureTip(L"提示", {L"未配置网站地址，无法打开该页面。"});
        return false;
    }
    const QUrl u(QString::fromStdWString(url));
    if (!u.isValid() || (u.scheme() != "https" && u.scheme() != "http")) {
        LogLine(LogLevel::Warning, "shell", "not a web address: " + StrW2U8(url));
        ShowFailureTip(L"提示", {L"无法打开网页：", url});
        return false;
    }
    // A desktop that cannot open it is told by the opener's own failure tip.
    return OpenWebUrl(url);
}

}  // namespace ombrilo::shell
