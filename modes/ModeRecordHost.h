#pragma once
// What the recording road of a mode builder needs from the layers around it:
// the values of the settings store, the source configuration of the
// recording controller, and the windows of the shell and the recording
// dialogs. Those live in the application core and above; the core installs
// itself here, tests install a double.
#include <cstdint>
#include <string>

#include "platform/soui/SouiTypes.h"

#include "engine/EngineTypes.h"

class IRecSrc;
class IRecSrcWindow;
class IRecOutput;
class IRecTask;
struct CWindowInfo;

// What the region dialog chose: the region relative to its monitor and on
// the desktop, the monitor value and that monitor's desktop rectangle.
struct CRegionChoice {
    CRecRect onMonitor;
    CRecRect onScreen;
    int monitor = 0;
    CRecRect monitorRect;
};

// A finished recording as the recorded-file list shows it.
struct CRecordedFileInfo {
    std::wstring path;
    uint64_t seconds = 0;  // probed duration, whole seconds
    bool probed = false;   // false: the probe could not read the file
    std::wstring time;     // the duration text ("Unknown" when not probed)
    std::wstring date;     // last-write time, "%04d/%02d/%02d/ %02d:%02d:%02d"
    std::wstring size;     // FormatFileSize of the size in bytes
};

// The settings that a recording start reads, resolved from the settings
// store and its catalogues.
struct CModeRecordSettings {
    std::wstring outDir;           // out_dir
    std::wstring videoExt;         // video_format's name, lower-cased
    std::wstring audioExt;         // audio_format's name, lower-cased
    std::wstring imageExt;         // image_format's name, lower-cased
    bool hwEncode = false;         // compat_enableHardcore
    int qualityLevel = 1;          // video_quality's level, 1 to 5
    bool resolutionFound = false;  // video_resolution is in the table
    int resolutionId = -1;         // -1 none, 0 scaled, else fixed size
    int resolutionWidth = 0;
    int resolutionHeight = 0;
    float resolutionScale = 1.0f;
    double audioQuality = 0;         // audio_quality
    int audioSampleRate = 44100;     // audio_samplerate
    bool subsectionOpen = false;     // subsection_open
    int subsectionType = 1;          // 1 duration, 2 size
    int64_t subsectionDuration = 0;  // ms
    int64_t subsectionSize = 0;      // bytes
    bool autoStopEnable = false;     // auto_stop_enable
    int autoStopType = 1;            // 1 duration, 2 size
    int64_t autoStopTime = 0;        // ms
    int64_t autoStopSize = 0;        // bytes
    bool countdown = true;           // window_enable_countdown
    bool microphone = true;          // microphone.enable
    bool systemSound = true;         // system.enable
    bool clickSound = false;         // click_sound_enable
    bool windowTip = true;           // window_tip_size_change_enable
    bool monitorCompatible = false;  // compat_monitorCompatabe
    int gpuIndex = 0;                // compat_gpuIndex
};

// The windows of the recording dialogs and the shell that the modes open:
// the region dialog and its frame, the window picker and watcher, the flash.
class IModeDialogs {
public:
    virtual ~IModeDialogs() = default;
    // The main window hidden (false) or shown again (true) around the region
    // dialog.
    virtual void ShowMainWindow(bool show) = 0;
    // The region dialog on the scene: 101 accepted (choice filled), 102
    // cancelled, 100 closed by the modal stack.
    virtual int RunRegionDialog(IRecTask* scene, CRegionChoice& choice) = 0;
    // The frame marking the recorded region (the monitor's area less the
    // crop insets): shown, or closed; its window while shown, else 0.
    virtual SOUI::HWND ShowRegionFrame(bool show, int monitor, const CRecRect& insets) = 0;
    // The window picker over the scene: 101 with the chosen window, else its
    // answer.
    virtual int RunWindowPicker(IRecTask* scene, CWindowInfo& chosen) = 0;
    // Starts (its window returned) or ends the watcher of a recorded window,
    // which asks the user when the window is minimised, resized or closed.
    virtual SOUI::HWND WatchWindow(bool start, IRecSrcWindow* source) = 0;
    // The screenshot flash over a desktop rectangle.
    virtual void Flash(const CRecRect& area) = 0;
    // The paint tool of a recording mode, shown (its tool bar at the right
    // edge of the monitor, its board over the captured rectangle) or hidden
    // again; whether its tool bar is visible. Without a paint tool: 0.
    virtual int SwitchPaintTool(const CRecRect& monitor, const CRecRect& capture) { return 0; }
    // The window of a camera mode while it records: shown with the mode's
    // scene (its window returned), or hidden and dropped (null scene). The
    // drop may come from the window's own stop button, so the window is
    // closed later, never inside the call. Without such a window: 0.
    virtual SOUI::HWND ShowCameraWindow(bool show, IRecTask* scene) { return 0; }
};

class IModeRecordHost : public IModeDialogs {
public:
    virtual CModeRecordSettings GetRecordSettings() = 0;
    // The recording controller's configuration of a new source.
    virtual int ConfigureSource(IRecSrc* source) = 0;
    // A tip dialog over the top owner; the pressed button (1 OK, 2 cancel),
    // 100 when closed by the modal stack.
    virtual int ShowTip(const std::wstring& title, const std::wstring& line, const std::wstring& ok,
                        const std::wstring& cancel) = 0;
    virtual void MinimizeMainWindow() = 0;
    // Raises the main window and lays its busy overlay over it.
    virtual void ShowSaving(const std::wstring& text) = 0;
    // The floating ball follows the recording (show, force).
    virtual void UpdateFlow(bool show, bool force) = 0;
    // The countdown before a recording, owned by owner (0: shown on the
    // monitor instead). False when it was closed before the count ended.
    virtual bool RunCountdown(SOUI::HWND owner, int monitor) = 0;
    // The tip before a window recording; 1 when confirmed.
    virtual int RunWindowTip() = 0;

    // The output's events, on the main thread (the output receivers hand
    // them over): the windows follow the output's state; a stop with an
    // error is shown; a finished file is listed; the recording has ended.
    virtual void UpdateModeUI() = 0;
    virtual void OnRecordError(const std::wstring& text) = 0;
    virtual void AddRecordedFile(const CRecordedFileInfo& file) = 0;
    virtual void OnRecordEnded(IRecOutput* output) = 0;
};

namespace ombrilo::modes {
void SetModeRecordHost(IModeRecordHost* host);
// Null until the core installs itself.
IModeRecordHost* ModeRecordHost();
// A text through the kit's translator, context "text".
std::wstring TrText(const wchar_t* text);
}  // namespace ombrilo::modes
