#include "dialogs/SPartOptionAppOutput.h"

#include "engine/ObsffmpegRecOutput.h"

#include <sys/stat.h>

#include <cerrno>

#include "common/AppParams.h"
#include "common/Log.h"
#include "common/StrConv.h"
#include "core/BllMain.h"
#include "core/ModeList.h"
#include "dialogs/DialogServices.h"
#include "dialogs/MutedEvents.h"
#include "dialogs/OptionValues.h"
#include "modes/VideoCanvas.h"
#include "platform/desktop/FileManager.h"
#include "uikit/DlgFileSel.h"
#include "uikit/ModalWndStack.h"
#include "uikit/SComboBoxEx.h"

using namespace SOUI;
using Muted = ombrilo::dialogs::MutedEvents;
using ombrilo::dialogs::OptionValues;

namespace {

void SelectComboItemByData(SComboBoxEx* combo, intptr_t data) {
    const int at = combo ? combo->FindItemByData(data) : -1;
    if (at >= 0) combo->SetCurSel(at);
}

intptr_t KbitData(double kbit) { return intptr_t(kbit * 1000); }

}  // namespace

SPartOptionAppOutput::SPartOptionAppOutput(SHostWnd* host, SCtrlPart* part) : ISCtrlPartHandler(host, part) {}

void SPartOptionAppOutput::OnInit() {
    m_params = CAppParams::Instance();
    m_setting = CBllMain::Instance()->GetSetting();
    m_editDir = FindChildByName(L"edit_dir");
    m_btnSelectDir = FindChildByName(L"btn_selectDir");
    m_btnOpenDir = FindChildByName(L"btn_openDir_ovs");
    m_cbbFormatVideo = GetPart()->FindChildByName2<SComboBoxEx>(L"cbb_formatVideo");
    m_cbbQualityVideo = GetPart()->FindChildByName2<SComboBoxEx>(L"cbb_qualityVideo");
    m_cbbResolution = GetPart()->FindChildByName2<SComboBoxEx>(L"cbb_video_resolution");
    m_cbbFps = GetPart()->FindChildByName2<SComboBoxEx>(L"cbb_fps");
    m_chkMonitorCompatable = FindChildByName(L"check_monitorCompatable");
    m_chkHardcore = FindChildByName(L"check_openHardcore");
    m_cbbFormatAudio = GetPart()->FindChildByName2<SComboBoxEx>(L"cbb_formatAudio");
    m_cbbSamplerate = GetPart()->FindChildByName2<SComboBoxEx>(L"cbb_audio_samplerate");
    m_cbbQualityAudio = GetPart()->FindChildByName2<SComboBoxEx>(L"cbb_qualityAudio");
    m_cbbFmtImage = GetPart()->FindChildByName2<SComboBoxEx>(L"cbb_fmt_image");

    for (SWindow* w : {m_chkHardcore, m_chkMonitorCompatable})
        if (w) w->GetEventSet()->subscribeEvent(EVT_CMD, &SPartOptionAppOutput::OnCheck, this);
    if (m_btnOpenDir) m_btnOpenDir->GetEventSet()->subscribeEvent(EVT_CMD, &SPartOptionAppOutput::OnOpenDir, this);
    if (m_btnSelectDir)
        m_btnSelectDir->GetEventSet()->subscribeEvent(EVT_CMD, &SPartOptionAppOutput::OnSelectDir, this);
    for (SWindow* w :
         {(SWindow*)m_cbbFormatVideo, (SWindow*)m_cbbFormatAudio, (SWindow*)m_cbbFmtImage, (SWindow*)m_cbbQualityVideo,
          (SWindow*)m_cbbQualityAudio, (SWindow*)m_cbbFps, (SWindow*)m_cbbResolution, (SWindow*)m_cbbSamplerate})
        if (w) w->GetEventSet()->subscribeEvent(EVT_CB_SELCHANGE, &SPartOptionAppOutput::OnComboChanged, this);

    auto fillFormats = [](SComboBoxEx* combo, std::vector<CFormatInfo>& list, const std::vector<CFormatInfo>& found) {
        list = found;
        if (!combo) return;
        Muted m(combo);
        for (const auto& f : list) combo->InsertItem(-1, f.name, -1, f.id);
    };
    fillFormats(m_cbbFormatVideo, m_videoFormats, m_params->FindFormat(FORMAT_KIND_VIDEO, L""));
    fillFormats(m_cbbFormatAudio, m_audioFormats, m_params->FindFormat(FORMAT_KIND_AUDIO, L""));
    fillFormats(m_cbbFmtImage, m_imageFormats, m_params->FindFormat(FORMAT_KIND_IMAGE, L""));
    m_qualities = m_params->GetQualityList();
    if (m_cbbQualityVideo) {
        Muted m(m_cbbQualityVideo);
        for (const auto& q : m_qualities) m_cbbQualityVideo->InsertItem(-1, q.label, -1, q.id);
    }
    m_resolutions = GetVideoResolutionTable();
    if (m_cbbResolution) {
        Muted m(m_cbbResolution);
        for (const auto& [key, r] : m_resolutions) m_cbbResolution->InsertItem(-1, r.text, -1, key);
    }
    FillAudioQualities();
    m_fpsList = m_params->GetFpsList();
    if (m_cbbFps) {
        Muted m(m_cbbFps);
        for (const auto& [fps, text] : m_fpsList) m_cbbFps->InsertItem(-1, SStringW(text), -1, fps);
    }
    UpdateControls();
    m_ready = 1;
}

