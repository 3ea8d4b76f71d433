#include "web/UpdateCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <cwctype>

#include "common/CmdLineParse.h"
#include "common/DataFolder.h"
#include "common/FileIni.h"
#include "common/PathUtil.h"
#include "common/StrConv.h"
#include "common/StrUtil.h"
#include "platform/soui/SApp.h"
#include "platform/soui/SHostWnd.h"
#include "uikit/SDlgTipChina.h"
#include "web/AccountModule.h"

namespace ombrilo::web {

namespace {

std::vector<long long> Components(const std::wstring& v) {
    std::vector<long long> out;
    size_t i = 0;
    while (i <= v.size()) {
        long long n = 0;
        while (i < v.size() && std::iswdigit(v[i])) n = n * 10 + (v[i++] - L'0');
        out.push_back(n);
        while (i < v.size() && v[i] != L'.') ++i;  // a suffix such as "-beta" counts nothing
        ++i;
    }
    return out;
}

std::wstring Tr(const wchar_t* text) {
    SOUI::SApplication* app = SOUI::SApplication::getSingletonPtr();
    return app ? std::wstring(app->tr(text, L"").c_str()) : std::wstring(text);
}

// The program's tip dialog; 1 is its OK (strong) button.
int KitTip(SOUI::HWND owner, const UpdateTip& tip) {
    if (!SOUI::SApplication::getSingletonPtr()) return 0;
    SOUI::SDlgTipChina dlg(tip.title.c_str(), tip.okText.c_str(), tip.cancelText.c_str());
    dlg.AddLine(tip.line.c_str());
    return dlg.DoModal(owner);
}

int StartDetached(const std::wstring& program, const std::vector<std::wstring>& args) {
    std::string path = StrW2U8(program);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return ENOENT;
    if (!S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0) return EACCES;
    QStringList list;
    for (const auto& a : args) list << QString::fromStdWString(a);
    // No shell: each option is one argument.
    return QProcess::startDetached(QString::fromStdWString(program), list) ? 0 : EIO;
}

}  // namespace

int CompareVersion(const std::wstring& a, const std::wstring& b) {
    std::vector<long long> x = Components(a), y = Components(b);
    size_t n = std::max(x.size(), y.size());
    x.resize(n, 0);
    y.resize(n, 0);
    for (size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}

}  // namespace ombrilo::web

using ombrilo::web::Tr;
using ombrilo::web::UpdateTip;

CUpdateCheck::CUpdateCheck()
    : m_tip(&ombrilo::web::KitTip),
      m_start(&ombrilo::web::StartDetached),
      m_probe(&CUpdateCheck::UpdaterCanInstall),
      m_openPage(&ombrilo::web::OpenWebUrl) {}

bool CUpdateCheck::UpdaterCanInstall(const std::wstring& program) {
    QProcess probe;
    probe.start(QString::fromStdWString(program), {QStringLiteral("--can-install")});
    if (!probe.waitForStarted(5000)) return false;
    if (!probe.waitForFinished(5000)) {
        probe.kill();
        probe.waitForFinished(1000);
        return false;
    }
    return probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

void CUpdateCheck::OfferDownloadPage(SOUI::HWND owner, const std::wstring& latest) {
    IAccountConfig* config = CAccountModule::Instance()->GetConfig();
    std::wstring page = config ? TrimWhitespace(config->GetValue(L"DownloadUrl")) : std::wstring();
    if (!ombrilo::web::IsWebUrl(page) && config) page = config->GetHomePageUrl();
    const std::wstring found = FormatString(Tr(L"检测到新版本 %ls。").c_str(), latest.c_str());
    if (!ombrilo::web::IsWebUrl(page)) {
        m_tip(owner, {Tr(L"提示"), found + L" " + Tr(L"本程序无法自动更新，也未配置下载页面。"), Tr(L"确认"), L"", 1});
        return;
    }
    UpdateTip ask{Tr(L"提示"), found + L" " + Tr(L"本程序无法自动更新，是否打开下载页面？"), Tr(L"打开下载页面"),
                  Tr(L"取消"), 1};
    if (m_tip(owner, ask) != 1) return;
    if (!m_openPage || !m_openPage(page))
        m_tip(owner, {Tr(L"提示"), Tr(L"无法打开网页：") + L" " + page, Tr(L"确认"), L"", 1});
}

std::wstring CUpdateCheck::GetDefaultConfigIniPath(const std::wstring& appFile) {
    return GetCommonAppDataFolder() + L"/" + GetFileNameOfPath(appFile, true) + L"/config.ini";
}

std::wstring CUpdateCheck::GetUpdaterPath() {
    std::wstring dir;
    if (!GetExeDir(dir)) return L"VexoUp";
    AppendSeparator(dir);
    return dir + L"VexoUp";
}

std::vector<std::wstring> CUpdateCheck::BuildUpdaterArgs(const std::wstring& urlBase, const std::wstring& verinfo,
                                                         const std::wstring& appFile, long pid,
                                                         const std::wstring& configIniPath) {
    CCmdLineParse cmd;
    cmd.SetOption(L"/urlbasemain", urlBase);
    cmd.SetOption(L"/verinfo", verinfo);
    cmd.SetOption(L"/appfile", appFile);
    cmd.SetOption(L"/ppid", FormatString(L"%ld", pid));
    cmd.SetOption(L"/oversea", L"1");
    if (configIniPath != GetDefaultConfigIniPath(appFile)) cmd.SetOption(L"/inipath", configIniPath);
    std::vector<std::wstring> args;
    for (const auto& [name, value] : cmd.GetOptions()) {
        CCmdLineParse one;
        one.SetOption(name, value);
        std::wstring text;
        one.BuildCmdLine(text);
        args.push_back(text);
    }
    return args;
}

bool CUpdateCheck::CheckUpdate(SOUI::HWND owner, const std::wstring& urlBase, bool manual) {
    CAccountModule* account = CAccountModule::Instance();
    IAccountConfig* config = account->GetConfig();
    IAccountProduct* product = account->GetProductInfo();
    if (!config || !product) return false;
    std::wstring latest = config->GetLatestVersion();
    std::wstring current = product->GetVersion();

    // Nothing announces versions: nothing was checked, and the user is told so.
    if (latest.empty()) {
        if (manual) m_tip(owner, {Tr(L"提示"), Tr(L"未配置更新服务，无法检查更新。"), Tr(L"确认"), L"", 1});
        return false;
    }
    if (ombrilo::web::CompareVersion(latest, current) <= 0) {
        if (manual) m_tip(owner, {Tr(L"提示"), Tr(L"当前已是最新版！"), Tr(L"确认"), L"", 1});
        return false;
    }

    std::wstring updater = m_updaterPath.empty() ? GetUpdaterPath() : m_updaterPath;
    // Closing the program for an updater that installs nothing would only
    // lose the user's session, and a forced update would do so at every start.
    if (!m_probe || !m_probe(updater)) {
        OfferDownloadPage(owner, latest);
        return false;
    }

    int force = WToI(config->GetValue(L"ForceUpdate"));
    UpdateTip ask{Tr(L"提示"), Tr(L"检测到新版本，是否关闭软件并更新？"), Tr(L"更新"), force > 0 ? L"" : Tr(L"取消"),
                  force > 0 ? 0 : 1};
    int answer = m_tip(owner, ask);
    if (answer != 1 && force <= 0) return false;

    std::wstring appFile;
    if (!GetExePath(appFile)) {
        m_tip(owner, {Tr(L"提示"), Tr(L"Error:无法获取本产品路径"), Tr(L"确认"), L"", 1});
        return false;
    }
    std::vector<std::wstring> args = BuildUpdaterArgs(urlBase, product->GetVersionInfo(), appFile,
                                                      static_cast<long>(getpid()), account->GetConfigIniPath());
    int err = m_start(updater, args);
    if (err != 0) {
        m_tip(owner, {Tr(L"提示"), FormatString(Tr(L"Error:无法启动更新器,%d").c_str(), err), Tr(L"确认"), L"", 1});
        return false;
    }
    return true;
}
