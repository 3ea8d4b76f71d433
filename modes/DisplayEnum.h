#pragma once
// Which monitors, audio devices and windows exist, and placing scene items by
// their bounding rectangles.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/DesktopTypes.h"
#include "engine/EngineTypes.h"
#include "modes/DxgiAdapterList.h"

class IRecTask;
class IRecSrc;
class IRecSrcWindow;

// Monitor value of the engine's monitor list -> desktop rectangle.
using MonitorRectMap = std::map<int, CRecRect>;

// Parses the monitor list texts ("<name>: <W>x<H> @ <x>,<y>", spaces
// anywhere) in the given order; stops at the first text that does not have
// that form.
void ParseMonitorRects(const std::vector<std::pair<std::string, int>>& entries, MonitorRectMap& out);
// The monitors the engine's monitor capture offers now.
void GetMonitorRects(MonitorRectMap& out);

// Display name -> monitor value, ordered by name.
using MonitorNameMap = std::map<std::wstring, int>;
// Output index (from 0) -> output of a graphics adapter.
using AdapterOutputMap = std::map<int, CDxgiAdapterList::OutputDesc>;

// The outputs of one graphics adapter; empty for a negative or unknown one.
AdapterOutputMap GetAdapterOutputMap(int adapter);
// Names the monitors: "Display <value + 1>" in compatibility mode or without
// outputs, else the name of the output that covers exactly the monitor's
// rectangle (a monitor no output covers gets none). A name already given
// keeps its first monitor.
void NameMonitors(const MonitorRectMap& rects, const AdapterOutputMap& outputs, bool compat, MonitorNameMap& out);
// The monitors of the engine's monitor capture named as above, with the
// compatibility mode and the adapter given, or taken from the settings.
void GetMonitorNames(MonitorNameMap& out, bool compat, int adapter);
void GetMonitorNames(MonitorNameMap& out);

// Device name -> device id of the microphones (output false) or of the
// system-sound devices (output true), as the engine lists them.
void GetAudioDeviceMap(std::map<std::wstring, std::wstring>& out, bool output);

// One entry of the capture window list.
struct CWindowInfo {
    XWnd hwnd = 0;
    uint32_t processId = 0;
    std::wstring exePath;    // full path of the program, empty when unknown
    std::wstring className;  // WM_CLASS class part
    std::wstring title;
};

// The windows a user may record, topmost first, without this program's own.
void EnumCaptureWindows(std::vector<CWindowInfo>& out);

// The source's window when it still exists, else the window found again by
// class, title and program; 0 for a null source or no match.
XWnd FindWindowOfSource(IRecSrcWindow* source);

// The window's rectangle on the desktop with the window manager's frame
// (_NET_FRAME_EXTENTS; none without a window manager). False when the
// window is gone.
bool GetWindowFrameRect(XWnd window, CRecRect& out);

// Moves the item so that its bounding rectangle's top-left lands on (x, y).
bool MoveSourceBoundsTo(IRecTask* task, IRecSrc* source, int x, int y);
// The window's rectangle on the desktop with the window manager's frame
// (_NET_FRAME_EXTENTS; none without a window manager). False when the
// window is gone.
bool GetWindowFrameRect(XWnd window, CRecRect& out);

// Moves the item so that its bounding rectangle's bottom-right lands on
// (canvas width - marginX, canvas height - marginY).
bool AnchorSourceBottomRight(IRecTask* task, IRecSrc* source, int marginX, int marginY);

// Always empty: the camera window stores no device id in the settings.
std::string BlankText(const std::string& text);
