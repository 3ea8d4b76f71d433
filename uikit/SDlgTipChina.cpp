#include "uikit/SDlgTipChina.h"

#include "platform/soui/SApp.h"
#include "uikit/ThemeName.h"

#include <algorithm>

namespace SOUI {

namespace {
SStringW Num(int v) {
    SStringW s;
    s.Format(L"%d", v);
    return s;
}
// value × percent / 100, rounded half up.
int ScalePercentOf(int value, int percent) { return int(float(value) * float(percent) / 100.0f + 0.5f); }
}  // namespace

// The message box follows the UI theme, not the dialog theme.
SDlgTipChina::SDlgTipChina() : SDlgBase(L"LAYOUTGLOBAL:XML_TIP", ombrilo::uikit::GetThemeName()) {}

SDlgTipChina::SDlgTipChina(const SStringW& title, const SStringW& okText, const SStringW& noText) : SDlgTipChina() {
    m_title = title;
    m_okText = okText;
    m_noText = noText;
}

SDlgTipChina::SDlgTipChina(const SStringW& title, const SStringW& line1, const SStringW& line2,
                           const SStringW& imageSkin, const SStringW& okText, const SStringW& noText)
    : SDlgTipChina(title, okText, noText) {
    m_imageSkin = imageSkin;
    AddLine(line1);
    AddLine(line2);
}

void SDlgTipChina::Refresh() {
    // Texts set at run time pass the translator as the layout's own do.
    auto* app = SApplication::getSingletonPtr();
    auto tr = [&](const SStringW& t) { return app ? app->tr(t, GetTrCtx()) : t; };
    if (m_titleName) m_titleName->SetWindowText(tr(m_title));
    SetWindowText(tr(m_title));
    if (m_imgTip) {
        m_imgTip->SetAttribute(SStringW(L"skin"), m_imageSkin);
        if (m_imageSkin.empty()) m_imgTip->SetAttribute(L"extend", L"0,0,0,0");
    }
    if (!m_wndTip) return;
    if (m_centre) m_wndTip->SetAttribute(L"gravity", L"center");
    int widest = 0;
    auto addLine = [&](const SStringW& text) -> SWindow* {
        SStringW xml;
        xml.Format(L"<window class=\"cls_tip_txt\" align=\"%ls\"/>", m_centre ? L"center" : L"left");
        if (!m_wndTip->CreateChildren(xml)) return nullptr;
        SWindow* line = m_wndTip->GetWindow(GSW_LASTCHILD);
        if (!line) return nullptr;
        line->SetWindowText(tr(text));
        line->SetToolTipText(tr(text));
        const CRect& inset = line->GetStyle().inset;
        widest = std::max(widest, line->MeasureText(line->GetWindowText()).cx + inset.left + inset.right);
        return line;
    };
    for (const auto& text : m_lines)
        if (!text.empty()) addLine(text);
    if (widest > m_maxWidth) {
        // Wider lines wrap inside a fixed-width area.
        m_wndTip->SetAttribute(SStringW(L"size"), SStringW(Num(m_maxWidth) + L"," + Num(-1)));
        m_wndTip->SetAttribute(L"viewSize", L"-2,-1");
    }
    // Keeps the content area a width when there is no text at all.
    if (m_wndTip->GetChildren().empty()) addLine(SStringW(28, L' '));
    for (auto [btn, text] : {std::pair{m_btnOk, &m_okText}, std::pair{m_btnNo, &m_noText}}) {
        if (!btn) continue;
        btn->SetWindowText(tr(*text));
        btn->SetToolTipText(tr(*text));
        btn->SetVisible(!text->empty());
    }
}

void SDlgTipChina::OnInitDialog() {
    m_imgTip = FindChildByName(L"img_tip");
    m_wndTip = FindChildByName(L"wnd_tip");
    m_titleName = FindChildByName(L"title_name");
    m_wndBkgnd = FindChildByName(L"wnd_bkgnd");
    m_btnOk = FindChildByName(L"btn_ok");
    m_btnNo = FindChildByName(L"btn_no");
    m_btnClose = FindChildByName(L"btn_close");
    Refresh();
    UpdateLayout();
    CRect rc = GetWindowRect();
    const CRect& pad = m_root ? m_root->GetStyle().padding : CRect();
    int minW = ScalePercentOf(m_minWidth, GetScale()) + pad.left + pad.right;
    if (rc.Width() < minW) {
        m_width = minW;
        if (SWindow* c = FindChildByName(L"wnd_content")) c->SetAttribute(L"width", L"-2");
        if (m_wndTip) m_wndTip->SetAttribute(L"width", L"-2");
        MoveWindow(rc.left, rc.top, minW, rc.Height(), TRUE);
    }
    CenterOnParent();
    m_initialised = true;
    // The size is fixed from here on.
    rc = GetWindowRect();
    m_width = rc.Width();
    m_height = rc.Height();
    if (m_wndBkgnd) m_wndBkgnd->SetAttribute(L"size", L"-2,-2");
    UpdateLayout();
}

void SDlgTipChina::CenterOnParent() {
    if (m_mask && m_mask->m_hWnd) return CenterOnWindow(m_mask->m_hWnd);
    if (m_modalOwner && ::SOUI::IsWindowVisible(m_modalOwner)) return CenterOnWindow(m_modalOwner);
    CenterOnWindow(GetDesktopWindow());
}

BOOL SDlgTipChina::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                        DWORD msgMapID) {
    if (uMsg == WM_INITDIALOG) {
        // The base's part first (mask-follow timer), then the lines.
        SDlgBase::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID);
        OnInitDialog();
        lResult = 0;
        return TRUE;
    }
    return SDlgBase::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID);
}

void SDlgTipChina::OnButton(const std::function<bool()>& ask, int result) {
    if (!ask || ask()) EndDialog(result);
}

BOOL SDlgTipChina::OnEvent(EventArgs* e) {
    if (e->GetID() != EVT_CMD) return SDlgBase::OnEvent(e);
    if (e->nameFrom == L"btn_close") {
        EndDialog(IDCLOSE);
        return TRUE;
    }
    if (e->nameFrom == L"btn_no") {
        OnButton(m_onNo, IDCANCEL);
        return TRUE;
    }
    if (e->nameFrom == L"btn_ok") {
        OnButton(m_onOk, IDOK);
        return TRUE;
    }
    return SDlgBase::OnEvent(e);
}

}  // namespace SOUI
