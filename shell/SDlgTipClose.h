#pragma once
// Asked when the main window is closed while the close prompt is on: hide to
// the tray (2) or exit (1); 8 when cancelled. The choice goes into the
// settings at once; "don't remind me again" makes later closes follow it.
#include "uikit/SDlgBase.h"

class CFileSetting;

namespace SOUI {

class SDlgTipClose : public SOUI::SDlgBase {
public:
    // settings null: the business object's settings.
    explicit SDlgTipClose(CFileSetting* settings = nullptr);

    static constexpr int kResultExit = 1;
    static constexpr int kResultHide = 2;

protected:
    BOOL OnInitDialog(SOUI::HWND focus, SOUI::LPARAM lp);
    void OnOK();
    void OnCancel();

    EVENT_MAP_BEGIN()
    EVENT_ID_COMMAND(SOUI::IDOK, OnOK)
    EVENT_ID_COMMAND(SOUI::IDCANCEL, OnCancel)
    EVENT_NAME_COMMAND(L"btn_close", OnCancel)
    CHAIN_EVENT_MAP(SOUI::SDlgBase)
    EVENT_MAP_END()

    BEGIN_MSG_MAP_EX(SDlgTipClose)
    MSG_WM_INITDIALOG(OnInitDialog)
    CHAIN_MSG_MAP(SOUI::SDlgBase)
    END_MSG_MAP()

private:
    CFileSetting* m_settings;
    SOUI::SWindow* m_chkNoTip = nullptr;
    SOUI::SWindow* m_rdoHide = nullptr;
    SOUI::SWindow* m_rdoClose = nullptr;
};

}  // namespace SOUI
