#include "modes/DxgiAdapterList.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "common/MonitorInfo.h"
#include "common/StrConv.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/X11Display.h"

namespace {

int RotationDegrees(Rotation r) {
    if (r & RR_Rotate_90) return 90;
    if (r & RR_Rotate_180) return 180;
    if (r & RR_Rotate_270) return 270;
    return 0;
}

// Only outputs that show part of the desktop count, as an adapter's outputs
// are the monitors it drives.
std::vector<CDxgiAdapterList::OutputDesc> ProviderOutputs(Display* dpy, XRRScreenResources* res,
                                                          XRRProviderInfo* provider) {
    std::vector<CDxgiAdapterList::OutputDesc> out;
    for (int i = 0; i < provider->noutputs; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(dpy, res, provider->outputs[i]);
        if (!info) continue;
        if (info->connection == RR_Connected && info->crtc != 0) {
            if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(dpy, res, info->crtc)) {
                CDxgiAdapterList::OutputDesc d;
                d.DeviceName = StrU82W(std::string(info->name, static_cast<size_t>(info->nameLen)));
                d.DesktopCoordinates = {crtc->x, crtc->y, crtc->x + static_cast<int>(crtc->width),
                                        crtc->y + static_cast<int>(crtc->height)};
                d.AttachedToDesktop = crtc->width > 0 && crtc->height > 0;
                d.Rotation = RotationDegrees(crtc->rotation);
                if (d.AttachedToDesktop) out.push_back(std::move(d));
                XRRFreeCrtcInfo(crtc);
            }
        }
        XRRFreeOutputInfo(info);
    }
    return out;
}

}  // namespace

CDxgiAdapterList::CDxgiAdapterList() {
    ombrilo::x11::DisplayConnection connection;
    Display* dpy = connection.get();
    if (!dpy) return;
    ombrilo::x11::ErrorTrap trap(dpy);
    Window root = DefaultRootWindow(dpy);
    int evBase = 0, errBase = 0, major = 0, minor = 0;
    bool providers = XRRQueryExtension(dpy, &evBase, &errBase) && XRRQueryVersion(dpy, &major, &minor) &&
                     (major > 1 || (major == 1 && minor >= 4));
    if (providers) {
        XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy, root);
        XRRProviderResources* list = res ? XRRGetProviderResources(dpy, root) : nullptr;
        for (int i = 0; list && i < list->nproviders; ++i) {
            XRRProviderInfo* info = XRRGetProviderInfo(dpy, res, list->providers[i]);
            if (!info) continue;
            m_adapters.push_back({StrU82W(info->name ? info->name : "")});
            m_outputs.push_back(ProviderOutputs(dpy, res, info));
            XRRFreeProviderInfo(info);
        }
        if (list) XRRFreeProviderResources(list);
        if (res) XRRFreeScreenResources(res);
    }
    if (m_adapters.empty()) {
        std::vector<OutputDesc> outputs;
        for (const auto& m : ombrilo::x11::ListMonitors(dpy)) {
            OutputDesc d;
            d.DeviceName = StrU82W(m.name);
            d.DesktopCoordinates = {m.x, m.y, m.x + m.width, m.y + m.height};
            d.AttachedToDesktop = true;
            outputs.push_back(std::move(d));
        }
        // Named after the GPU the system exposes first (a software one when none).
        std::vector<::AdapterDesc> gpus = EnumAdapterDescs();
        m_adapters.push_back({gpus.empty() ? std::wstring(L"Virtual display adapter") : gpus.front().description});
        m_outputs.push_back(std::move(outputs));
    }
    trap.failed();
}

CDxgiAdapterList::~CDxgiAdapterList() {
    m_adapters.clear();
    m_outputs.clear();
}

void CDxgiAdapterList::GetOutputs(std::vector<OutputDesc>& outputs, int adapter) const {
    outputs.clear();
    if (adapter < 0 || adapter >= GetCount()) return;
    outputs = m_outputs[static_cast<size_t>(adapter)];
}

CDxgiAdapterList::AdapterDesc CDxgiAdapterList::GetAdapterDesc(int index) const {
    if (index < 0 || index >= GetCount()) return {};
    return m_adapters[static_cast<size_t>(index)];
}
