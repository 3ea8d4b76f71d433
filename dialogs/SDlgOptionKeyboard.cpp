#include "dialogs/SDlgOptionKeyboard.h"

#include "dialogs/FontChooser.h"
#include "dialogs/SDlgTipKeyboardMouse.h"
#include "dialogs/WindowLookTarget.h"
#include "platform/soui/SSlider.h"
#include "uikit/DlgColorSel.h"
#include "uikit/ModalWndStack.h"

using namespace SOUI;

SDlgOptionKeyboard::SDlgOptionKeyboard() : SDlgBase(L"LAYOUT:dlg_option_keyboard") {}

SDlgOptionKeyboard::~SDlgOptionKeyboard() {
    // The edits reach the file when the dialog closes, not only at exit.
    SDlgTipKeyboardMouse::Instance()->SaveSetting();
    if (m_hWnd) DestroyWindow();
}

CFileKeyboard& SDlgOptionKeyboard::Setting() { return SDlgTipKeyboardMouse::Instance()->GetSetting(); }

BOOL SDlgOptionKeyboard::OnInitDialog(HWND, LPARAM) {
    SetMsgHandled(FALSE);
    m_preview = FindChildByName(L"win_preview");
    m_colorWell = FindChildByName(L"wnd_select_color");
    m_txtAlpha = FindChildByName(L"txt_alpha");
    m_slider = FindChildByName2<SSliderBar>(L"slider_alpha");
    Refresh();
    return TRUE;
}

void SDlgOptionKeyboard::Refresh() {
    SDlgTipKeyboardMouse::Instance()->Relayout();
    CFileKeyboard& s = Setting();
    if (m_colorWell) {
        m_colorWell->GetStyle().colorBkgnd = s.colorBkgnd;
        m_colorWell->Invalidate();
    }
    int percent = static_cast<int>(s.alphaBkgnd * 100);
    if (auto* slider = dynamic_cast<SSliderBar*>(m_slider)) {
        // Setting the slider must not come back as a user change.
        slider->GetEventSet()->setMutedState(true);
        slider->SetValue(percent);
        slider->GetEventSet()->setMutedState(false);
    }
    if (m_txtAlpha) m_txtAlpha->SetWindowText(std::to_wstring(percent) + L"%");
    if (m_preview) {
        ombrilo::dialogs::WindowLookTarget target(m_preview);
        // The sample shows the chosen size, as the overlay will.
        s.ApplyToWindow(&target, false);
    }
    if (GetRoot()) GetRoot()->Invalidate();
}

void SDlgOptionKeyboard::SetAlphaPercent(int percent) {
    Setting().alphaBkgnd = percent / 100.0f;
    Refresh();
}

void SDlgOptionKeyboard::OnSelectColor() {
    CDlgColorSel picker;
    picker.SetFullOpen(true);
    picker.SetColor(Setting().colorBkgnd & 0x00FFFFFF);
    if (picker.DoModal(CModalWndStack::Instance()->GetTopOwner()))
        Setting().colorBkgnd = picker.GetColor() | 0xFF000000;
    Refresh();
}

void SDlgOptionKeyboard::OnSelectFont() {
    CFileKeyboard& s = Setting();
    ombrilo::dialogs::ChooseFontDialog(s.chooseFont, s.logFont, m_hWnd);
    Refresh();
}

BOOL SDlgOptionKeyboard::OnEvent(EventArgs* e) {
    const SStringW& name = e->nameFrom;
    if (e->GetID() == EVT_CMD) {
        if (name == L"btn_close") return EndDialog(IDCLOSE), TRUE;
        if (name == L"btn_save") return EndDialog(IDOK), TRUE;
        if (name == L"btn_select_font") return OnSelectFont(), TRUE;
        if (name == L"wnd_select_color") return OnSelectColor(), TRUE;
    }
    if (e->GetID() == EVT_SLIDER_POS && name == L"slider_alpha") {
        auto* pos = static_cast<EventSliderPos*>(e);
        SetAlphaPercent(pos->nPos);
        return TRUE;
    }
    return SDlgBase::OnEvent(e);
}
