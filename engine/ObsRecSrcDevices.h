#pragma once
// Sources of things outside the program: a window, a camera, the microphone,
// the system sound and the click sound.
#include "engine/IRecSrcDevices.h"
#include "engine/ObsRecSrcBase.h"
#include "platform/modules/ModuleKeys.h"

class CObsRecSrcWindow : public CObsRecSrcClickKeys<IRecSrcWindow> {
public:
    CObsRecSrcWindow() : CObsRecSrcClickKeys(ombrilo::keys::kWindowCaptureId) {}
    static CObsRecSrcWindow* Create() { return new CObsRecSrcWindow(); }

    int GetType() override { return kRecSrcWindow; }
    IRecSrc* Clone() override;

    void SetWindowHost(unsigned int handle) override;
    void SetWindowTitle(const char* text) override;
    void SetWindowClass(const char* text) override;
    void SetWindowExe(const char* text) override;
    void SetCompatible(bool) override {}
    void SetCursor(bool on) override;
    std::vector<std::string> GetWindowList() override;
    int GetWindowHost() override;
    std::string GetWindowTitle() override;
    std::string GetWindowClass() override;
    std::string GetWindowExe() override;
    bool GetCursor() override;
};

class CObsRecSrcDShow : public CObsRecSrcBase<IRecSrcDShow> {
public:
    CObsRecSrcDShow() : CObsRecSrcBase(ombrilo::keys::kDShowInputId) {}
    // Closes the device; the base then removes and releases the libobs
    // source, so reloading devices leaks nothing.
    ~CObsRecSrcDShow() override;
    // Chooses the first device and the resolution whose name sorts last.
    static CObsRecSrcDShow* Create();
    bool SelectDefaultDevice();

    int GetType() override { return kRecSrcDShow; }
    // "resolution" parsed as width x height; anything unreadable gives 0.
    CRecSize GetSize() override;
    IRecSrc* Clone() override;
    // Closes the device and keeps the holder.
    void ReleaseObsSrc() override;

    void SetTransportImageData(int64_t sink) override;
    void ShowConfigDialog() override;
    std::vector<CameraControl> GetControls() override;
    bool SetControl(uint32_t id, int value) override;
    // Where each device's control values are kept ("config-camera.ini").
    static std::wstring GetControlStorePath();
    void SetDeviceId(std::string id) override;
    void SetResolution(std::string size) override;
    void SetResType(int type) override;
    void SetFrameInterval(int interval) override;
    void SetActive(bool on) override;
    void SetDeactivateWhenNotShowing(bool on) override;
    std::string GetDeviceId() override;
    std::string GetResolution() override;
    int GetFrameInterval() override;
    int GetResType() override;
    bool IsActive() override;
    bool GetDeactivateWhenNotShowing() override;
    std::map<std::string, std::string> GetDeviceList() override;
    std::map<std::string, std::string> GetResolutionList() override;
    std::map<std::string, int> GetFrameIntervalList() override;
    std::map<std::string, int> GetResTypeList() override;

private:
    void PressButton(const char* name);
};

// Size text "WxH" as the camera source reads it: digits before the first x
// and digits after it, 0 where there are none; never throws.
CRecSize ParseResolutionText(const std::string& text);

class CObsRecSrcADev : public CObsRecSrcBase<IRecSrcADev> {
public:
    explicit CObsRecSrcADev(const std::string& id) : CObsRecSrcBase(id) {}

    void SetDeviceId(std::string id) override;
    void SetUseDeviceTiming(bool on) override;
    void SetVolume(float volume) override;
    void SetMuted(bool muted) override;
    void SetEnabled(bool enabled) override;
    std::string GetDeviceId() override;
    bool GetUseDeviceTiming() override;
    float GetVolume() override;
    bool IsMuted() override;
    bool IsEnabled() override;
    std::map<std::string, std::string> GetDeviceList() override;

protected:
    // Settings, then device, timing, volume, mute and enable, in that order.
    void CopyTo(CObsRecSrcADev* clone);
};

class CObsRecSrcADevIn : public CObsRecSrcADev {
public:
    CObsRecSrcADevIn() : CObsRecSrcADev(ombrilo::keys::kWasapiInputCaptureId) {}
    static CObsRecSrcADevIn* Create() { return new CObsRecSrcADevIn(); }
    int GetType() override { return kRecSrcADevIn; }
    IRecSrc* Clone() override;
};

class CObsRecSrcADevOut : public CObsRecSrcADev {
public:
    CObsRecSrcADevOut() : CObsRecSrcADev(ombrilo::keys::kWasapiOutputCaptureId) {}
    static CObsRecSrcADevOut* Create() { return new CObsRecSrcADevOut(); }
    int GetType() override { return kRecSrcADevOut; }
    IRecSrc* Clone() override;
};

class CObsRecSrcClickSound : public CObsRecSrcBase<IRecSrcClickSound> {
public:
    CObsRecSrcClickSound() : CObsRecSrcBase(ombrilo::keys::kWin32ClickSoundId) {}
    static CObsRecSrcClickSound* Create() { return new CObsRecSrcClickSound(); }
    int GetType() override { return kRecSrcClickSound; }
    IRecSrc* Clone() override;
    void SetVolume(float volume) override;
    float GetVolume() override;
};
