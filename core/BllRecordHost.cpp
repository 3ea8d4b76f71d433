#include "core/BllRecordHost.h"

#include <cwctype>

#include "core/BllMain.h"
#include "core/BllMainUI.h"
#include "core/TextTr.h"
#include "core/VideoResolution.h"
#include "modes/IModeBuilder.h"

namespace ombrilo::core {

namespace {

std::wstring Lower(const SOUI::SStringW& text) {
    std::wstring out = text.c_str();
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(c));
    return out;
}

std::wstring Tr(const wchar_t* text) { return TrText(text).c_str(); }

}  // namespace

CModeRecordSettings ResolveRecordSettings(const CFileSetting& s) {
    CModeRecordSettings r;
    r.outDir = s.out_dir;
    r.videoExt = Lower(s.video_format.name);
    r.audioExt = Lower(s.audio_format.name);
    r.imageExt = Lower(s.image_format.name);
    r.hwEncode = s.compat_enableHardcore > 0;
    r.qualityLevel = s.video_quality.level > 0 ? s.video_quality.level : 1;
    const auto& table = GetVideoResolutionTable();
    auto it = table.find(s.video_resolution);
    r.resolutionFound = it != table.end();
    if (r.resolutionFound) {
        r.resolutionId = it->second.id;
        r.resolutionWidth = it->second.width;
        r.resolutionHeight = it->second.height;
        r.resolutionScale = it->second.scale;
    }
    r.audioQuality = s.audio_quality;
    r.audioSampleRate = s.audio_samplerate;
    r.subsectionOpen = s.subsection_open > 0;
    r.subsectionType = s.subsection_type;
    r.subsectionDuration = s.subsection_duration;
    r.subsectionSize = s.subsection_size;
    r.autoStopEnable = s.auto_stop_enable > 0;
    r.autoStopType = s.auto_stop_type;
    r.autoStopTime = s.auto_stop_time;
    r.autoStopSize = s.auto_stop_size;
    r.countdown = s.window_enable_countdown > 0;
    r.microphone = s.source.microphone.enable > 0;
    r.systemSound = s.source.system.enable > 0;
    r.clickSound = s.source.click_sound_enable > 0;
    r.windowTip = s.window_tip_size_change_enable > 0;
    r.monitorCompatible = s.source.compat_monitorCompatabe > 0;
    r.gpuIndex = s.compat_gpuIndex;
    return r;
}

CBllRecordHost::~CBllRecordHost() {
    if (ombrilo::modes::ModeRecordHost() == this) ombrilo::modes::SetModeRecordHost(nullptr);
}

CModeRecordSettings CBllRecordHost::GetRecordSettings() { return ResolveRecordSettings(*m_bll->GetSetting()); }

int CBllRecordHost::ConfigureSource(IRecSrc* source) { return m_bll->GetRecordCtrl()->ConfigureSource(source); }

int CBllRecordHost::ShowTip(const std::wstring& title, const std::wstring& line, const std::wstring& ok,
                            const std::wstring& cancel) {
    IBllMainUI* ui = CBllMain::GetUI();
    return ui ? ui->ShowTip(title, {line}, ok, cancel) : 100;
}

void CBllRecordHost::MinimizeMainWindow() {
    if (IBllMainUI* ui = CBllMain::GetUI()) ui->MinimizeMainWindow();
}

void CBllRecordHost::ShowSaving(const std::wstring& text) {
    if (IBllMainUI* ui = CBllMain::GetUI()) {
        ui->ActivateMainWindow();
        ui->ShowLoading(text);
    }
}

void CBllRecordHost::UpdateFlow(bool show, bool force) {
    if (IBllMainUI* ui = CBllMain::GetUI()) ui->UpdateFlow(show, force);
}

bool CBllRecordHost::RunCountdown(SOUI::HWND owner, int monitor) {
    // Without windows there is nothing to count down on.
    IBllMainUI* ui = CBllMain::GetUI();
    return ui ? ui->RunCountdown(owner, monitor) : true;
}

int CBllRecordHost::RunWindowTip() {
    IBllMainUI* ui = CBllMain::GetUI();
    return ui ? ui->RunWindowTip() : 1;
}

void CBllRecordHost::ShowMainWindow(bool show) {
    if (IBllMainUI* ui = CBllMain::GetUI()) ui->ShowMainWindow(show);
}

int CBllRecordHost::RunRegionDialog(IRecTask* scene, CRegionChoice& choice) {
    // Without windows nobody can choose: as if the modal stack closed it.
    IBllMainUI* ui = CBllMain::GetUI();
    return ui ? ui->RunRegionDialog(scene, choice) : 100;
}

SOUI::HWND CBllRecordHost::ShowRegionFrame(bool show, int monitor, const CRecRect& insets) {
    IBllMainUI* ui = CBllMain::GetUI();
    return ui ? ui->ShowRegionFrame(show, monitor, insets) : 0;
}

int CBllRecordHost::RunWindowPicker(IRecTask* scene, CWindowInfo& chosen) {
    IBllMainUI* ui = CBllMain::GetUI();
    return ui ? ui->RunWindowPicker(scene, chosen) : 100;
}

SOUI::HWND CBllRecordHost::WatchWindow(bool start, IRecSrcWindow* source) {
    IBllMainUI* ui = CBllMain::GetUI();
    return ui ? ui->WatchWindow(start, source) : 0;
}

int CBllRecordHost::SwitchPaintTool(const CRecRect& monitor, const CRecRect& capture) {
    IBllMainUI* ui = CBllMain::GetUI();
    return ui ? ui->SwitchPaintTool(monitor, capture) : 0;
}

SOUI::HWND CBllRecordHost::ShowCameraWindow(bool show, IRecTask* scene) {
    IBllMainUI* ui = CBllMain::GetUI();
    return ui ? ui->ShowCameraWindow(show, scene) : 0;
}

void CBllRecordHost::Flash(const CRecRect& area) {
    if (IBllMainUI* ui = CBllMain::GetUI()) ui->Flash(area);
}

void CBllRecordHost::UpdateModeUI() { m_bll->UpdateModeUI(); }

void CBllRecordHost::OnRecordError(const std::wstring& text) {
    IBllMainUI* ui = CBllMain::GetUI();
    if (ui) ui->ActivateMainWindow();
    if (IModeBuilder* builder = m_bll->GetModeList()->GetCurBuilder()) builder->ShowModeWindow(0, false);
    // The engine's fixed texts (a full disk, ...) have translations; any
    // other text is shown as it is.
    if (ui) ui->ShowTip(Tr(L"提示"), {Tr(text.c_str())}, Tr(L"确定"), Tr(L"取消"));
}

void CBllRecordHost::AddRecordedFile(const CRecordedFileInfo& file) { m_bll->AddRecordedFile(file); }

void CBllRecordHost::OnRecordEnded(IRecOutput* output) { m_bll->OnRecordEnded(output); }

}  // namespace ombrilo::core
