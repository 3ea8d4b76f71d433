#pragma once
// The window picker of the window recording: a tile with a live thumbnail,
// icon and label for every window of other programs that can be recorded.
#include "dialogs/AdapterSelWindow.h"
#include "dialogs/TaskLoadingThumbnail.h"
#include "uikit/SDlgBase.h"

class IRecTask;

namespace SOUI {
class STileViewEx;
}

class SDlgOptionSelWindow : public SOUI::SDlgBase {
public:
    // The scene is not used; the caller points its source at the choice.
    explicit SDlgOptionSelWindow(IRecTask* scene = nullptr);
    ~SDlgOptionSelWindow() override;

    void EndDialog(int result) override;
    int CloseDialog() override;
    CAdapterSelWindow* GetAdapter() const { return m_adapter; }
    SOUI::STileViewEx* GetTileView() const { return m_tileView; }

    using BOOL = SOUI::BOOL;  // the message map macros name it unqualified
    BEGIN_MSG_MAP_EX(SDlgOptionSelWindow)
    MSG_WM_INITDIALOG(OnInitDialog)
    MESSAGE_HANDLER_EX(CTaskLoadingThumbnail::kMsgThumbnailReady, OnThumbnailReady)
    MSG_WM_CLOSE(OnClose)
    CHAIN_MSG_MAP(SOUI::SDlgBase)
    END_MSG_MAP()
    SOUI::BOOL OnEvent(SOUI::EventArgs* e) override;

private:
    BOOL OnInitDialog(SOUI::HWND focus, SOUI::LPARAM lp);
    SOUI::LRESULT OnThumbnailReady(SOUI::UINT, SOUI::WPARAM, SOUI::LPARAM);
    void OnClose() { EndDialog(102); }
    void OnSelChanged();

    bool m_initialised = false;
    SOUI::SWindow* m_btnOk = nullptr;
    SOUI::STileViewEx* m_tileView = nullptr;
    CAdapterSelWindow* m_adapter = nullptr;
};

namespace ombrilo::dialogs {
// The window picker, modal over owner: 101 with the chosen window (an empty
// record when the choice has gone), 102 cancelled, 100 closed by the modal
// stack.
int RunWindowPicker(CWindowInfo& chosen, SOUI::HWND owner = 0);
}  // namespace ombrilo::dialogs
