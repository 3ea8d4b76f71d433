#include "dialogs/SDlgPaint.h"

#include "common/DataFolder.h"
#include "core/TextTr.h"
#include "dialogs/SDlgPaintTool.h"
#include "modes/VideoCanvas.h"
#include "platform/soui/SApp.h"
#include "platform/soui/SMenu.h"
#include "uikit/ModalWndStack.h"

using namespace SOUI;

SDlgPaint::SDlgPaint() : SHostWnd(L"LAYOUT:XML_PAINT") {}

SDlgPaint::~SDlgPaint() {
    m_catcher.reset();
    if (m_hWnd) DestroyWindow();
}

void SDlgPaint::Create() {
    SetWindowLayer(kLayerBoard);
    SHostWnd::Create(0, WS_POPUP, WS_EX_TOPMOST, 0, 0, 0, 0);
    SendMessage(WM_INITDIALOG);
    ShowWindow(SW_HIDE);
    auto [width, height] = GetFirstMonitorSize();
    MoveWindow(0, 0, width, height);
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL SDlgPaint::OnInitDialog(HWND, LPARAM) {
    SetMsgHandled(FALSE);
    CModalWndStack::Instance()->AddTopWnd(m_hWnd);
    m_board = FindChildByName2<SPaintBoard>(L"pb_edit");
    if (m_board) {
        m_board->SetCanHistory(1);
        // Snapshots are temporary files: the cache folder's "temp".
        m_board->SetHistoryFolder(GetDataTempFolder());
    }
    return TRUE;
}

void SDlgPaint::SetTransparent(bool transparent) {
    if (transparent)
        ModifyExStyle(0, WS_EX_TRANSPARENT);
    else
        ModifyExStyle(WS_EX_TRANSPARENT, 0);
    UpdateSeeThrough();
}

LRESULT SDlgPaint::OnPlaceChanged(UINT, WPARAM, LPARAM) {
    SetMsgHandled(FALSE);
    UpdateSeeThrough();
    return 0;
}

void SDlgPaint::UpdateSeeThrough() {
    QWidget* w = GetHostWidget();
    if (!m_board || !w) return;
    auto* app = SApplication::getSingletonPtr();
    bool seeThrough = w->testAttribute(Qt::WA_TranslucentBackground) && app && app->HasCompositor();
    m_board->SetShapeHost(!seeThrough);
    bool catchInput = !seeThrough && w->isVisible() && !IsTransparent();
    if (catchInput) {
        if (!m_catcher) m_catcher = std::make_unique<ombrilo::dialogs::PaintInputCatcher>(m_board);
        m_catcher->Show();
    } else if (m_catcher) {
        m_catcher->Hide();
    }
}

bool SDlgPaint::IsTransparent() const { return (GetExStyle() & WS_EX_TRANSPARENT) != 0; }

LRESULT SDlgPaint::OnContextMenu(UINT, WPARAM, LPARAM) {
    POINT pt{};
    GetCursorPos(&pt);
    SMenu menu;
    if (!menu.LoadMenu(L"SMENU:menu_paint")) return 0;
    menu.InsertMenu(UINT(-1), MF_BYPOSITION, kExitCommand, ombrilo::core::TrText(L"退出画板").c_str());
    UINT id = menu.TrackPopupMenu(TPM_RETURNCMD, pt.x, pt.y, m_hWnd);
    if (id == kExitCommand) OnCommand(0, kExitCommand, 0);
    return 0;
}

void SDlgPaint::OnCommand(UINT code, int id, HWND) {
    if (code != 0) {
        SetMsgHandled(FALSE);
        return;
    }
    if (id == kExitCommand) SDlgPaintTool::Instance()->ShowPaint(false, false);
}

void SDlgPaint::OnSysCommand(UINT sc, CPoint) {
    if ((sc & 0xFFF0) == SC_CLOSE) {
        ShowWindow(SW_HIDE);
        return;
    }
    SetMsgHandled(FALSE);
}

void SDlgPaint::OnClose() {
    CModalWndStack::Instance()->RemoveTopWnd(m_hWnd);
    DestroyWindow();
}
