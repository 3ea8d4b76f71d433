#include "dialogs/SDlgEditWtmrks.h"

#include <QImageReader>

#include "common/SysSpecialFolder.h"
#include "core/TextTr.h"
#include "dialogs/FontChooser.h"
#include "dialogs/WtmrkTimeFormats.h"
#include "platform/soui/SComboBox.h"
#include "platform/soui/SEdit.h"
#include "platform/soui/STabCtrl.h"
#include "uikit/DlgFileSel.h"
#include "uikit/ModalWndStack.h"
#include "uikit/SDlgTipChina.h"

using namespace SOUI;

namespace {
void ShowTip(const std::wstring& line1, const std::wstring& line2) {
    SDlgTipChina tip(L"Tips", line1, line2, L"", L"OK", L"");
    tip.DoModal(CModalWndStack::Instance()->GetTopOwner());
}
}  // namespace

SDlgEditWtmrks::SDlgEditWtmrks() : SDlgBase(L"LAYOUT:dlg_option_select_wtmrk") {}

SDlgEditWtmrks::~SDlgEditWtmrks() {
    if (m_hWnd) DestroyWindow();
}

BOOL SDlgEditWtmrks::OnInitDialog(HWND, LPARAM) {
    SetMsgHandled(FALSE);
    m_rdoText = FindChildByName(L"rdo_text");
    m_rdoImage = FindChildByName(L"rdo_image");
    m_rdoTime = FindChildByName(L"rdo_time");
    m_cbxTime = FindChildByName(L"cbx_time");
    m_btnSave = FindChildByName(L"btn_save");
    m_wndSelect = FindChildByName(L"wnd_select_wtmark");
    m_wndTip = FindChildByName(L"wnd_tip_wtmark");
    m_txtType = FindChildByName(L"txt_wtmrk_type");
    m_editText = FindChildByName(L"edit_text");
    m_editImage = FindChildByName(L"edit_image_path");
    m_tab = FindChildByName(L"tab_main");
    if (m_rdoText) m_rdoText->SetUserData(0);
    if (m_rdoTime) m_rdoTime->SetUserData(2);
    if (m_rdoImage) m_rdoImage->SetUserData(1);
    ShowKind();
    m_initDone = true;
    return TRUE;
}

void SDlgEditWtmrks::FillTimeCombo() {
    auto* combo = dynamic_cast<SComboBox*>(m_cbxTime);
    if (!combo || combo->GetCount() > 0) return;
    const auto& formats = ombrilo::dialogs::TimeFormats();
    int chosen = 0;
    for (size_t i = 0; i < formats.size(); ++i) {
        combo->InsertItem(int(i), formats[i].name);
        if (m_content == formats[i].format) chosen = int(i);
    }
    combo->SetCurSel(chosen);
}

void SDlgEditWtmrks::ShowKind() {
    if (m_wndTip) m_wndTip->SetVisible(m_editMode);
    if (m_wndSelect) m_wndSelect->SetVisible(!m_editMode);
    auto* tab = dynamic_cast<STabCtrl*>(m_tab);
    auto content = [this](SWindow* edit) {
        if (!edit) return;
        // The caller's content goes into the page's box once, muted.
        if (!m_initDone) {
            edit->GetEventSet()->setMutedState(true);
            edit->SetWindowText(m_content);
            edit->GetEventSet()->setMutedState(false);
        }
    };
    switch (m_kind) {
        case 0:
            if (tab) tab->SetCurSel(2);
            if (m_rdoText) m_rdoText->SetCheck(TRUE);
            if (m_txtType) m_txtType->SetWindowText(ombrilo::core::TrText(L"文字水印"));
            content(m_editText);
            if (m_btnSave) m_btnSave->EnableWindow(m_editText && !m_editText->GetWindowText().empty());
            break;
        case 1:
            if (tab) tab->SetCurSel(1);
            if (m_rdoImage) m_rdoImage->SetCheck(TRUE);
            if (m_txtType) m_txtType->SetWindowText(ombrilo::core::TrText(L"图片水印"));
            content(m_editImage);
            if (m_btnSave) m_btnSave->EnableWindow(m_editImage && !m_editImage->GetWindowText().empty());
            break;
        case 2:
            if (tab) tab->SetCurSel(0);
            if (m_rdoTime) m_rdoTime->SetCheck(TRUE);
            if (m_txtType) m_txtType->SetWindowText(ombrilo::core::TrText(L"时间水印"));
            FillTimeCombo();
            if (m_btnSave) m_btnSave->EnableWindow(TRUE);
            break;
        default: break;
    }
}

