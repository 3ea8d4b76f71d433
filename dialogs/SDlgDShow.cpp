#include "dialogs/SDlgDShow.h"

#include <cwchar>

#include "common/DiskSpace.h"
#include "common/PathUtil.h"
#include "common/TimeFormat.h"
#include "common/WindowHelpers.h"
#include "core/BllMain.h"
#include "core/FileSetting.h"
#include "core/ModeList.h"
#include "core/RecordCtrl.h"
#include "dialogs/DialogServices.h"
#include "dialogs/SDlgSelectVolume.h"
#include "engine/IRecOutput.h"
#include "modes/IModeBuilder.h"
#include "modes/ObsPlayer.h"
#include "modes/OutRecallOfNormal.h"
#include "modes/RealwndMgr.h"
#include "platform/soui/SApp.h"
#include "platform/soui/SControls.h"
#include "uikit/ModalWndStack.h"

using namespace SOUI;
using ombrilo::dialogs::DialogServices;

namespace {

constexpr uint32_t kPreviewBackground = 0xFF333333;  // opaque dark grey

void ShowScene(SWindow* player, IRecTask* scene) {
    auto* real = dynamic_cast<SRealWnd*>(player);
    if (!real) return;
    if (DialogServices::Get().showScene) return DialogServices::Get().showScene(real, scene, kPreviewBackground);
    auto* app = SApplication::getSingletonPtr();
    if (!app || !dynamic_cast<CRealwndMgr*>(app->GetRealWndHandler())) return;
    if (CObsPlayer* p = CRealwndMgr::GetPlayer(real)) {
        p->SetBackgroundColor(kPreviewBackground);
        p->SetScene(scene);
    }
}

}  // namespace

SDlgDShow::SDlgDShow() : SDlgBaseWnd(L"LAYOUT:XML_VIDEOPREVIEW") {}

SDlgDShow::~SDlgDShow() {
    if (m_hWnd && IsWindow(m_hWnd)) {
        CModalWndStack::Instance()->RemoveTopWnd(m_hWnd);
        DestroyWindow();
    }
}

BOOL SDlgDShow::CreateHidden() {
    if (!m_hWnd && !Create(0, WS_POPUP, 0, 0, 0, 0, 0)) return FALSE;
    SendMessage(WM_INITDIALOG);
    ShowWindow(SW_HIDE);
    return TRUE;
}

void SDlgDShow::OnInitDialog() {
    m_bll = CBllMain::Instance();
    m_setting = m_bll->GetSetting();
    m_builder = m_bll->GetModeList() ? m_bll->GetModeList()->GetCurBuilder() : nullptr;
    m_player = FindChildByName(L"player_video");
    m_txtFileSize = FindChildByName(L"txt_file_size");
    m_txtDuration = FindChildByName(L"txt_duration");
    m_btnStart = FindChildByName(L"btn_start");
    m_btnStop = FindChildByName(L"btn_stop");
    m_btnMicrophone = FindChildByName(L"btn_volume_microphone");
    m_btnSystem = FindChildByName(L"btn_volume_system");
    if (CModeList* modes = m_bll->GetModeList()) SetScene(modes->GetScene(ombrilo::core::kModeWebcamName));
    UpdateState();
    UpdateAudioButtons();
    m_initialised = true;
}

void SDlgDShow::SetScene(IRecTask* scene) { ShowScene(m_player, scene); }

void SDlgDShow::ShowPreview(bool show) {
    if (!m_hWnd) return;
    if (!show) {
        CModalWndStack::Instance()->RemoveTopWnd(m_hWnd);
        ShowWindow(SW_HIDE);
        KillTimer(kTimerUpdate);
        return;
    }
    if (m_builder) {
        auto [w, h] = m_builder->GetCanvasSize();
        if (w > 0 && h > 0) {
            CRect rc = GetWindowRect();
            MoveWindow(rc.left, rc.top, rc.Width(), rc.Width() * h / w + ScalePercent(88, GetScale()), TRUE);
        }
    }
    ShowWindow(SW_SHOW);
    CenterWindow(0);
    SetTimer(kTimerUpdate, 500);
    CModalWndStack::Instance()->AddTopWnd(m_hWnd);
}

std::wstring SDlgDShow::HotkeyText(int id) const {
    CHotkeyInfo* info = m_setting ? m_setting->GetHotkey(id) : nullptr;
    return info ? std::wstring(info->describe) : std::wstring();
}

