#pragma once
// Manages the watermarks: a live preview of the watermark canvas, where
// they are selected and moved, an "Add Watermark" button (at most 10) and
// the list with an Edit / Delete menu per row. Closing keeps every change
// and writes "data-wtmrks.xml".
#include <memory>

#include "dialogs/AdapterListWtmrk.h"
#include "dialogs/SFlowMaxsize.h"
#include "uikit/SDlgBase.h"

class CObsPlayer;
class IRecSrc;
class IRecTask;
namespace SOUI {
class SMCListViewEx;
class SRealWnd;
}  // namespace SOUI

class SDlgOptionWtmrk : public SOUI::SDlgBase {
public:
    static constexpr int kMaxWatermarks = 10;

    explicit SDlgOptionWtmrk(std::shared_ptr<CAdapterListWtmrk> list);
    ~SDlgOptionWtmrk() override;

    void Refresh();
    // Adds a watermark of an accepted editor's kind and content (what the
    // add button does after the editor). False when nothing was added.
    bool AddFromEditor(int kind, const std::wstring& content, const std::wstring& fontDesc, uint32_t color);
    void OnAdd();
    // Ends with result after taking over the preview's edits and saving.
    void CloseWith(int result);
    void ToggleFullScreen();
    SFlowMaxsize* GetFlow() const { return m_flow.get(); }
    SOUI::SMCListViewEx* GetList() const { return m_list; }
    // The preview player in "moniset_op"; null when the program's real-window
    // handler gave that element no scene player.
    CObsPlayer* GetPlayer() const { return m_player; }
    int CloseDialog() override;

    using BOOL = SOUI::BOOL;  // the message map macros name it unqualified
    BEGIN_MSG_MAP_EX(SDlgOptionWtmrk)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_CLOSE(OnClose)
    MESSAGE_HANDLER_EX(SOUI::WM_SIZE, OnSize)
    MESSAGE_HANDLER_EX(SOUI::WM_MOVE, OnMove)
    CHAIN_MSG_MAP(SOUI::SDlgBase)
    END_MSG_MAP()
    BOOL OnEvent(SOUI::EventArgs* e) override;

private:
    BOOL OnInitDialog(SOUI::HWND focus, SOUI::LPARAM lp);
    void OnClose() { CloseWith(102); }
    SOUI::LRESULT OnSize(SOUI::UINT, SOUI::WPARAM wp, SOUI::LPARAM);
    SOUI::LRESULT OnMove(SOUI::UINT, SOUI::WPARAM, SOUI::LPARAM);
    void OnPreviewSelChanged(SOUI::EventArgs* e);
    void PlaceFlow();
    // Puts a source just made apart from the other watermarks.
    void PlaceNew(IRecTask* scene, IRecSrc* source);

    bool m_inited = false;
    bool m_fullScreen = false;
    SOUI::CRect m_normalRect;
    std::unique_ptr<SFlowMaxsize> m_flow;
    SOUI::SMCListViewEx* m_list = nullptr;
    SOUI::SWindow* m_tab = nullptr;
    SOUI::SRealWnd* m_previewHost = nullptr;
    CObsPlayer* m_player = nullptr;
    std::shared_ptr<CAdapterListWtmrk> m_adapter;
};
