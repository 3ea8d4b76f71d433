#include "core/ConfigureSource.h"

#include "common/StrConv.h"
#include "core/FileSetting.h"
#include "engine/IRecSrc.h"
#include "engine/IRecSrcDevices.h"
#include "modes/DisplayEnum.h"

namespace {

// Only highlight values that differ are written: each write restarts the
// source's click animation state.
template <class Source>
void ApplyClickHighlight(Source* source, const CSourceSetting& s) {
    int left = source->GetClickColor(0), right = source->GetClickColor(1);
    bool on = s.video_effect_open > 0;
    if (source->GetClickAnimate(0) != on || source->GetClickAnimate(1) != on) {
        source->SetClickAnimate(0, on);
        source->SetClickAnimate(1, on);
    }
    if (static_cast<uint32_t>(left) != s.video_effect_lcolor)
        source->SetClickColor(0, static_cast<int>(s.video_effect_lcolor));
    if (static_cast<uint32_t>(right) != s.video_effect_rcolor)
        source->SetClickColor(1, static_cast<int>(s.video_effect_rcolor));
}

void ApplyAudioDevice(IRecSrcADev* source, const CAudioDevSetting& dev, bool output,
                      const AudioDeviceMapFn& deviceMap) {
    source->SetMuted(dev.mute > 0);
    source->SetVolume(dev.volume);
    std::map<std::wstring, std::wstring> devices;
    if (deviceMap)
        deviceMap(devices, output);
    else
        GetAudioDeviceMap(devices, output);
    // A device that is gone keeps the source on the device it has.
    auto it = devices.find(dev.device);
    if (it != devices.end()) source->SetDeviceId(StrW2U8(it->second));
}

}  // namespace

int ConfigureMonitorSource(IRecSrcMonitor* source, CFileSetting& setting) {
    if (!source) return 0;
    const CSourceSetting& s = setting.source;
    source->SetCompatible(s.compat_monitorCompatabe > 0);
    source->SetCaptureCursor(s.video_monitor_cursor > 0);
    ApplyClickHighlight(source, s);
    return 1;
}

int ConfigureWindowSource(IRecSrcWindow* source, CFileSetting& setting) {
    if (!source) return 0;
    source->SetCursor(setting.source.video_monitor_cursor > 0);
    ApplyClickHighlight(source, setting.source);
    return 1;
}

int ConfigureSource(IRecSrc* source, CFileSetting& setting, const AudioDeviceMapFn& deviceMap) {
    if (!source) return 0;
    switch (source->GetType()) {
        case kRecSrcMonitor: ConfigureMonitorSource(dynamic_cast<IRecSrcMonitor*>(source), setting); break;
        case kRecSrcWindow: ConfigureWindowSource(dynamic_cast<IRecSrcWindow*>(source), setting); break;
        case kRecSrcADevIn:
            if (auto* dev = dynamic_cast<IRecSrcADev*>(source))
                ApplyAudioDevice(dev, setting.source.microphone, false, deviceMap);
            break;
        case kRecSrcADevOut:
            if (auto* dev = dynamic_cast<IRecSrcADev*>(source))
                ApplyAudioDevice(dev, setting.source.system, true, deviceMap);
            break;
        case kRecSrcClickSound:
            if (auto* click = dynamic_cast<IRecSrcClickSound*>(source))
                click->SetVolume(setting.source.click_sound_volume);
            break;
        default: break;  // camera, colour, image and text keep what they have
    }
    return 1;
}
