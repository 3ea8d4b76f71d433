#include "core/RecordCtrl.h"

#include <algorithm>

#include "common/AppParams.h"
#include "common/StrConv.h"
#include "core/BllMain.h"
#include "core/BllMainUI.h"
#include "core/ConfigureSource.h"
#include "engine/CaptureEngine.h"
#include "engine/IRecOutput.h"
#include "engine/IRecSrc.h"
#include "engine/IRecSrcDevices.h"
#include "engine/IRecTask.h"
#include "modes/CameraDevMgr.h"
#include "modes/IModeBuilder.h"
#include "modes/ModeBuilderVarious.h"
#include "modes/SceneLookup.h"
#include "modes/VideoCanvas.h"

namespace ombrilo::core {
const ModeEntry kRecordModes[7] = {
    {L"Full Screen", kModeFullscreen},
    {L"Custom", kModeCrop},
    {L"Webcam", kModeDshow},
    {L"Split-screen Recording", kModeVarious},
    {L"Audio", kModeVoice},
    {L"Window Recording", kModeWindow},
    {L"Container for the webcam window", kModeCamera},
};
}  // namespace ombrilo::core

using namespace ombrilo::core;

namespace {

CRecordCtrl::SchedulerInit& SchedulerInitSlot() {
    static CRecordCtrl::SchedulerInit init;
    return init;
}

CFileSetting* Setting() {
    CBllMain* bll = CBllMain::Existing();
    return bll ? bll->GetSetting() : nullptr;
}

// An output whose thread can no longer emit anything nor wait for the main
// thread: not starting, not running, not stopping.
bool IsIdleOutput(IRecOutput* output) {
    return !output->Has(kRecStarting) && !output->Has(kRecActive) && !output->Has(kRecStopping);
}

std::shared_ptr<IRecOutput> MakeOutput(IRecOutput* raw) {
    if (!raw) return nullptr;
    return std::shared_ptr<IRecOutput>(raw, [](IRecOutput* output) {
        // Nothing is handed over for a freed output any more.
        output->SetRecall(nullptr);
        CCaptureEngine::Instance()->FreeOutput(&output);
    });
}

}  // namespace

CRecordCtrl::CRecordCtrl() {
    CModeBuilderVarious::SetSourceConfigurer([this](IRecTask* scene) { ConfigureSources(scene); });
}

CRecordCtrl::~CRecordCtrl() {
    CModeBuilderVarious::SetSourceConfigurer(nullptr);
    // A scheduled task's builder still in the list belongs to the task.
    if (m_modes.Get(kModeTaskSchedulerName)) m_modes.Set(kModeTaskSchedulerName, nullptr, false);
    m_modes.Save(CAppParams::Instance()->GetModeListPath());
    m_modes.Clear();
    // Events still queued would reach outputs freed here.
    if (m_output) m_output->SetRecall(nullptr);
    for (auto& held : m_retired) held->SetRecall(nullptr);
    m_normalRecall.DropPending();
    m_timerRecall.DropPending();
    m_output.reset();
    m_retired.clear();
}

void CRecordCtrl::SetSchedulerInit(SchedulerInit init) { SchedulerInitSlot() = std::move(init); }

int CRecordCtrl::LoadModes() {
    {
        // Every builder sizes the canvas to its scene as it is restored, but
        // only the current mode's size counts: the engine resets once.
        CVideoCanvas::Batch canvasBatch;
        for (const ModeEntry& mode : kRecordModes) m_modes.GetOrCreate(mode.name, mode.modeType);
        m_modes.Load(CAppParams::Instance()->GetModeListPath());
        m_modes.SetCurrent(kModeFullScreenName);
        if (IModeBuilder* builder = m_modes.GetCurBuilder()) builder->ResizeCanvas(0, 0);
    }
    CreateOutput(false);
    ConfigureAllSources();
    return 1;
}

