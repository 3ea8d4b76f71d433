#pragma once
// What the main window's parts use of the application core: the settings,
// the mode list, the recorded-file list and the recording actions. The
// start-up fills it from the business object before the main window exists.
#include <cstdint>
#include <functional>
#include <string>

class CFileSetting;
class CModeList;
class CAdapterListFile;
class IModeBuilder;
class IRecOutput;
class COutRecallOfNormal;

namespace ombrilo::shell {

struct ShellContext {
    CFileSetting* setting = nullptr;
    CModeList* modeList = nullptr;
    CAdapterListFile* fileList = nullptr;

    // Start, pause or continue (the record bar's start/pause/continue and
    // the start/stop hot key when idle).
    std::function<void()> toggleRecord;
    // Stop the recording.
    std::function<void()> stopRecord;
    // Resume (false) or pause (true).
    std::function<void(bool)> setPause;
    // The per-second checks while recording.
    std::function<void(int)> recordTick;
    // Volumes 0..1 of microphone and system sound.
    std::function<void(float, float)> setVolumes;
    // Audio switches of the mode's sources (microphone, system sound).
    std::function<void(bool, bool)> setAudioSwitches;
    // 101 switched, 102 refused.
    std::function<int(int, int)> switchMode;
    std::function<void(int)> selectMonitor;
    // The exit request (asks while recording); ends with CloseToExit.
    std::function<void()> confirmClose;
    std::function<void()> showOptions;
    std::function<void(bool, int)> registerHotkeys;
    // 0 or -1 (the changed field was set back: both options exclude each other).
    std::function<int(int&)> checkSplitAndStop;
    std::function<void()> editWatermarks;
    std::function<bool()> hasWatermarks;
    std::function<void()> showKeyboardOptions;
    // The recording-task options on a page (0 split, 1 auto stop, 2 task).
    std::function<void(int)> showTaskOptions;
    std::function<int()> prepareCurrentMode;
    std::function<void(const std::wstring&)> setCameraDevice;
    std::function<void(const std::wstring&)> setCameraResolution;
    // The camera's own settings (the camera "configure" button).
    std::function<void()> configureCamera;
    // The keystroke overlay's switch.
    std::function<bool()> isKeyboardOverlayOn;
    std::function<void(bool)> setKeyboardOverlay;
    // The floating webcam window over the desktop: shown or hidden, and
    // whether it is on screen.
    std::function<void(bool)> showCameraWindow;
    std::function<bool()> isCameraWindowVisible;
    std::function<void()> screenshot;
    std::function<void()> switchPaint;
    // The receiver of normal recordings (the file being written).
    std::function<COutRecallOfNormal*()> normalRecall;

    IModeBuilder* GetCurBuilder() const;
    IRecOutput* GetCurOutput() const;
};

// The one context of the process.
ShellContext& Context();

// The starting, active and paused bits of an output (0 for none). The active
// bit is libobs's own, so only Has() tells it: the stored state lacks it.
uint32_t RecStateOf(IRecOutput* out);

}  // namespace ombrilo::shell
