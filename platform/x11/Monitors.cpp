#include "platform/x11/Monitors.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace ombrilo::x11 {

std::vector<MonitorInfo> ListMonitors(Display* dpy) {
    std::vector<MonitorInfo> out;
    if (!dpy) return out;
    Window root = DefaultRootWindow(dpy);

    int evBase = 0, errBase = 0, major = 0, minor = 0;
    if (XRRQueryExtension(dpy, &evBase, &errBase) && XRRQueryVersion(dpy, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        XRRMonitorInfo* mons = XRRGetMonitors(dpy, root, True, &count);
        for (int i = 0; mons && i < count; ++i) {
            MonitorInfo m;
            if (mons[i].name != None) {
                if (char* n = XGetAtomName(dpy, mons[i].name)) {
                    m.name = n;
                    XFree(n);
                }
            }
            m.x = mons[i].x;
            m.y = mons[i].y;
            m.width = mons[i].width;
            m.height = mons[i].height;
            m.primary = mons[i].primary != 0;
            if (m.width > 0 && m.height > 0) out.push_back(std::move(m));
        }
        if (mons) XRRFreeMonitors(mons);
    }

    if (out.empty()) {
        MonitorInfo m;
        m.name = "screen";
        m.width = DisplayWidth(dpy, DefaultScreen(dpy));
        m.height = DisplayHeight(dpy, DefaultScreen(dpy));
        m.primary = true;
        out.push_back(m);
        return out;
    }

    std::stable_sort(out.begin(), out.end(), [](const MonitorInfo& a, const MonitorInfo& b) {
        if (a.x != b.x) return a.x < b.x;
        if (a.y != b.y) return a.y < b.y;
        return a.name < b.name;
    });
    // A server without a primary output (Xvfb, some drivers) still has a
    // main monitor for the user: the one at the root origin, else the first.
    if (std::none_of(out.begin(), out.end(), [](const MonitorInfo& m) { return m.primary; })) {
        auto atOrigin = std::find_if(out.begin(), out.end(), [](const MonitorInfo& m) {
            return m.x <= 0 && m.y <= 0 && m.x + m.width > 0 && m.y + m.height > 0;
        });
        (atOrigin != out.end() ? *atOrigin : out.front()).primary = true;
    }
    return out;
}

int PrimaryMonitorIndex(const std::vector<MonitorInfo>& monitors) {
    for (size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i].primary) return static_cast<int>(i);
    return 0;
}

}  // namespace ombrilo::x11