void SDlgEditWtmrks::BuildFontDesc() {
    m_fontDesc = m_fontSetting.FormatFontDescription();
    m_color = m_fontSetting.chooseFont.rgbColors;
}

void SDlgEditWtmrks::OnSave() {
    if (m_kind == 0 && m_editText) {
        m_content = m_editText->GetWindowText();
    } else if (m_kind == 1 && m_editImage) {
        m_content = m_editImage->GetWindowText();
    } else if (m_kind == 2 && m_cbxTime) {
        auto it = TimeFormatTable().find(std::wstring(m_cbxTime->GetWindowText()));
        m_content = it == TimeFormatTable().end() ? std::wstring() : it->second;
    }
    if (m_fontDesc.empty()) BuildFontDesc();
    EndDialog(m_content.empty() ? 2 : 1);
}

void SDlgEditWtmrks::OnSelectFont() {
    if (ombrilo::dialogs::ChooseFontDialog(m_fontSetting.chooseFont, m_fontSetting.logFont, m_hWnd)) BuildFontDesc();
}

int SDlgEditWtmrks::CheckImage(const std::wstring& path) {
    QImageReader reader(QString::fromStdWString(path));
    QSize size = reader.size();
    if (!reader.canRead() || !size.isValid()) return 1;
    return size.width() > kMaxImageSide || size.height() > kMaxImageSide ? 2 : 0;
}

bool SDlgEditWtmrks::TakeImage(const std::wstring& path) {
    int check = CheckImage(path);
    if (check == 1) {
        ShowTip(L"The file failed to load!", path);
        return false;
    }
    if (check == 2) {
        ShowTip(
            L"Failed to upload the image due to the file size being too large. Please choose a smaller image and "
            L"try again.",
            L"(Only images smaller than 1000x1000 are supported) !");
        return false;
    }
    if (m_editImage) {
        m_editImage->SetWindowText(path);
        m_editImage->SetToolTipText(path);
    }
    ShowKind();
    return true;
}

void SDlgEditWtmrks::OnSelectImage() {
    CDlgFileSel picker;
    picker.AddFilter(L"All Support", L"*.jpg;*.jpeg;*.png;*.bmp;");
    picker.SetMultiSelect(false);
    // Where people keep pictures (their home when that folder is missing).
    picker.SetFolder(CSysSpecialFolder::GetPictures());
    if (picker.DoModal(m_hWnd) == 0 || picker.GetResults().empty()) {
        ShowKind();
        return;
    }
    TakeImage(picker.GetResults().front());
}

BOOL SDlgEditWtmrks::OnEvent(EventArgs* e) {
    const SStringW& name = e->nameFrom;
    if (e->GetID() == EVT_CMD) {
        if (name == L"btn_close") return EndDialog(8), TRUE;
        if (name == L"btn_save") return OnSave(), TRUE;
        if (name == L"btn_select_font") return OnSelectFont(), TRUE;
        if (name == L"btn_select_image") return OnSelectImage(), TRUE;
        if ((name == L"rdo_text" || name == L"rdo_time" || name == L"rdo_image") && e->sender) {
            m_kind = int(e->sender->GetUserData());
            ShowKind();
            return TRUE;
        }
    }
    if (e->GetID() == EVT_RE_NOTIFY && name == L"edit_text") {
        if (static_cast<EventRENotify*>(e)->iNotify == EN_CHANGE) ShowKind();
        return TRUE;
    }
    return SDlgBase::OnEvent(e);
}
