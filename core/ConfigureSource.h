#pragma once
// Applies the settings store to a newly made capture source: cursor,
// monitor compatibility, click highlight, click-sound volume, and volume,
// mute and device of the two audio sources. The recording controller's
// ConfigureSource forwards here.
#include <functional>
#include <map>
#include <string>

class CFileSetting;
class IRecSrc;
class IRecSrcMonitor;
class IRecSrcWindow;

// Device name -> device id of the engine's audio devices of one direction
// (output false: microphones; true: system sound).
using AudioDeviceMapFn = std::function<void(std::map<std::wstring, std::wstring>& out, bool output)>;

// 1 when applied, 0 for a null source. Without a map function the engine's
// device lists are asked.
int ConfigureSource(IRecSrc* source, CFileSetting& setting, const AudioDeviceMapFn& deviceMap = {});
int ConfigureMonitorSource(IRecSrcMonitor* source, CFileSetting& setting);
int ConfigureWindowSource(IRecSrcWindow* source, CFileSetting& setting);
