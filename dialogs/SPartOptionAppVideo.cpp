#include "dialogs/SPartOptionAppVideo.h"

#include "core/BllMain.h"
#include "core/ModeList.h"
#include "dialogs/DialogServices.h"
#include "dialogs/OptionValues.h"
#include "uikit/DlgColorSel.h"

using namespace SOUI;
using ombrilo::dialogs::DialogServices;
using ombrilo::dialogs::OptionValues;

void SPartOptionAppVideo::OnInit() {
    m_setting = CBllMain::Instance()->GetSetting();
    m_chkCursor = FindChildByName(L"check_showCursor");
    m_chkClickEffect = FindChildByName(L"check_show_click_effect");
    m_colourLeft = FindChildByName(L"win_colorLeftButton");
    m_colourRight = FindChildByName(L"win_colorRightButton");
    m_chkKeyboard = FindChildByName(L"check_show_keyboard_ovs");
    m_btnKeyboard = FindChildByName(L"btn_option_keyboard_ovs");
    m_chkWtmrk = FindChildByName(L"check_show_wtmrk_ovs");
    m_btnWtmrk = FindChildByName(L"btn_option_wtmrk_ovs");
    auto sub = [this](SWindow* w, bool (SPartOptionAppVideo::*fn)(EventArgs*)) {
        if (w) w->GetEventSet()->subscribeEvent(EVT_CMD, fn, this);
    };
    sub(m_chkClickEffect, &SPartOptionAppVideo::OnClickEffect);
    sub(m_colourLeft, &SPartOptionAppVideo::OnColour);
    sub(m_colourRight, &SPartOptionAppVideo::OnColour);
    sub(m_chkCursor, &SPartOptionAppVideo::OnCheck);
    sub(m_chkWtmrk, &SPartOptionAppVideo::OnCheck);
    sub(m_chkKeyboard, &SPartOptionAppVideo::OnCheck);
    sub(m_btnKeyboard, &SPartOptionAppVideo::OnOptionButton);
    sub(m_btnWtmrk, &SPartOptionAppVideo::OnOptionButton);
    UpdateControls();
    m_ready = 1;
}

void SPartOptionAppVideo::UpdateControls() {
    const CSourceSetting& src = m_setting->source;
    if (m_chkCursor) m_chkCursor->SetCheck(src.video_monitor_cursor != 0);
    if (m_chkClickEffect) m_chkClickEffect->SetCheck(src.video_effect_open != 0);
    if (m_colourLeft) m_colourLeft->SetAttribute(L"colorBkgnd", OptionValues::RgbaText(src.video_effect_lcolor));
    if (m_colourRight) m_colourRight->SetAttribute(L"colorBkgnd", OptionValues::RgbaText(src.video_effect_rcolor));
    const auto& services = DialogServices::Get();
    if (m_chkKeyboard) m_chkKeyboard->SetCheck(services.getKeyboardEnable && services.getKeyboardEnable());
    if (m_chkWtmrk) m_chkWtmrk->SetCheck(m_setting->wtmark_enable != 0);
}

bool SPartOptionAppVideo::OnClickEffect(EventArgs* e) {
    if (!m_ready) return true;
    bool on = e->sender->IsChecked();
    if (CModeList* modes = CBllMain::Instance()->GetModeList()) {
        modes->SetClickAnimate(0, on);
        modes->SetClickAnimate(1, on);
    }
    m_setting->source.video_effect_open = on ? 1 : 0;
    return true;
}

bool SPartOptionAppVideo::OnColour(EventArgs* e) {
    int button = e->sender == m_colourLeft ? 0 : 1;
    uint32_t& stored = button == 0 ? m_setting->source.video_effect_lcolor : m_setting->source.video_effect_rcolor;
    CDlgColorSel picker;
    picker.SetColor(stored);
    picker.SetFullOpen(true);
    if (!picker.DoModal(GetHost()->m_hWnd)) return true;
    stored = OptionValues::KeepAlpha(picker.GetColor(), stored);
    e->sender->SetAttribute(L"colorBkgnd", OptionValues::RgbaText(stored));
    if (CModeList* modes = CBllMain::Instance()->GetModeList()) modes->SetClickColor(button, int(stored));
    return true;
}

bool SPartOptionAppVideo::OnCheck(EventArgs* e) {
    SWindow* w = e->sender;
    bool on = w->IsChecked();
    if (w == m_chkCursor) {
        m_setting->source.video_monitor_cursor = on ? 1 : 0;
        if (CModeList* modes = CBllMain::Instance()->GetModeList()) modes->SetCaptureCursor(on);
    } else if (w == m_chkKeyboard) {
        if (DialogServices::Get().setKeyboardEnable) DialogServices::Get().setKeyboardEnable(on);
    } else if (w == m_chkWtmrk) {
        m_setting->wtmark_enable = on ? 1 : 0;
    }
    return true;
}

bool SPartOptionAppVideo::OnOptionButton(EventArgs* e) {
    if (e->sender == m_btnKeyboard) CBllMain::Instance()->ShowKeyboardOptions();
    if (e->sender == m_btnWtmrk) CBllMain::Instance()->EditWatermarks();
    return true;
}
