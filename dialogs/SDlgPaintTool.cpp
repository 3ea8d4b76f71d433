#include "dialogs/SDlgPaintTool.h"

#include "modes/VideoCanvas.h"
#include "platform/soui/SAttr.h"
#include "uikit/ModalWndStack.h"

using namespace SOUI;

namespace {
const wchar_t* const kToolNames[6] = {L"btn_rectangle", L"btn_circle", L"btn_line",
                                      L"btn_arrow",     L"btn_free",   L"btn_text"};
const wchar_t* const kSizeNames[3] = {L"min", L"medium", L"max"};
}  // namespace

SDlgPaintTool::SDlgPaintTool() : SDlgBaseWnd(L"LAYOUT:XML_TOOL") {
    m_paint = std::make_unique<SDlgPaint>();
    m_paint->Create();
}

SDlgPaintTool::~SDlgPaintTool() {
    if (m_hWnd) DestroyWindow();
    m_paint.reset();
}

void SDlgPaintTool::CreateHidden() {
    if (m_hWnd) return;
    SetWindowLayer(kLayerToolbar);
    Create(m_paint ? m_paint->m_hWnd : 0, WS_POPUP, WS_EX_TOPMOST, 0, 0, 0, 0);
    SendMessage(WM_INITDIALOG);
    ShowWindow(SW_HIDE);
    CRect rc = GetWindowRect();
    auto [width, height] = GetFirstMonitorSize();
    (void)width;
    MoveWindow(rc.left, height - 2 * rc.Height(), rc.Width(), rc.Height());
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL SDlgPaintTool::OnInitDialog(HWND, LPARAM) {
    SetMsgHandled(FALSE);
    for (int i = 0; i < 6; ++i) {
        m_tools[i] = FindChildByName(kToolNames[i]);
        if (m_tools[i]) m_tools[i]->SetID(i);
    }
    m_btnSize = FindChildByName(L"btn_set_size");
    m_btnTransparent = FindChildByName(L"btn_transparent");
    m_colorWell = FindChildByName(L"win_colorSel");
    CModalWndStack::Instance()->AddTopWnd(m_hWnd);
    if (m_paint) m_paint->SetPenType(SPaintBoard::kFree);
    Refresh();
    m_inited = 1;
    return TRUE;
}

void SDlgPaintTool::ShowPaint(bool show, bool reset) {
    Show(show);
    if (reset && m_paint) m_paint->ClearAndDeleteHistory();
}

void SDlgPaintTool::Show(bool show) {
    if (!m_paint) return;
    if (show) {
        // The board first: a window manager takes the bar as the board's own
        // (stacked above it) only when the board is already on the screen.
        m_paint->ShowWindow(SW_SHOW);
        ShowWindow(SW_SHOW);
        m_paint->SaveSnapshot();
    } else {
        ShowWindow(SW_HIDE);
        m_paint->DeleteHistory();
        m_paint->ShowWindow(SW_HIDE);
    }
}

bool SDlgPaintTool::IsShown() const { return (m_paint && m_paint->IsWindowVisible()) || (m_hWnd && IsWindowVisible()); }

void SDlgPaintTool::MoveTo(const CRect& rect) {
    if (m_paint) m_paint->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
}

void SDlgPaintTool::SetSizeIndex(int index) {
    m_sizeIndex = index;
    if (m_paint && index >= 0 && index <= 2) m_paint->SetPenWidth(2 + 2 * index);
    Refresh();
}

SStringW SDlgPaintTool::SizeSkin() const {
    int i = std::clamp(m_sizeIndex, 0, 2);
    bool text = m_paint && m_paint->GetPenType() == SPaintBoard::kText;
    return text ? SStringW(L"ptd_btn_text_size_") + kSizeNames[i] + L"_ovs"
                : SStringW(L"ptd_btn_pen_size_") + kSizeNames[i];
}

SStringW SDlgPaintTool::SizeClass(int index) const {
    int i = std::clamp(index, 0, 2);
    bool text = m_paint && m_paint->GetPenType() == SPaintBoard::kText;
    return text ? SStringW(L"ptdcls_font_size_") + kSizeNames[i] + L"_ovs"
                : SStringW(L"ptdcls_pen_size_") + kSizeNames[i];
}

void SDlgPaintTool::Refresh() {
    int type = m_paint ? m_paint->GetPenType() : -1;
    for (int i = 0; i < 6; ++i)
        if (m_tools[i]) m_tools[i]->SetCheck(m_tools[i]->GetID() == type);
    if (m_btnSize) m_btnSize->SetAttribute(SStringW(L"skin"), SizeSkin());
    if (m_colorWell && m_paint) {
        m_colorWell->GetStyle().colorBkgnd = m_paint->GetPenColor();
        m_colorWell->Invalidate();
    }
    if (m_btnTransparent) m_btnTransparent->SetCheck(m_paint && m_paint->IsTransparent());
}

BOOL SDlgPaintTool::OnEvent(EventArgs* e) {
    if (e->GetID() != EVT_CMD) return FALSE;
    if (e->nameFrom == L"btn_hide") {
        ShowWindow(SW_HIDE);
        Show(false);
        return TRUE;
    }
    auto* sender = dynamic_cast<SWindow*>(e->sender);
    if (!sender) return FALSE;
    OnToolClick(sender);
    return TRUE;
}

void SDlgPaintTool::OnToolClick(SWindow* sender) {
    if (!m_paint || !sender) return;
    const SStringW& name = sender->GetName();
    if (name == L"btn_clean") {
        m_paint->Clear();
    } else if (name == L"btn_back") {
        m_paint->Undo();
    } else if (name == L"win_colorSel") {
        SDlgSelectColors colors(this);
        colors.DoModal(0);
    } else if (name == L"btn_set_size") {
        SDlgSelectSize sizes(this);
        sizes.DoModal(0);
    } else if (name == L"btn_transparent") {
        m_paint->SetTransparent(true);
        m_paint->SetPenType(SPaintBoard::kNone);
    } else {
        for (int i = 0; i < 6; ++i)
            if (m_tools[i] == sender) {
                m_paint->SetTransparent(false);
                m_paint->SetPenType(sender->GetID());
            }
    }
    Refresh();
}

void SDlgPaintTool::PlacePopup(SHostWnd* popup) {
    if (!popup) return;
    CRect bar = GetWindowRect(), rc = popup->GetWindowRect();
    int gap = (2 * popup->GetScale() + 50) / 100;
    popup->SetWindowPos(HWND_TOPMOST, bar.left - rc.Width() - gap, bar.bottom - rc.Height(), 0, 0, SWP_NOSIZE);
}

void SDlgPaintTool::OnSysCommand(UINT sc, CPoint) {
    if ((sc & 0xFFF0) == SC_CLOSE) {
        ShowPaint(false, false);
        return;
    }
    SetMsgHandled(FALSE);
}

void SDlgPaintTool::OnClose() {
    CModalWndStack::Instance()->RemoveTopWnd(m_hWnd);
    DestroyWindow();
    if (m_paint) m_paint->SendMessage(WM_CLOSE);
    m_paint.reset();
}

SDlgSelectColors::SDlgSelectColors(SDlgPaintTool* tool)
    : SDlgHoverBase(L"LAYOUT:dlg_flow_select_color"), m_tool(tool) {}

BOOL SDlgSelectColors::OnInitDialog(HWND, LPARAM) {
    SetMsgHandled(FALSE);
    PostMessage(kPlaceMsg);
    return TRUE;
}

LRESULT SDlgSelectColors::OnPlace(UINT, WPARAM, LPARAM) {
    if (m_tool) m_tool->PlacePopup(this);
    return 0;
}

BOOL SDlgSelectColors::OnEvent(EventArgs* e) {
    auto* sender = dynamic_cast<SWindow*>(e->sender);
    if (e->GetID() == EVT_CMD && sender && e->idFrom >= 1001 && e->idFrom <= 1020 && m_tool && m_tool->GetPaint()) {
        m_tool->GetPaint()->SetPenColor(sender->GetStyle().colorBkgnd);
        m_tool->Refresh();
        return TRUE;
    }
    return SDlgHoverBase::OnEvent(e);
}

SDlgSelectSize::SDlgSelectSize(SDlgPaintTool* tool) : SDlgHoverBase(L"LAYOUT:dlg_flow_select_size"), m_tool(tool) {}

LRESULT SDlgSelectSize::OnPlace(UINT, WPARAM, LPARAM) {
    if (m_tool) m_tool->PlacePopup(this);
    return 0;
}

BOOL SDlgSelectSize::OnInitDialog(HWND, LPARAM) {
    SetMsgHandled(FALSE);
    PostMessage(kPlaceMsg);
    const wchar_t* names[3] = {L"btn_size_min", L"btn_size_medium", L"btn_size_max"};
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = FindChildByName(names[i]);
        if (m_buttons[i]) m_buttons[i]->SetID(i);
    }
    UpdateButtons();
    return TRUE;
}

void SDlgSelectSize::UpdateButtons() {
    for (int i = 0; i < 3; ++i) {
        if (!m_buttons[i]) continue;
        if (m_tool) m_buttons[i]->SetAttribute(SStringW(L"class"), m_tool->SizeClass(i));
        m_buttons[i]->SetCheck(m_tool && m_tool->GetSizeIndex() == i);
    }
}

BOOL SDlgSelectSize::OnEvent(EventArgs* e) {
    auto* sender = dynamic_cast<SWindow*>(e->sender);
    if (e->GetID() == EVT_CMD && sender && m_tool)
        for (int i = 0; i < 3; ++i)
            if (m_buttons[i] == sender) {
                m_tool->SetSizeIndex(i);
                UpdateButtons();
                return TRUE;
            }
    return SDlgHoverBase::OnEvent(e);
}
