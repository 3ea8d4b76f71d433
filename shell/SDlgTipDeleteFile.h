#pragma once
// Confirms the removal of a recording from the list and offers to delete its
// file too: 1 OK, 2 Cancel, 8 closed, 100 closed by the modal-window stack.
#include "uikit/SDlgBase.h"

#include <string>

namespace SOUI {

class SDlgTipDeleteFile : public SOUI::SDlgBase {
public:
    SDlgTipDeleteFile(const std::wstring& fileName, bool deleteFile);

    // The box's state when a button or the close ended the dialog; the
    // constructor's value when the stack closed it.
    bool IsDeleteFile() const { return m_deleteFile; }
    const SOUI::SStringW& GetQuestion() const { return m_question; }

protected:
    BOOL OnInitDialog(SOUI::HWND focus, SOUI::LPARAM lp);
    void OnOk() { EndWith(SOUI::IDOK); }
    void OnNo() { EndWith(SOUI::IDCANCEL); }
    void OnCloseBtn() { EndWith(SOUI::IDCLOSE); }
    void OnClose() { EndWith(SOUI::IDCLOSE); }
    void EndWith(int result);

    EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"btn_ok", OnOk)
    EVENT_NAME_COMMAND(L"btn_no", OnNo)
    EVENT_NAME_COMMAND(L"btn_close", OnCloseBtn)
    CHAIN_EVENT_MAP(SOUI::SDlgBase)
    EVENT_MAP_END()

    BEGIN_MSG_MAP_EX(SDlgTipDeleteFile)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_CLOSE(OnClose)
    CHAIN_MSG_MAP(SOUI::SDlgBase)
    END_MSG_MAP()

private:
    SOUI::SStringW m_question;
    bool m_deleteFile;
};

}  // namespace SOUI
