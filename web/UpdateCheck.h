#pragma once
// The update check: compares the version the configuration announces with
// the running one, asks the user, and starts the updater program "VexoUp"
// beside the program with its command line. The caller closes the program
// when this returns true.
#include <functional>
#include <string>
#include <vector>

#include "platform/soui/SouiTypes.h"

namespace ombrilo::web {

// -1, 0 or 1 comparing dotted version numbers component by component as
// numbers ("4.0.10" is newer than "4.0.9"); a missing component counts as 0.
int CompareVersion(const std::wstring& a, const std::wstring& b);

// One tip dialog of the check; cancelText empty means no cancel button.
struct UpdateTip {
    std::wstring title;
    std::wstring line;
    std::wstring okText;
    std::wstring cancelText;
    int flag = 1;
};

}  // namespace ombrilo::web

class CUpdateCheck {
public:
    // Runs one tip modally; 1 when the user chose OK.
    using TipRunner = std::function<int(SOUI::HWND owner, const ombrilo::web::UpdateTip& tip)>;
    // Starts the updater; 0 on success, else an error number for the tip.
    using Starter = std::function<int(const std::wstring& program, const std::vector<std::wstring>& args)>;
    // True when the updater program can really install an update (it answers
    // "--can-install" with exit code 0). The program is closed only for one
    // that can.
    using UpdaterProbe = std::function<bool(const std::wstring& program)>;
    // Opens the download page with the desktop.
    using PageOpener = std::function<bool(const std::wstring& url)>;

    CUpdateCheck();
    bool CheckUpdate(SOUI::HWND owner, const std::wstring& urlBase, bool manual);

    // The updater's options in key order, each as key="value".
    static std::vector<std::wstring> BuildUpdaterArgs(const std::wstring& urlBase, const std::wstring& verinfo,
                                                      const std::wstring& appFile, long pid,
                                                      const std::wstring& configIniPath);
    static std::wstring GetDefaultConfigIniPath(const std::wstring& appFile);
    static std::wstring GetUpdaterPath();

    void SetTipRunner(TipRunner runner) { m_tip = std::move(runner); }
    void SetStarter(Starter starter) { m_start = std::move(starter); }
    void SetUpdaterPath(const std::wstring& path) { m_updaterPath = path; }
    void SetUpdaterProbe(UpdaterProbe probe) { m_probe = std::move(probe); }
    void SetPageOpener(PageOpener opener) { m_openPage = std::move(opener); }
    static bool UpdaterCanInstall(const std::wstring& program);

private:
    // With no updater that installs: offers the download page instead.
    void OfferDownloadPage(SOUI::HWND owner, const std::wstring& latest);

    TipRunner m_tip;
    Starter m_start;
    UpdaterProbe m_probe;
    PageOpener m_openPage;
    std::wstring m_updaterPath;
};
