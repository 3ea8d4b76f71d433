#pragma once
// Styles the keystroke overlay: font, background colour and transparency,
// with a live sample. It edits the overlay's own settings in place, so
// every change shows at once; they are written when the dialog closes.
#include "uikit/SDlgBase.h"

class CFileKeyboard;

class SDlgOptionKeyboard : public SOUI::SDlgBase {
public:
    SDlgOptionKeyboard();
    ~SDlgOptionKeyboard() override;

    void Refresh();
    // The user's choices, as the buttons and the slider deliver them.
    void SetAlphaPercent(int percent);
    void OnSelectColor();
    void OnSelectFont();

    using BOOL = SOUI::BOOL;  // the message map macros name it unqualified
    BEGIN_MSG_MAP_EX(SDlgOptionKeyboard)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_CLOSE(OnClose)
    CHAIN_MSG_MAP(SOUI::SDlgBase)
    END_MSG_MAP()
    BOOL OnEvent(SOUI::EventArgs* e) override;

private:
    BOOL OnInitDialog(SOUI::HWND focus, SOUI::LPARAM lp);
    void OnClose() { EndDialog(SOUI::IDCLOSE); }
    CFileKeyboard& Setting();

    SOUI::SWindow* m_preview = nullptr;
    SOUI::SWindow* m_colorWell = nullptr;
    SOUI::SWindow* m_txtAlpha = nullptr;
    SOUI::SWindow* m_slider = nullptr;
};
