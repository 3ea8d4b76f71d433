#pragma once
// The hot-key page: the dialog handles its fields; this only finds three.
#include "uikit/SCtrlPart.h"

class SPartOptionAppHotkey : public SOUI::ISCtrlPartHandler {
public:
    using ISCtrlPartHandler::ISCtrlPartHandler;
    void OnInit() override;
    SOUI::LRESULT OnCopyData(SOUI::WPARAM, SOUI::LPARAM) override { return 1; }

private:
    SOUI::SWindow* m_hkStart = nullptr;
    SOUI::SWindow* m_hkPause = nullptr;
    SOUI::SWindow* m_hkShowFlow = nullptr;
};
