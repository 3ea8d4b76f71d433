#include "shell/WebLinks.h"

#include <QDesktopServices>
#include <QUrl>

#include "common/Log.h"
#include "common/StrConv.h"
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
    return QDesktopServices::openUrl(u);
}

bool OpenSitePage(const std::wstring& url) {
    if (url.empty()) {
        ShowFailureTip(L"提示", {L"未配置网站地址，无法打开该页面。"});
        return false;
    }
    if (OpenWebUrl(url)) return true;
    LogLine(LogLevel::Warning, "shell", "the desktop did not open " + StrW2U8(url));
    ShowFailureTip(L"提示", {L"无法打开网页：", url});
    return false;
}

}  // namespace ombrilo::shell
