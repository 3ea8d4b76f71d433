#include "dialogs/SDlgOptionSelWindow.h"

#include "dialogs/TaskLoadingThumbnail.h"
#include "platform/soui/SItemPanel.h"
#include "uikit/STileViewEx.h"

using namespace SOUI;

SDlgOptionSelWindow::SDlgOptionSelWindow(IRecTask*)
    : SDlgBase(L"LAYOUT:dlg_option_select_windows"), m_adapter(new CAdapterSelWindow) {}

SDlgOptionSelWindow::~SDlgOptionSelWindow() {
    m_adapter->StopThumbnails();
    m_adapter->Release();
}

void SDlgOptionSelWindow::EndDialog(int result) {
    // Every way out waits for the running thumbnail first.
    m_adapter->StopThumbnails();
    SDlgBase::EndDialog(result);
}

int SDlgOptionSelWindow::CloseDialog() {
    EndDialog(100);
    return 100;
}

BOOL SDlgOptionSelWindow::OnInitDialog(HWND, LPARAM) {
    // The base keeps its own start-up.
    SetMsgHandled(FALSE);
    if (SWindow* w = FindChildByName(L"btn_update")) w->SetVisible(FALSE, TRUE);
    if (SWindow* w = FindChildByName(L"btn_update_ovs")) w->SetVisible(TRUE, TRUE);
    if (SWindow* w = FindChildByName(L"btn_update_ovs_descri")) w->SetVisible(TRUE, TRUE);
    m_btnOk = FindChildByName(L"btn_ok");
    m_tileView = FindChildByName2<STileViewEx>(L"tv_windows");
    if (m_tileView) m_tileView->SetAdapter(m_adapter);
    if (m_btnOk) m_btnOk->EnableWindow(FALSE, TRUE);
    m_adapter->Refresh(m_hWnd);
    m_initialised = true;
    return TRUE;
}

void SDlgOptionSelWindow::OnSelChanged() {
    if (!m_initialised || !m_tileView || m_tileView->GetSel() < 0 || m_adapter->getCount() == 0) return;
    if (m_btnOk) m_btnOk->EnableWindow(TRUE, TRUE);
    m_adapter->SetSelected(m_tileView->GetSel());
    m_adapter->NotifyChanged();
}

BOOL SDlgOptionSelWindow::OnEvent(EventArgs* e) {
    const SStringW& name = e->nameFrom;
    switch (e->GetID()) {
        case EVT_CMD:
            if (name == L"btn_ok") {
                // Enter reaches here through the accelerator even while OK is off.
                if (!m_btnOk || m_btnOk->IsDisabled()) return TRUE;
                m_adapter->StopThumbnails();
                if (m_tileView) m_adapter->SetSelected(m_tileView->GetSel());
                return EndDialog(101), TRUE;
            }
            if (name == L"btn_close") return EndDialog(102), TRUE;
            // The word beside the refresh icon is part of the same control.
            if (name == L"btn_update_ovs" || name == L"btn_update" || name == L"btn_update_ovs_descri")
                return m_adapter->Refresh(m_hWnd), TRUE;
            break;
        case EVT_TILE_SELCHANGED:
            if (e->sender == m_tileView) return OnSelChanged(), TRUE;
            break;
        default: break;
    }
    return SDlgBase::OnEvent(e);
}

LRESULT SDlgOptionSelWindow::OnThumbnailReady(UINT, WPARAM, LPARAM) {
    m_adapter->NotifyChanged();
    return 0;
}

namespace ombrilo::dialogs {

int RunWindowPicker(CWindowInfo& chosen, HWND owner) {
    SDlgOptionSelWindow dlg;
    const int result = dlg.DoModal(owner);
    if (result == 101) chosen = dlg.GetAdapter()->GetSelected();
    return result;
}

}  // namespace ombrilo::dialogs
