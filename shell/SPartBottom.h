#pragma once
// The bottom strip of the main window: web site and support links, the
// update button (shown when a newer version is announced) and the version.
#include "uikit/SCtrlPart.h"

namespace SOUI {

class SPartBottom : public ISCtrlPartHandler {
public:
    SPartBottom(SHostWnd* host, SCtrlPart* part);
    ~SPartBottom() override;

    void OnInit() override;
    void OnCommand(UINT, int, HWND) override {}
    LRESULT OnMessage(UINT, WPARAM, LPARAM) override { return 0; }
    // No ad view is ever created here, so the ads bridge's command changes
    // nothing.
    LRESULT OnCopyData(WPARAM, LPARAM) override { return 0; }

    virtual bool OpenSupport();
    virtual bool RequestUpdate();
    void SetButtonSkins(const SStringW& web, const SStringW& support, const SStringW& update);
    // Falls back when the address is empty; only web addresses are opened.
    static bool OpenUrl(HWND owner, const SStringW& url, const SStringW& fallback);
    // Whether the announced version is newer than the running one.
    static bool IsNewerVersion(const SStringW& latest, const SStringW& current);

protected:
    bool OnWebClick(EventArgs*);
    bool OnSupportClick(EventArgs*);
    bool OnUpdateClick(EventArgs*);
    void ApplySkins();

    SWindow* m_btnWeb = nullptr;
    SWindow* m_btnSupport = nullptr;
    SWindow* m_btnUpdate = nullptr;
    SWindow* m_version = nullptr;
    SStringW m_skinWeb, m_skinSupport, m_skinUpdate;
    bool m_initialised = false;
    bool m_requestAd = true;
    bool m_checkLatest = true;
};

class SPartBottomOvs : public SPartBottom {
public:
    SPartBottomOvs(SHostWnd* host, SCtrlPart* part);
};

}  // namespace SOUI
