#pragma once
// The "more" page: close behaviour, floating ball, countdown, autorun.
#include "uikit/SCtrlPart.h"

class CFileSetting;

class SPartOptionAppOther : public SOUI::ISCtrlPartHandler {
public:
    using ISCtrlPartHandler::ISCtrlPartHandler;
    void OnInit() override;
    SOUI::LRESULT OnCopyData(SOUI::WPARAM, SOUI::LPARAM) override { return 1; }

private:
    bool OnOptionChanged(SOUI::EventArgs* e);

    CFileSetting* m_setting = nullptr;
    SOUI::SWindow* m_rdoHide = nullptr;
    SOUI::SWindow* m_rdoClose = nullptr;
    SOUI::SWindow* m_chkShowFlow = nullptr;
    SOUI::SWindow* m_chkCountDown = nullptr;
    SOUI::SWindow* m_chkAutoOpen = nullptr;
};
