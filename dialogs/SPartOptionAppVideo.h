#pragma once
// The recording page: cursor, click highlight and its colours, keystroke
// display and watermark switches.
#include "uikit/SCtrlPart.h"

class CFileSetting;

class SPartOptionAppVideo : public SOUI::ISCtrlPartHandler {
public:
    using ISCtrlPartHandler::ISCtrlPartHandler;
    void OnInit() override;
    SOUI::LRESULT OnCopyData(SOUI::WPARAM, SOUI::LPARAM) override { return 1; }
    void UpdateControls();

private:
    bool OnClickEffect(SOUI::EventArgs* e);
    bool OnColour(SOUI::EventArgs* e);
    bool OnCheck(SOUI::EventArgs* e);
    bool OnOptionButton(SOUI::EventArgs* e);

    CFileSetting* m_setting = nullptr;
    SOUI::SWindow* m_chkCursor = nullptr;
    SOUI::SWindow* m_chkClickEffect = nullptr;
    SOUI::SWindow* m_colourLeft = nullptr;
    SOUI::SWindow* m_colourRight = nullptr;
    SOUI::SWindow* m_chkKeyboard = nullptr;
    SOUI::SWindow* m_btnKeyboard = nullptr;
    SOUI::SWindow* m_chkWtmrk = nullptr;
    SOUI::SWindow* m_btnWtmrk = nullptr;
    int m_ready = 0;
};
