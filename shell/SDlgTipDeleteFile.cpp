#include "shell/SDlgTipDeleteFile.h"

using namespace SOUI;

// The question is English as it stands: it has no translation entry.
SDlgTipDeleteFile::SDlgTipDeleteFile(const std::wstring& fileName, bool deleteFile)
    : SDlgBase(L"LAYOUT:dlg_tip_delete_file"),
      m_question(SStringW(L"Are you sure you want to delete the video ") + L"\"" + SStringW(fileName) + L"\""),
      m_deleteFile(deleteFile) {}

BOOL SDlgTipDeleteFile::OnInitDialog(HWND, LPARAM) {
    if (SWindow* chk = FindChildByName(L"chk_delete")) chk->SetCheck(m_deleteFile);
    if (SWindow* tip = FindChildByName(L"txt_tip")) tip->SetWindowText(m_question);
    UpdateLayout();
    SetMsgHandled(FALSE);
    return TRUE;
}

void SDlgTipDeleteFile::EndWith(int result) {
    if (SWindow* chk = FindChildByName(L"chk_delete")) m_deleteFile = chk->IsChecked();
    EndDialog(result);
}
