#pragma once
// Adds or edits one watermark: the current time in a chosen format, a
// picture of at most 1000 x 1000 pixels, or a text, with the font and colour
// of text and time. It only collects the values; its callers apply them.
#include <string>

#include "dialogs/FileFontSetting.h"
#include "uikit/SDlgBase.h"

class SDlgEditWtmrks : public SOUI::SDlgBase {
public:
    static constexpr int kMaxImageSide = 1000;

    SDlgEditWtmrks();
    ~SDlgEditWtmrks() override;

    // 0 the picture is usable; 1 it cannot be read; 2 it is larger than
    // 1000 x 1000 (read from the file's header only).
    static int CheckImage(const std::wstring& path);
    // Takes a picture for the image page, or refuses it with a tip.
    bool TakeImage(const std::wstring& path);
    // Builds the font description and colour from the font settings.
    void BuildFontDesc();
    // Shows the kind's page and the controls that belong to it.
    void ShowKind();
    void OnSave();

    // What the callers set before and read after DoModal. In edit mode the
    // caller also gives the watermark's own font and colour, so they stay
    // unless the user picks another font.
    bool m_editMode = false;
    int m_kind = 2;
    uint32_t m_color = 0;
    std::wstring m_fontDesc;
    std::wstring m_content;
    CFileFontSetting m_fontSetting;

    using BOOL = SOUI::BOOL;  // the message map macros name it unqualified
    BEGIN_MSG_MAP_EX(SDlgEditWtmrks)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_CLOSE(OnClose)
    CHAIN_MSG_MAP(SOUI::SDlgBase)
    END_MSG_MAP()
    BOOL OnEvent(SOUI::EventArgs* e) override;

private:
    BOOL OnInitDialog(SOUI::HWND focus, SOUI::LPARAM lp);
    void OnClose() { EndDialog(8); }
    void OnSelectFont();
    void OnSelectImage();
    void FillTimeCombo();

    bool m_initDone = false;
    SOUI::SWindow* m_rdoText = nullptr;
    SOUI::SWindow* m_rdoImage = nullptr;
    SOUI::SWindow* m_rdoTime = nullptr;
    SOUI::SWindow* m_cbxTime = nullptr;
    SOUI::SWindow* m_btnSave = nullptr;
    SOUI::SWindow* m_wndSelect = nullptr;
    SOUI::SWindow* m_wndTip = nullptr;
    SOUI::SWindow* m_txtType = nullptr;
    SOUI::SWindow* m_editText = nullptr;
    SOUI::SWindow* m_editImage = nullptr;
    SOUI::SWindow* m_tab = nullptr;
};
