#pragma once
// The recording controller: the recording modes, the current output and the
// two receivers of its events. It creates the outputs, starts, pauses and
// stops recordings on the current mode, switches modes, and hands the audio,
// camera and monitor choices of the windows to the sources of every mode.
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ModeList.h"
#include "modes/OutRecallOfNormal.h"

class IRecOutput;
class IRecSrc;
class IRecTask;
namespace SOUI {
class SPartRecordBar;
}
using SOUI::SPartRecordBar;

// The seven modes in creation order.
namespace ombrilo::core {
struct ModeEntry {
    const wchar_t* name;
    int modeType;
};
extern const ModeEntry kRecordModes[7];
inline constexpr wchar_t kModeFullScreenName[] = L"Full Screen";
inline constexpr wchar_t kModeAudioName[] = L"Audio";
inline constexpr wchar_t kModeWebcamName[] = L"Webcam";
inline constexpr wchar_t kModeCameraWindowName[] = L"Container for the webcam window";
inline constexpr wchar_t kModeTaskSchedulerName[] = L"Task Scheduler";
}  // namespace ombrilo::core

class CRecordCtrl {
public:
    CRecordCtrl();
    // Saves "data-info-modes.xml", releases every builder and the outputs.
    ~CRecordCtrl();
    CRecordCtrl(const CRecordCtrl&) = delete;
    CRecordCtrl& operator=(const CRecordCtrl&) = delete;

    int LoadModes();
    int SetRecordBar(SPartRecordBar* bar);
    SPartRecordBar* GetRecordBar() const { return m_recordBar; }
    // The scheduled recording lives a layer above; it installs what loading
    // its tasks and wiring the timer receiver take.
    using SchedulerInit = std::function<void(CRecordCtrl& ctrl, COutRecallOfTimer& timerRecall)>;
    static void SetSchedulerInit(SchedulerInit init);
    int InitScheduler();

    IRecOutput* GetOutput() const { return m_output.get(); }
    CModeList* GetModeList() { return &m_modes; }
    COutRecallOfNormal* GetNormalRecall() { return &m_normalRecall; }
    COutRecallOfTimer* GetTimerRecall() { return &m_timerRecall; }

    int CreateOutput(bool byTimer);
    int SetRecord(int start, int byTimer);
    int SetPause(int pause);
    int SwitchMode(const std::wstring& name);
    int ResizeCanvas(const std::wstring& name, int width, int height);
    int SelectMonitor(int index);
    int SetCameraResolution(const std::wstring& resolution);
    int SetCameraDevice(const std::wstring& device);
    int SetVolumes(float microphone, float system);
    int SetMutes(int microphone, int system);
    int SetAudioSwitches(int microphone, int system);
    int CheckCameraDevices();
    int ConfigureSource(IRecSrc* source);
    int ConfigureSources(IRecTask* scene);
    int ConfigureAllSources();

    // An output has fully ended (its "deactivate" was handled on the main
    // thread): a replaced output may go now.
    void OnOutputEnded(IRecOutput* output);
    // The current output records: libobs calls it active and its end has not
    // been handled yet (libobs clears its active state only after the
    // "deactivate" event, so an ended output may still look active briefly).
    bool IsRecording() const;
    // True when a stop of that output was asked for through SetRecord (an
    // output that ended by itself was not).
    bool WasStopRequested(IRecOutput* output) const { return output && output == m_stopRequested; }
    // Replaced outputs still kept alive for their pending events.
    size_t GetRetiredCount() const { return m_retired.size(); }

private:
    // Keeps a replaced output until nothing can refer to it any more: its
    // events are handed to the main thread with its pointer, and its thread
    // may be waiting on the main thread, so it is never freed while it runs.
    void Retire(std::shared_ptr<IRecOutput> output);
    void ReleaseIdleRetired();
    IModeBuilder* CameraTarget();
    void TellRecordBarAudio();

    std::shared_ptr<IRecOutput> m_output;
    SPartRecordBar* m_recordBar = nullptr;
    CModeList m_modes;
    COutRecallOfTimer m_timerRecall;
    COutRecallOfNormal m_normalRecall;
    std::vector<std::shared_ptr<IRecOutput>> m_retired;
    IRecOutput* m_stopRequested = nullptr;
    IRecOutput* m_ended = nullptr;
};