void SPartOptionAppOutput::FillAudioQualities() {
    if (!m_cbbQualityAudio) return;
    Muted m(m_cbbQualityAudio);
    m_cbbQualityAudio->ResetContent();
    const CFormatInfo& f = m_setting->audio_format;
    for (int i = 0; i < f.count && i < CFormatInfo::kMaxEntries; ++i)
        m_cbbQualityAudio->InsertItem(-1, f.bitrates[i].label, -1, KbitData(f.bitrates[i].value));
}

void SPartOptionAppOutput::UpdateHardcoreNote() {
    // Ticked on a machine where no hardware encoder opens, recordings use
    // the software encoder: the page says so.
    SWindow* note = FindChildByName(L"txt_hardcore_unavailable");
    if (!note) return;
    const bool asked = m_setting->compat_enableHardcore != 0;
    note->SetVisible(asked && !ombrilo::engine::HasUsableHwEncoder() ? TRUE : FALSE, TRUE);
}

void SPartOptionAppOutput::UpdateControls() {
    if (m_chkHardcore) m_chkHardcore->SetCheck(m_setting->compat_enableHardcore != 0);
    UpdateHardcoreNote();
    if (m_chkMonitorCompatable) m_chkMonitorCompatable->SetCheck(m_setting->source.compat_monitorCompatabe != 0);
    if (m_editDir) m_editDir->SetWindowText(SStringW(m_setting->out_dir));
    {
        Muted a(m_cbbFormatVideo), b(m_cbbFormatAudio), c(m_cbbQualityVideo), d(m_cbbQualityAudio), e(m_cbbFps),
            f(m_cbbResolution), g(m_cbbFmtImage);
        SelectComboItemByData(m_cbbFmtImage, m_setting->image_format.id);
        SelectComboItemByData(m_cbbFormatVideo, m_setting->video_format.id);
        SelectComboItemByData(m_cbbFormatAudio, m_setting->audio_format.id);
        SelectComboItemByData(m_cbbQualityVideo, m_setting->video_quality.id);
        SelectComboItemByData(m_cbbQualityAudio, KbitData(m_setting->audio_quality));
        SelectComboItemByData(m_cbbFps, m_setting->video_fps);
        SelectComboItemByData(m_cbbResolution, m_setting->video_resolution);
    }
    if (m_cbbSamplerate) {
        Muted m(m_cbbSamplerate);
        m_cbbSamplerate->ResetContent();
        for (int32_t rate : GetFormatSampleRates(m_setting->audio_format.id))
            m_cbbSamplerate->InsertItem(-1, SStringW(OptionValues::SampleRateLabel(rate)), -1, rate);
        SelectComboItemByData(m_cbbSamplerate, m_setting->audio_samplerate);
    }
    FillAudioQualities();
    {
        Muted m(m_cbbQualityAudio);
        SelectComboItemByData(m_cbbQualityAudio, KbitData(m_setting->audio_quality));
    }
}

