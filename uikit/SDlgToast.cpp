#include "uikit/SDlgToast.h"

#include "uikit/ModalWndStack.h"
#include "uikit/ThemeName.h"

#include <QWidget>

using namespace SOUI;

namespace {
SDlgToast*& TheToast() {
    static SDlgToast* toast = nullptr;
    return toast;
}
}  // namespace

// The toast follows the UI theme.
SDlgToast::SDlgToast() : SDlgToastBase(L"LAYOUTGLOBAL:dlg_toast", ombrilo::uikit::GetThemeName()) {}

SDlgToast* SDlgToast::Instance() {
    if (!TheToast()) TheToast() = new SDlgToast();
    return TheToast();
}

void SDlgToast::DestroyInstance() {
    if (!TheToast()) return;
    TheToast()->DestroyWindow();
    delete TheToast();
    TheToast() = nullptr;
}

void SDlgToast::AddLine(const SStringW& text, bool clearFirst) {
    if (clearFirst) m_lines.clear();
    if (!text.empty()) m_lines.push_back(text);
}

void SDlgToast::Show(const SStringW& text, const SStringW& imageSkin) {
    AddLine(text, true);
    SetSkin(imageSkin);
    Popup();
}

void SDlgToast::UpdateContent() {
    if (m_imgTip) m_imgTip->SetAttribute(SStringW(L"skin"), m_imageSkin);
    for (SWindow* e : m_lineElements)
        if (m_wndTip) m_wndTip->DestroyChild(e);
    m_lineElements.clear();
    if (m_wndTip)
        for (const auto& line : m_lines) {
            if (!m_wndTip->CreateChildren(SStringW(L"<text class=\"toastcls_txt\"/>"))) continue;
            SWindow* e = m_wndTip->GetWindow(GSW_LASTCHILD);
            if (!e) continue;
            e->SetWindowText(e->tr(line));
            m_lineElements.push_back(e);
        }
    UpdateLayout();
    CRect owner;
    QWidget* w = GetHostWidget();
    if (w && ::SOUI::GetWindowRect(CModalWndStack::Instance()->GetTopOwner(), &owner)) {
        CPoint c = owner.CenterPoint();
        w->move(c.x - w->width() / 2, c.y - w->height() / 2);
    }
}

BOOL SDlgToast::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                     DWORD msgMapID) {
    if (uMsg == WM_INITDIALOG) {
        m_wndTip = FindChildByName(L"wnd_tip");
        m_imgTip = FindChildByName(L"img_tip");
        UpdateContent();
        m_initialised = true;
    }
    return SDlgToastBase::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID);
}
