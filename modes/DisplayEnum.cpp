#include "modes/DisplayEnum.h"

#include <algorithm>
#include <cstdlib>

#include <unistd.h>

#include "common/FindCoreWindow.h"
#include "common/StrConv.h"
#include "engine/CaptureEngine.h"
#include "engine/IRecSrcDevices.h"
#include "engine/IRecTask.h"
#include "modes/ModeHooks.h"
#include "modes/ModeRecordHost.h"
#include "platform/x11/Windows.h"
#include "platform/x11/X11Display.h"

#include <X11/Xlib.h>

void ParseMonitorRects(const std::vector<std::pair<std::string, int>>& entries, MonitorRectMap& out) {
    for (const auto& [entry, value] : entries) {
        std::string text;
        for (char c : entry)
            if (c != ' ') text += c;
        size_t colon = text.find(':');
        if (colon == std::string::npos) return;
        std::string rest = text.substr(colon + 1);
        size_t at = rest.find('@');
        if (at == std::string::npos) return;
        std::string size = rest.substr(0, at), pos = rest.substr(at + 1);
        size_t x = size.find('x');
        size_t comma = pos.find(',');
        if (x == std::string::npos || comma == std::string::npos) return;
        int w = std::atoi(size.substr(0, x).c_str()), h = std::atoi(size.substr(x + 1).c_str());
        int left = std::atoi(pos.substr(0, comma).c_str()), top = std::atoi(pos.substr(comma + 1).c_str());
        CRecRect r;
        r.left = left;
        r.top = top;
        r.right = left + w;
        r.bottom = top + h;
        out[value] = r;
    }
}

namespace {
// The monitor list of a temporary monitor source, in the compatibility mode
// given (else the source's own).
void ReadMonitorRects(MonitorRectMap& out, const bool* compat) {
    CCaptureEngine* engine = CCaptureEngine::Instance();
    IRecSrc* source = engine->CreateSource(kRecSrcMonitor);
    if (auto* monitor = dynamic_cast<IRecSrcMonitor*>(source)) {
        if (compat) monitor->SetCompatible(*compat);
        // The engine's list is keyed by text; the monitor order is the value's.
        std::vector<std::pair<std::string, int>> entries;
        for (const auto& [text, value] : monitor->GetMonitorList()) entries.emplace_back(text, value);
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        ParseMonitorRects(entries, out);
    }
    engine->FreeSource(&source);
}
}  // namespace

void GetMonitorRects(MonitorRectMap& out) {
    out.clear();
    ReadMonitorRects(out, nullptr);
}

AdapterOutputMap GetAdapterOutputMap(int adapter) {
    AdapterOutputMap out;
    if (adapter < 0) return out;
    std::vector<CDxgiAdapterList::OutputDesc> outputs;
    CDxgiAdapterList().GetOutputs(outputs, adapter);
    for (size_t i = 0; i < outputs.size(); ++i) out[static_cast<int>(i)] = outputs[i];
    return out;
}

void NameMonitors(const MonitorRectMap& rects, const AdapterOutputMap& outputs, bool compat, MonitorNameMap& out) {
    for (const auto& [value, rect] : rects) {
        std::wstring name;
        if (compat || outputs.empty()) {
            name = L"Display " + std::to_wstring(value + 1);
        } else {
            for (const auto& [index, output] : outputs) {
                const auto& d = output.DesktopCoordinates;
                if (d.left == rect.left && d.top == rect.top && d.right == rect.right && d.bottom == rect.bottom) {
                    name = output.DeviceName;
                    break;
                }
            }
            if (name.empty()) continue;
            const std::wstring device = L"\\\\.\\DISPLAY";
            if (name.compare(0, device.size(), device) == 0) name = L"Display" + name.substr(device.size());
        }
        out.emplace(name, value);
    }
}

void GetMonitorNames(MonitorNameMap& out, bool compat, int adapter) {
    MonitorRectMap rects;
    ReadMonitorRects(rects, &compat);
    NameMonitors(rects, GetAdapterOutputMap(adapter), compat, out);
}

void GetMonitorNames(MonitorNameMap& out) {
    CModeRecordSettings settings;
    if (IModeRecordHost* host = ombrilo::modes::ModeRecordHost()) settings = host->GetRecordSettings();
    GetMonitorNames(out, settings.monitorCompatible, settings.gpuIndex);
}