int CRecordCtrl::SetRecordBar(SPartRecordBar* bar) {
    m_recordBar = bar;
    return 1;
}

int CRecordCtrl::InitScheduler() {
    if (SchedulerInitSlot()) SchedulerInitSlot()(*this, m_timerRecall);
    return 1;
}

void CRecordCtrl::Retire(std::shared_ptr<IRecOutput> output) {
    if (output) m_retired.push_back(std::move(output));
    ReleaseIdleRetired();
}

void CRecordCtrl::ReleaseIdleRetired() {
    // The release itself goes through the main thread's queue, behind every
    // event of that output already handed over (their handlers still use the
    // pointer).
    for (auto it = m_retired.begin(); it != m_retired.end();) {
        if (!IsIdleOutput(it->get())) {
            ++it;
            continue;
        }
        m_normalRecall.Post([held = std::move(*it)]() mutable { held.reset(); });
        it = m_retired.erase(it);
    }
}

bool CRecordCtrl::IsRecording() const { return m_output && m_output.get() != m_ended && m_output->Has(kRecActive); }

void CRecordCtrl::OnOutputEnded(IRecOutput* output) {
    if (output && output == m_output.get()) m_ended = output;
    for (auto& held : m_retired) {
        if (held.get() != output) continue;
        // Its thread has emitted its last event; it may still be finishing,
        // which the release waits for without needing the main thread.
        m_normalRecall.Post([keep = std::move(held)]() mutable { keep.reset(); });
        break;
    }
    m_retired.erase(std::remove(m_retired.begin(), m_retired.end(), nullptr), m_retired.end());
    ReleaseIdleRetired();
}

int CRecordCtrl::CreateOutput(bool byTimer) {
    Retire(std::move(m_output));
    m_output = MakeOutput(CCaptureEngine::Instance()->CreateOutput(0));
    if (m_output.get() == m_stopRequested) m_stopRequested = nullptr;
    m_ended = nullptr;
    if (m_output)
        m_output->SetRecall(byTimer ? static_cast<IRecOutputRecall*>(&m_timerRecall)
                                    : static_cast<IRecOutputRecall*>(&m_normalRecall));
    return 1;
}

int CRecordCtrl::SetRecord(int start, int byTimer) {
    IModeBuilder* builder = m_modes.GetCurBuilder();
    if (!builder) return 0;
    if (!start) {
        m_stopRequested = builder->GetOutput();
        return builder->SetRecord(0);
    }
    CreateOutput(byTimer != 0);
    builder->SetOutput(m_output.get());
    return builder->SetRecord(start);
}

int CRecordCtrl::SetPause(int pause) {
    IModeBuilder* builder = m_modes.GetCurBuilder();
    return builder ? builder->SetPause(pause) : 0;
}

int CRecordCtrl::SwitchMode(const std::wstring& name) {
    IModeBuilder* builder = m_modes.Get(name);
    CFileSetting* setting = Setting();
    if (builder && setting) setting->ui_mode = builder->GetModeType();
    if (name == kModeAudioName && setting && setting->source.microphone.enable == 0 &&
        setting->source.system.enable == 0)
        SetAudioSwitches(1, 1);
    if (builder) builder->ResizeCanvas(0, 0);
    m_modes.SetCurrent(name);
    if (CBllMain* bll = CBllMain::Existing()) bll->RefreshMainView();
    return 1;
}

int CRecordCtrl::ResizeCanvas(const std::wstring&, int width, int height) {
    if (IModeBuilder* builder = m_modes.GetCurBuilder()) return builder->ResizeCanvas(width, height);
    if (width <= 0 && height <= 0) width = 1000, height = 600;
    return CVideoCanvas::Instance()->ResizeCanvas(width, height);
}

