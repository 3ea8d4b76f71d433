#include "shell/SPartRecordBar.h"

#include "common/DiskSpace.h"
#include "common/PathUtil.h"
#include "common/StrConv.h"
#include "common/TimeFormat.h"
#include "core/FileSetting.h"
#include "engine/IRecOutput.h"
#include "modes/IModeBuilder.h"
#include "modes/OutRecallOfNormal.h"
#include "shell/EventMute.h"
#include "shell/SDlgFlow.h"
#include "shell/ShellContext.h"
#include "uikit/STimerWnd.h"

#include <cmath>
#include <cstdio>

namespace SOUI {

namespace {
// Events of one element muted while the bar sets it.

void Show(SWindow* w, bool show) {
    if (w) w->SetVisible(show ? TRUE : FALSE);
}
}  // namespace

SPartRecordBar::~SPartRecordBar() {
    auto unsub = [this](SWindow* w, int id, bool (SPartRecordBar::*m)(EventArgs*)) {
        if (w) w->GetEventSet()->unsubscribeEvent(id, Subscriber(m, this));
    };
    unsub(m_btnStart, EVT_CMD, &SPartRecordBar::OnStartClick);
    unsub(m_btnContinue, EVT_CMD, &SPartRecordBar::OnStartClick);
    unsub(m_btnPause, EVT_CMD, &SPartRecordBar::OnStartClick);
    unsub(m_btnStop, EVT_CMD, &SPartRecordBar::OnStopClick);
    unsub(m_sliderMic, EVT_SLIDER_POS, &SPartRecordBar::OnVolumeChanged);
    unsub(m_sliderSys, EVT_SLIDER_POS, &SPartRecordBar::OnVolumeChanged);
    unsub(m_timer, EVT_TW_TIMING, &SPartRecordBar::OnTick);
}

void SPartRecordBar::OnInit() {
    m_wndStart = FindChildByName(L"wnd_start");
    m_btnStart = FindChildByName(L"btn_start");
    m_btnPause = FindChildByName(L"btn_pause");
    m_btnContinue = FindChildByName(L"btn_continue");
    m_btnStop = FindChildByName(L"btn_stop");
    m_txtMic = FindChildByName(L"txt_micophone");
    m_btnMic = FindChildByName(L"btn_microphone");
    m_sliderMic = dynamic_cast<SSliderBar*>(FindChildByName(L"AudioInputDeviceVolume"));
    m_txtSys = FindChildByName(L"txt_sysVoice");
    m_btnSys = FindChildByName(L"btn_systemVoice");
    m_sliderSys = dynamic_cast<SSliderBar*>(FindChildByName(L"AudioOutputDeviceVolume"));
    m_txtFileSize = FindChildByName(L"txt_file_size");
    m_timer = dynamic_cast<STimerWnd*>(FindChildByName(L"tw_record_duration"));

    if (m_btnStop) m_btnStop->SetAttribute(L"font", L"size:9");
    if (m_btnStart) m_btnStart->GetEventSet()->subscribeEvent(EVT_CMD, &SPartRecordBar::OnStartClick, this);
    if (m_btnStop) m_btnStop->GetEventSet()->subscribeEvent(EVT_CMD, &SPartRecordBar::OnStopClick, this);
    if (m_btnContinue) {
        m_btnContinue->SetAttribute(L"font", L"size:8,bold:1");
        m_btnContinue->GetEventSet()->subscribeEvent(EVT_CMD, &SPartRecordBar::OnStartClick, this);
    }
    if (m_btnPause) {
        m_btnPause->SetAttribute(L"font", L"size:9,bold:1");
        m_btnPause->GetEventSet()->subscribeEvent(EVT_CMD, &SPartRecordBar::OnStartClick, this);
    }
    if (m_sliderMic) m_sliderMic->GetEventSet()->subscribeEvent(EVT_SLIDER_POS, &SPartRecordBar::OnVolumeChanged, this);
    if (m_sliderSys) m_sliderSys->GetEventSet()->subscribeEvent(EVT_SLIDER_POS, &SPartRecordBar::OnVolumeChanged, this);
    if (m_timer) m_timer->GetEventSet()->subscribeEvent(EVT_TW_TIMING, &SPartRecordBar::OnTick, this);

    auto& ctx = ombrilo::shell::Context();
    UpdateAudio(ctx.setting);
    UpdateState(ctx.GetCurBuilder(), ctx.setting);

    if (m_compact) {
        if (m_btnStart) m_btnStart->SetAttribute(L"extend_left", L"10");
        if (m_timer) {
            m_timer->SetSpace(false);
            m_timer->SetAttribute(L"font", L"size:16");
            m_timer->SetAttribute(L"size", L"75,-1");
        }
        if (m_txtMic) m_txtMic->SetWindowText(m_txtMic->tr(L"声音"));
        if (m_txtSys) m_txtSys->SetAttribute(L"size", L"0,0");
        if (m_btnSys) m_btnSys->SetAttribute(L"extend_left", L"0");
    }
}

bool SPartRecordBar::OnStartClick(EventArgs*) {
    auto& ctx = ombrilo::shell::Context();
    if (ctx.toggleRecord) ctx.toggleRecord();
    return true;
}

bool SPartRecordBar::OnStopClick(EventArgs*) {
    auto& ctx = ombrilo::shell::Context();
    if (ctx.stopRecord) ctx.stopRecord();
    return true;
}

bool SPartRecordBar::OnVolumeChanged(EventArgs*) {
    const float mic = m_sliderMic ? m_sliderMic->GetValue() / 100.0f : 1.0f;
    const float sys = m_sliderSys ? m_sliderSys->GetValue() / 100.0f : 1.0f;
    auto& ctx = ombrilo::shell::Context();
    if (ctx.setVolumes) ctx.setVolumes(mic, sys);
    ShowVolumes(mic, sys);
    return true;
}

bool SPartRecordBar::OnTick(EventArgs* e) {
    auto& ctx = ombrilo::shell::Context();
    const int seconds = static_cast<EventTwTiming*>(e)->nSeconds;
    if (e->sender == m_timer) {
        UpdateFileSize(ctx.GetCurBuilder(), ctx.setting);
        if (SDlgFlow* flow = SDlgFlow::Existing(); flow && flow->m_hWnd) flow->SetElapsedSeconds(m_timer->GetSeconds());
    }
    if (ctx.recordTick) ctx.recordTick(seconds);
    return true;
}

void SPartRecordBar::ShowVolumes(float mic, float sys) {
    const int micPos = int(std::lround(mic * 100)), sysPos = int(std::lround(sys * 100));
    if (m_sliderMic && m_sliderMic->GetValue() != micPos) {
        ombrilo::shell::EventMute mute(m_sliderMic);
        m_sliderMic->SetValue(micPos);
    }
    if (m_sliderSys && m_sliderSys->GetValue() != sysPos) {
        ombrilo::shell::EventMute mute(m_sliderSys);
        m_sliderSys->SetValue(sysPos);
    }
    if (m_btnMic) m_btnMic->SetAttribute(L"skin", micPos > 0 ? L"md_btn_microphone_normal" : L"md_btn_microphone_mute");
    if (m_btnSys) m_btnSys->SetAttribute(L"skin", sysPos > 0 ? L"md_btn_system_normal" : L"md_btn_system_mute");
}

void SPartRecordBar::UpdateAudio(CFileSetting* setting) {
    if (!setting) return;
    const auto& src = setting->source;
    ShowVolumes(src.microphone.volume, src.system.volume);
    const bool micOn = src.microphone.enable != 0, sysOn = src.system.enable != 0;
    if (m_sliderMic) {
        m_sliderMic->SetAttribute(L"posSkin", micOn ? L"md_bg_slider_full" : L"md_bg_slider_empty");
        m_sliderMic->EnableWindow(micOn);
    }
    if (m_btnMic) m_btnMic->EnableWindow(micOn);
    if (m_sliderSys) {
        m_sliderSys->SetAttribute(L"posSkin", sysOn ? L"md_bg_slider_full" : L"md_bg_slider_empty");
        m_sliderSys->EnableWindow(sysOn);
    }
    if (m_btnSys) m_btnSys->EnableWindow(sysOn);
    UpdateFileSize(ombrilo::shell::Context().GetCurBuilder(), setting);
}

SStringW SPartRecordBar::HotkeyTip(const wchar_t* fmt, int hotkeyId, CFileSetting* setting) {
    SStringW key;
    if (setting)
        if (CHotkeyInfo* hk = setting->GetHotkey(hotkeyId)) key = hk->describe;
    wchar_t buf[256];
    std::swprintf(buf, 256, fmt, key.c_str());
    return buf;
}

void SPartRecordBar::UpdateState(IModeBuilder* builder, CFileSetting* setting) {
    Show(m_btnContinue, false);
    Show(m_btnPause, false);
    Show(m_btnStop, false);
    Show(m_btnStart, false);
    IRecOutput* out = builder ? builder->GetOutput() : nullptr;
    const uint32_t state = ombrilo::shell::RecStateOf(out);
    if (state & kRecPaused) {
        if (m_timer) m_timer->Pause();
        Show(m_btnContinue, true);
        Show(m_btnStop, true);
        if (m_btnContinue)
            m_btnContinue->SetAttribute(SStringW(L"tip"), HotkeyTip(L"Continue Recording (%ls)", 2, setting));
        if (m_btnStop) m_btnStop->SetAttribute(SStringW(L"tip"), HotkeyTip(L"Stop Recording (%ls)", 1, setting));
    } else if (state & kRecActive) {
        if (m_timer) {
            if (!m_timer->IsRunning())
                m_timer->Start();
            else if (m_timer->IsPaused())
                m_timer->Resume();
        }
        Show(m_btnPause, true);
        Show(m_btnStop, true);
        if (m_btnPause) m_btnPause->SetAttribute(SStringW(L"tip"), HotkeyTip(L"Pause Recording (%ls)", 2, setting));
        if (m_btnStop) m_btnStop->SetAttribute(SStringW(L"tip"), HotkeyTip(L"Stop Recording (%ls)", 1, setting));
    } else {
        if (m_timer) m_timer->Stop();
        Show(m_btnStart, true);
        if (m_btnStart) m_btnStart->SetAttribute(SStringW(L"tip"), HotkeyTip(L"Start Recording (%ls)", 1, setting));
    }
    if (m_wndStart) m_wndStart->Invalidate();
    UpdateFileSize(builder, setting);
}

SStringW SPartRecordBar::FormatSizeText(uint64_t recorded, uint64_t freeBytes) {
    return L"(" + FormatFileSize(recorded) + L"/" + FormatFileSize(freeBytes) + L")";
}

void SPartRecordBar::UpdateFileSize(IModeBuilder* builder, CFileSetting* setting) {
    if (!m_txtFileSize) return;
    IRecOutput* out = builder ? builder->GetOutput() : nullptr;
    const bool active = (ombrilo::shell::RecStateOf(out) & kRecActive) != 0;
    const uint64_t recorded = active ? out->GetTotalBytes() : 0;
    std::wstring folder;
    if (active)
        if (auto* recall = ombrilo::shell::Context().normalRecall ? ombrilo::shell::Context().normalRecall() : nullptr)
            if (!recall->GetFilePath().empty()) folder = GetPathDir(recall->GetFilePath());
    if (folder.empty() && setting) folder = setting->out_dir;
    m_txtFileSize->SetWindowText(FormatSizeText(recorded, folder.empty() ? 0 : GetDiskFreeBytes(folder)));
}

}  // namespace SOUI