void SDlgDShow::UpdateState() {
    IRecOutput* out = m_builder ? m_builder->GetOutput() : nullptr;
    COutRecallOfNormal* recall = m_bll ? m_bll->GetRecordCtrl()->GetNormalRecall() : nullptr;
    if (!out || !recall) return;
    auto* app = SApplication::getSingletonPtr();
    auto tip = [&](const wchar_t* format, int hotkey) {
        SStringW f = app ? app->tr(format, L"dsPreviewWindow") : SStringW(format);
        std::wstring text = f;
        size_t at = text.find(L"%s");
        if (at != std::wstring::npos) text.replace(at, 2, HotkeyText(hotkey));
        return SStringW(text);
    };
    // libobs owns the active and paused bits: only Has() knows them.
    const bool paused = out->Has(kRecPaused);
    if (m_btnStart) {
        m_btnStart->SetAttribute(L"skin", paused ? L"vcd_btn_start" : L"vcd_btn_pause");
        m_btnStart->SetToolTipText(paused ? tip(L"继续录制（%s）", 2) : tip(L"暂停录制（%s）", 2));
    }
    if (m_btnStop) m_btnStop->SetToolTipText(tip(L"结束录制（%s）", 1));
    if (m_txtFileSize) {
        const std::wstring dir = GetPathDir(recall->GetFilePath());
        m_txtFileSize->SetWindowText(SStringW(L"(" + FormatFileSize(out->GetTotalBytes()) + L"/" +
                                              FormatFileSize(GetDiskFreeBytes(dir)) + L")"));
    }
    if (m_txtDuration) m_txtDuration->SetWindowText(SStringW(recall->GetDurationText()));
}

void SDlgDShow::UpdateAudioButtons() {
    if (!m_setting) return;
    const CSourceSetting& s = m_setting->source;
    if (m_btnMicrophone) {
        m_btnMicrophone->SetAttribute(
            L"skin", s.microphone.volume > 0 ? L"vcd_btn_microphone_normal" : L"vcd_btn_microphone_mute");
        m_btnMicrophone->EnableWindow(s.microphone.enable != 0, TRUE);
    }
    if (m_btnSystem) {
        m_btnSystem->SetAttribute(L"skin", s.system.volume > 0 ? L"vcd_btn_system_normal" : L"vcd_btn_system_mute");
        m_btnSystem->EnableWindow(s.system.enable != 0, TRUE);
    }
}

void SDlgDShow::OnStartPause() {
    IRecOutput* out = m_builder ? m_builder->GetOutput() : nullptr;
    if (out) {
        if (out->Has(kRecPaused))
            m_bll->GetRecordCtrl()->SetPause(0);
        else if (out->Has(kRecActive))
            m_bll->GetRecordCtrl()->SetPause(1);
    }
    UpdateState();
}

void SDlgDShow::OnVolume(SWindow* button) {
    SDlgSelectVolume popup(button, button == m_btnMicrophone);
    popup.DoModal(m_hWnd);
    UpdateAudioButtons();
}

BOOL SDlgDShow::OnEvent(EventArgs* e) {
    if (e->GetID() != EVT_CMD) return SDlgBaseWnd::OnEvent(e);
    const SStringW& name = e->nameFrom;
    if (name == L"btn_minisize") return SendMessage(WM_SYSCOMMAND, SC_MINIMIZE), TRUE;
    if (name == L"btn_max") return SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE), TRUE;
    if (name == L"btn_restore") return SendMessage(WM_SYSCOMMAND, SC_RESTORE), TRUE;
    if (name == L"btn_start") return OnStartPause(), TRUE;
    if (name == L"btn_stop") return m_bll->GetRecordCtrl()->SetRecord(0, 0), TRUE;
    if (e->sender && (e->sender == m_btnMicrophone || e->sender == m_btnSystem)) return OnVolume(e->sender), TRUE;
    return SDlgBaseWnd::OnEvent(e);
}

BOOL SDlgDShow::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                     DWORD msgMapID) {
    switch (uMsg) {
        case WM_INITDIALOG: {
            BOOL handled = SDlgBaseWnd::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID);
            OnInitDialog();
            return handled;
        }
        case WM_TIMER:
            if (wParam != kTimerUpdate) break;
            UpdateState();
            lResult = 0;
            return TRUE;
        case WM_SIZE:
            if (m_initialised && (wParam == SIZE_MAXIMIZED || wParam == SIZE_RESTORED)) {
                const bool max = wParam == SIZE_MAXIMIZED;
                if (SWindow* w = FindChildByName(L"btn_restore")) w->SetVisible(max, TRUE);
                if (SWindow* w = FindChildByName(L"btn_max")) w->SetVisible(!max, TRUE);
            }
            break;
        case WM_SYSCOMMAND:
            // Only the mode closes this window.
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                lResult = 0;
                return TRUE;
            }
            break;
        case WM_CLOSE:
            CModalWndStack::Instance()->RemoveTopWnd(m_hWnd);
            DestroyWindow();
            lResult = 0;
            return TRUE;
        default: break;
    }
    return SDlgBaseWnd::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID);
}