int CRecordCtrl::SelectMonitor(int index) {
    IRecSrcMonitor* monitor = m_modes.GetCurMonitorSource(kRecSrcMonitor);
    if (!monitor || monitor->GetMonitor() == index) return 0;
    monitor->SetMonitor(index);
    if (m_modes.GetCurName() == kModeFullScreenName) ResizeCanvas(kModeFullScreenName, -1, -1);
    return 1;
}

IModeBuilder* CRecordCtrl::CameraTarget() {
    // The camera mode records its own camera; every other mode takes the
    // camera of the webcam window along. (The other way round, a camera
    // chosen in a screen mode reached a builder without a camera, and one
    // chosen in the camera mode never reached its recording.)
    if (m_modes.GetCurName() == kModeWebcamName) return m_modes.GetCurBuilder();
    return m_modes.Get(kModeCameraWindowName);
}

int CRecordCtrl::SetCameraResolution(const std::wstring& resolution) {
    IModeBuilder* target = CameraTarget();
    if (!target) return 0;
    IRecTask* scene = target->GetScene();
    IRecSrcDShow* camera = FindSourceDShow(scene, kRecSrcDShow);
    if (!camera) return 0;
    camera->SetResolution(StrW2U8(resolution));
    // The resized picture starts at the canvas origin again.
    CRecRect r = scene->GetBoundingRect(camera->GetName());
    scene->MoveBy(camera->GetName(), -std::min(r.left, r.right), -std::min(r.top, r.bottom));
    return 0;
}

int CRecordCtrl::SetCameraDevice(const std::wstring& device) {
    IModeBuilder* target = CameraTarget();
    if (!target) return 0;
    target->SetDevice(device);
    return kModeDone;
}

void CRecordCtrl::TellRecordBarAudio() {
    IBllMainUI* ui = CBllMain::GetUI();
    if (ui && m_recordBar) ui->UpdateAudio(m_recordBar, Setting());
}

int CRecordCtrl::SetVolumes(float microphone, float system) {
    if (CFileSetting* s = Setting()) {
        s->source.microphone.volume = microphone;
        s->source.system.volume = system;
    }
    m_modes.SetAudioVolume(microphone, kRecSrcADevIn);
    m_modes.SetAudioVolume(system, kRecSrcADevOut);
    TellRecordBarAudio();
    return 1;
}

int CRecordCtrl::SetMutes(int microphone, int system) {
    if (CFileSetting* s = Setting()) {
        s->source.microphone.mute = microphone;
        s->source.system.mute = system;
    }
    m_modes.SetAudioMuted(microphone != 0, kRecSrcADevIn);
    m_modes.SetAudioMuted(system != 0, kRecSrcADevOut);
    TellRecordBarAudio();
    return 1;
}

int CRecordCtrl::SetAudioSwitches(int microphone, int system) {
    if (CFileSetting* s = Setting()) {
        s->source.microphone.enable = microphone;
        s->source.system.enable = system;
    }
    m_modes.SetAudioEnabled(microphone != 0, kRecSrcADevIn);
    m_modes.SetAudioEnabled(system != 0, kRecSrcADevOut);
    TellRecordBarAudio();
    return 1;
}

int CRecordCtrl::CheckCameraDevices() {
    CCameraDevMgr::DeviceMap devices;
    int rc = CCameraDevMgr::Instance()->GetDeviceList(devices);
    if (rc == 1) return 1;
    if (rc != 0 || devices.empty()) return -1;
    return 0;
}

int CRecordCtrl::ConfigureSource(IRecSrc* source) {
    CFileSetting* setting = Setting();
    return setting ? ::ConfigureSource(source, *setting) : 0;
}

int CRecordCtrl::ConfigureSources(IRecTask* scene) {
    if (!scene) return 0;
    for (IRecSrc* source : scene->ListInZOrder()) ConfigureSource(source);
    return 1;
}

int CRecordCtrl::ConfigureAllSources() {
    for (IRecTask* scene : m_modes.GetScenes()) ConfigureSources(scene);
    return 1;
}