bool SPartOptionAppOutput::OnCheck(EventArgs* e) {
    if (!m_ready) return true;
    int state = e->sender->IsChecked() ? 1 : 0;
    if (e->sender == m_chkHardcore) {
        m_setting->compat_enableHardcore = state;
        UpdateHardcoreNote();
    } else {
        m_setting->source.compat_monitorCompatabe = state;
        if (CModeList* modes = CBllMain::Instance()->GetModeList()) modes->SetMonitorCompatible(state != 0);
    }
    return true;
}

bool SPartOptionAppOutput::CreateFolderIfMissing(const std::wstring& path) {
    std::string p = StrW2U8(path);
    struct stat st {};
    if (stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    if (mkdir(p.c_str(), 0755) == 0 || errno == EEXIST) {
        ombrilo::LogFormat(ombrilo::LogLevel::Info, "dialogs", "Directory created: %s", p.c_str());
        return true;
    }
    ombrilo::LogFormat(ombrilo::LogLevel::Warning, "dialogs", "Failed to create directory: %s", p.c_str());
    return false;
}

bool SPartOptionAppOutput::OnOpenDir(EventArgs*) {
    CreateFolderIfMissing(m_setting->out_dir);
    ombrilo::desktop::OpenLocalFile(StrW2U8(m_setting->out_dir));
    return true;
}

bool SPartOptionAppOutput::OnSelectDir(EventArgs*) {
    CDlgFileSel picker;
    picker.SetPickFolders(true);
    picker.SetFolder(m_setting->out_dir);
    if (picker.DoModal(GetHost()->m_hWnd) != 101 || picker.GetResults().empty()) return true;
    m_setting->out_dir = OptionValues::OutputFolderFor(picker.GetResults().front());
    if (m_editDir) m_editDir->SetWindowText(SStringW(m_setting->out_dir));
    return true;
}

void SPartOptionAppOutput::OnAudioFormatChanged() {
    m_setting->audio_format = GetFormatInfo(m_cbbFormatAudio->GetWindowText());
    m_setting->audio_samplerate =
        OptionValues::AtOrAbove(GetFormatSampleRates(m_setting->audio_format.id), m_setting->audio_samplerate);
    const CFormatInfo& f = m_setting->audio_format;
    std::vector<intptr_t> rates;
    for (int i = 0; i < f.count && i < CFormatInfo::kMaxEntries; ++i) rates.push_back(KbitData(f.bitrates[i].value));
    intptr_t old = KbitData(m_setting->audio_quality);
    intptr_t chosen = OptionValues::AtOrAbove(rates, old);
    for (int i = 0; i < f.count && i < CFormatInfo::kMaxEntries; ++i)
        if (KbitData(f.bitrates[i].value) == chosen) {
            m_setting->audio_quality = f.bitrates[i].value;
            break;
        }
    UpdateControls();
}

bool SPartOptionAppOutput::OnComboChanged(EventArgs* e) {
    auto* combo = static_cast<SComboBoxEx*>(e->sender);
    int sel = combo->GetCurSel();
    intptr_t data = sel >= 0 ? combo->GetItemData(sel) : 0;
    if (combo == m_cbbFormatVideo) {
        m_setting->video_format = GetFormatInfo(combo->GetWindowText());
    } else if (combo == m_cbbFormatAudio) {
        OnAudioFormatChanged();
    } else if (combo == m_cbbFmtImage) {
        m_setting->image_format = GetFormatInfo(combo->GetWindowText());
    } else if (combo == m_cbbQualityVideo) {
        m_setting->video_quality = m_params->FindQuality(combo->GetWindowText());
    } else if (combo == m_cbbQualityAudio) {
        if (sel >= 0) m_setting->audio_quality = data / 1000.0;
    } else if (combo == m_cbbFps) {
        if (sel < 0) return true;
        m_setting->video_fps = int32_t(data);
        CVideoCanvas::Instance()->SetFps(m_setting->video_fps);
    } else if (sel >= 0) {
        (combo == m_cbbResolution ? m_setting->video_resolution : m_setting->audio_samplerate) = int32_t(data);
    }
    return true;
}
