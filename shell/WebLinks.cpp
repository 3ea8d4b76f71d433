#include "shell/WebLinks.h"

#include <QUrl>

#include "common/StrConv.h"
#include "platform/desktop/FileManager.h"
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

}  // namespace ombrilo::shell
