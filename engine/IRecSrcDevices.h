#pragma once
// Typed interfaces of the window, camera, audio-device and click-sound
// sources.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/IRecSrc.h"

class IRecSrcWindow : public IRecSrc {
public:
    // The handle is an X window id; stored widened without sign.
    virtual void SetWindowHost(unsigned int handle) = 0;
    virtual void SetWindowTitle(const char* text) = 0;
    virtual void SetWindowClass(const char* text) = 0;
    virtual void SetWindowExe(const char* text) = 0;
    // Kept for callers that pass their compatibility flag; has no effect.
    virtual void SetCompatible(bool enable) = 0;
    virtual void SetCursor(bool on) = 0;
    virtual void SetClickAnimate(int button, bool on) = 0;
    virtual void SetClickColor(int button, int colour) = 0;
    virtual void SetClickRadius(int button, int radius) = 0;
    virtual std::vector<std::string> GetWindowList() = 0;
    virtual int GetWindowHost() = 0;
    virtual std::string GetWindowTitle() = 0;
    virtual std::string GetWindowClass() = 0;
    virtual std::string GetWindowExe() = 0;
    virtual bool GetClickAnimate(int button) = 0;
    virtual int GetClickColor(int button) = 0;
    virtual int GetClickRadius() = 0;
    virtual bool GetCursor() = 0;
};

// One adjustable setting of a camera (brightness, white balance, focus, ...).
struct CameraControl {
    enum Type : int { kInteger = 1, kBoolean = 2, kMenu = 3, kIntegerMenu = 9 };
    uint32_t id = 0;
    std::string name;
    int type = kInteger;
    int minimum = 0, maximum = 0, step = 1, defaultValue = 0, value = 0;
    bool readOnly = false;
    std::vector<std::pair<int, std::string>> menu;  // index and label
};

class IRecSrcDShow : public IRecSrc {
public:
    // The program's settings dialog of a camera's controls; ShowConfigDialog
    // runs it (nothing without one).
    using ConfigDialogRunner = std::function<void(IRecSrcDShow* camera)>;
    static void SetConfigDialogRunner(ConfigDialogRunner runner);
    static const ConfigDialogRunner& GetConfigDialogRunner();
    // The device's controls with their current values (empty without a
    // device); SetControl applies one and keeps it with the camera's
    // settings for the next runs.
    virtual std::vector<CameraControl> GetControls() { return {}; }
    virtual bool SetControl(uint32_t id, int value) { return false; }

    // Address of the preview's frame sink (see the camera module's
    // RecFrameSink.h); 64 bits, as an address does not fit in an int here.
    virtual void SetTransportImageData(int64_t sink) = 0;
    virtual void ShowConfigDialog() = 0;
    virtual void SetDeviceId(std::string id) = 0;
    virtual void SetResolution(std::string size) = 0;
    virtual void SetResType(int type) = 0;
    virtual void SetFrameInterval(int interval) = 0;
    virtual void SetActive(bool on) = 0;
    virtual void SetDeactivateWhenNotShowing(bool on) = 0;
    virtual std::string GetDeviceId() = 0;
    virtual std::string GetResolution() = 0;
    virtual int GetFrameInterval() = 0;
    virtual int GetResType() = 0;
    virtual bool IsActive() = 0;
    virtual bool GetDeactivateWhenNotShowing() = 0;
    virtual std::map<std::string, std::string> GetDeviceList() = 0;
    virtual std::map<std::string, std::string> GetResolutionList() = 0;
    virtual std::map<std::string, int> GetFrameIntervalList() = 0;
    virtual std::map<std::string, int> GetResTypeList() = 0;
};

class IRecSrcADev : public IRecSrc {
public:
    virtual void SetDeviceId(std::string id) = 0;
    virtual void SetUseDeviceTiming(bool on) = 0;
    virtual void SetVolume(float volume) = 0;
    virtual void SetMuted(bool muted) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual std::string GetDeviceId() = 0;
    virtual bool GetUseDeviceTiming() = 0;
    virtual float GetVolume() = 0;
    virtual bool IsMuted() = 0;
    virtual bool IsEnabled() = 0;
    virtual std::map<std::string, std::string> GetDeviceList() = 0;
};

class IRecSrcClickSound : public IRecSrc {
public:
    virtual void SetVolume(float volume) = 0;
    virtual float GetVolume() = 0;
};