void GetAudioDeviceMap(std::map<std::wstring, std::wstring>& out, bool output) {
    for (const auto& [name, id] : CCaptureEngine::Instance()->GetAudioDeviceList(output))
        out[SStrFromUtf8(name)] = SStrFromUtf8(id);
}

void EnumCaptureWindows(std::vector<CWindowInfo>& out) {
    out.clear();
    auto* dpy = ThreadXDisplay();
    if (!dpy) return;
    const long self = static_cast<long>(getpid());
    std::vector<ombrilo::x11::XWindow> windows = ombrilo::x11::ListTopLevelWindows(dpy);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        XWnd w = *it;
        bool local = ombrilo::x11::IsLocalClient(dpy, w);
        long pid = local ? ombrilo::x11::GetWindowPid(dpy, w) : 0;
        if (pid == self) continue;
        if (!ombrilo::x11::IsCaptureCandidate(dpy, w)) continue;
        CWindowInfo info;
        info.hwnd = w;
        info.processId = static_cast<uint32_t>(pid);
        if (local) info.exePath = SStrFromUtf8(ombrilo::x11::GetWindowExePath(dpy, w));
        info.className = SStrFromUtf8(ombrilo::x11::GetWindowClass(dpy, w).cls);
        info.title = SStrFromUtf8(ombrilo::x11::GetWindowTitle(dpy, w));
        out.push_back(info);
    }
}

XWnd FindWindowOfSource(IRecSrcWindow* source) {
    if (!source) return 0;
    XWnd host = static_cast<unsigned int>(source->GetWindowHost());
    auto* dpy = ThreadXDisplay();
    if (host && dpy && ombrilo::x11::WindowExists(dpy, host)) return host;
    return FindCoreWindow(SStrFromUtf8(source->GetWindowClass()), SStrFromUtf8(source->GetWindowTitle()),
                          SStrFromUtf8(source->GetWindowExe()));
}

bool GetWindowFrameRect(XWnd window, CRecRect& out) {
    auto* dpy = ThreadXDisplay();
    ombrilo::x11::WindowRect frame;
    if (!dpy || !window || !ombrilo::x11::GetFrameRect(dpy, window, frame)) return false;
    out = CRecRect(frame.x, frame.x + frame.width, frame.y, frame.y + frame.height);
    return true;
}

namespace {

// The item's position is its rotated origin, a corner of its bounding box.
bool OriginAndBounds(IRecTask* task, IRecSrc* source, int& ox, int& oy, CRecRect& b) {
    if (!task || !source || !task->FindSource(source->GetName())) return false;
    std::string name = source->GetName();
    CRecRect raw = task->GetBoundingRect(name);
    b.left = std::min(raw.left, raw.right);
    b.right = std::max(raw.left, raw.right);
    b.top = std::min(raw.top, raw.bottom);
    b.bottom = std::max(raw.top, raw.bottom);
    float r = task->GetRotation(name);
    if (r > 0 && r <= 90) {
        ox = b.right, oy = b.top;
    } else if (r > 90 && r <= 180) {
        ox = b.right, oy = b.bottom;
    } else if (r > 180 && r <= 270) {
        ox = b.left, oy = b.bottom;
    } else {
        ox = b.left, oy = b.top;
    }
    return true;
}

}  // namespace

bool MoveSourceBoundsTo(IRecTask* task, IRecSrc* source, int x, int y) {
    int ox = 0, oy = 0;
    CRecRect b;
    if (!OriginAndBounds(task, source, ox, oy, b)) return false;
    task->SetPos(source->GetName(), ox + (x - b.left), oy + (y - b.top));
    return true;
}

bool AnchorSourceBottomRight(IRecTask* task, IRecSrc* source, int marginX, int marginY) {
    int ox = 0, oy = 0;
    CRecRect b;
    if (!OriginAndBounds(task, source, ox, oy, b)) return false;
    auto [cw, ch] = task->GetSize();
    task->SetPos(source->GetName(), ox + (cw - b.right - marginX), oy + (ch - b.bottom - marginY));
    return true;
}

std::string BlankText(const std::string&) { return std::string(); }
