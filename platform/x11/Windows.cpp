#include "platform/x11/Windows.h"

#include "platform/x11/X11Display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <functional>

namespace ombrilo::x11 {

namespace {

// Reads a whole property; nothing when missing or of another type/format.
bool ReadProperty(Display* dpy, Window w, Atom prop, Atom type, int format, std::vector<unsigned char>& data,
                  unsigned long& items) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    items = 0;
    ErrorTrap trap(dpy);
    int rc = XGetWindowProperty(dpy, w, prop, 0, LONG_MAX / 4, False, type, &actualType, &actualFormat, &items, &after,
                                &raw);
    bool ok = rc == Success && !trap.failed() && raw && actualType == type && actualFormat == format;
    if (ok) {
        // Xlib hands format-32 items as longs.
        size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
        data.assign(raw, raw + items * unit);
    }
    if (raw) XFree(raw);
    return ok;
}

bool ReadWindowList(Display* dpy, const char* name, std::vector<Window>& out) {
    std::vector<unsigned char> data;
    unsigned long items = 0;
    if (!ReadProperty(dpy, DefaultRootWindow(dpy), InternAtom(dpy, name), XA_WINDOW, 32, data, items)) return false;
    const long* ids = reinterpret_cast<const long*>(data.data());
    out.assign(ids, ids + items);
    return true;
}

bool HasWmState(Display* dpy, Window w) {
    std::vector<unsigned char> data;
    unsigned long items = 0;
    Atom wmState = InternAtom(dpy, "WM_STATE");
    return ReadProperty(dpy, w, wmState, wmState, 32, data, items) && items > 0;
}

// The ICCCM client of a frame: the window itself or the first descendant
// that carries WM_STATE.
Window FindClient(Display* dpy, Window w, int depth) {
    if (HasWmState(dpy, w)) return w;
    if (depth > 4) return None;
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    Window found = None;
    ErrorTrap trap(dpy);
    if (XQueryTree(dpy, w, &root, &parent, &children, &n) && !trap.failed()) {
        for (unsigned int i = 0; i < n && found == None; ++i) found = FindClient(dpy, children[i], depth + 1);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

std::vector<Window> ListTopLevelWindows(Display* dpy) {
    std::vector<Window> out;
    if (!dpy) return out;
    if (ReadWindowList(dpy, "_NET_CLIENT_LIST_STACKING", out) || ReadWindowList(dpy, "_NET_CLIENT_LIST", out))
        return out;

    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    {
        ErrorTrap trap(dpy);
        if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n) || trap.failed()) n = 0;
    }
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes attrs;
        ErrorTrap trap(dpy);
        if (!XGetWindowAttributes(dpy, children[i], &attrs) || trap.failed()) continue;
        if (attrs.map_state != IsViewable || attrs.c_class == InputOnly || attrs.override_redirect) continue;
        Window client = FindClient(dpy, children[i], 0);
        out.push_back(client != None ? client : children[i]);
    }
    if (children) XFree(children);
    return out;
}

bool WindowExists(Display* dpy, Window w) {
    if (!dpy || w == None) return false;
    XWindowAttributes attrs;
    ErrorTrap trap(dpy);
    Status st = XGetWindowAttributes(dpy, w, &attrs);
    return st && !trap.failed();
}

std::string GetWindowTitle(Display* dpy, Window w) {
    if (!dpy || w == None) return {};
    std::vector<unsigned char> data;
    unsigned long items = 0;
    if (ReadProperty(dpy, w, InternAtom(dpy, "_NET_WM_NAME"), InternAtom(dpy, "UTF8_STRING"), 8, data, items) &&
        items > 0)
        return std::string(data.begin(), data.end());

    XTextProperty tp{};
    std::string title;
    ErrorTrap trap(dpy);
    if (XGetWMName(dpy, w, &tp) && !trap.failed() && tp.value && tp.nitems > 0) {
        char** list = nullptr;
        int count = 0;
        if (Xutf8TextPropertyToTextList(dpy, &tp, &list, &count) >= Success && list && count > 0)
            title = list[0];
        else
            title.assign(reinterpret_cast<char*>(tp.value), tp.nitems);
        if (list) XFreeStringList(list);
    }
    if (tp.value) XFree(tp.value);
    return title;
}

WindowClass GetWindowClass(Display* dpy, Window w) {
    WindowClass out;
    if (!dpy || w == None) return out;
    XClassHint hint{};
    ErrorTrap trap(dpy);
    if (XGetClassHint(dpy, w, &hint) && !trap.failed()) {
        if (hint.res_name) out.instance = hint.res_name;
        if (hint.res_class) out.cls = hint.res_class;
    }
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return out;
}

long GetWindowPid(Display* dpy, Window w) {
    if (!dpy || w == None) return 0;
    std::vector<unsigned char> data;
    unsigned long items = 0;
    if (!ReadProperty(dpy, w, InternAtom(dpy, "_NET_WM_PID"), XA_CARDINAL, 32, data, items) || items < 1) return 0;
    return *reinterpret_cast<const long*>(data.data());
}

std::string GetWindowExePath(Display* dpy, Window w) {
    long pid = GetWindowPid(dpy, w);
    if (pid <= 0) return {};
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char buf[PATH_MAX];
    ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<size_t>(n));
    // A replaced binary still answers, marked as deleted.
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return path;
}

namespace {
bool ReadCardinal(Display* dpy, Window w, const char* name, unsigned long& value) {
    std::vector<unsigned char> data;
    unsigned long items = 0;
    if (!ReadProperty(dpy, w, InternAtom(dpy, name), XA_CARDINAL, 32, data, items) || items < 1) return false;
    value = *reinterpret_cast<const unsigned long*>(data.data()) & 0xFFFFFFFFul;
    return true;
}

bool HasAtomIn(Display* dpy, Window w, const char* prop, const char* atom) {
    std::vector<unsigned char> data;
    unsigned long items = 0;
    if (!ReadProperty(dpy, w, InternAtom(dpy, prop), XA_ATOM, 32, data, items)) return false;
    const long* atoms = reinterpret_cast<const long*>(data.data());
    Atom wanted = InternAtom(dpy, atom);
    for (unsigned long i = 0; i < items; ++i)
        if (static_cast<Atom>(atoms[i]) == wanted) return true;
    return false;
}
}  // namespace

bool IsCaptureCandidate(Display* dpy, Window w) {
    if (!dpy || w == None) return false;
    XWindowAttributes attrs;
    {
        ErrorTrap trap(dpy);
        if (!XGetWindowAttributes(dpy, w, &attrs) || trap.failed()) return false;
    }
    if (attrs.map_state != IsViewable || attrs.override_redirect || attrs.width <= 0 || attrs.height <= 0) return false;
    if (HasAtomIn(dpy, w, "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN")) return false;
    unsigned long desktop = 0, current = 0;
    if (ReadCardinal(dpy, w, "_NET_WM_DESKTOP", desktop) && desktop != 0xFFFFFFFFul &&
        ReadCardinal(dpy, DefaultRootWindow(dpy), "_NET_CURRENT_DESKTOP", current) && desktop != current)
        return false;
    std::vector<unsigned char> data;
    unsigned long items = 0;
    if (ReadProperty(dpy, w, InternAtom(dpy, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, data, items) && items > 0) {
        // The first type is the preferred one.
        Atom type = static_cast<Atom>(*reinterpret_cast<const long*>(data.data()));
        if (type != InternAtom(dpy, "_NET_WM_WINDOW_TYPE_NORMAL") &&
            type != InternAtom(dpy, "_NET_WM_WINDOW_TYPE_DIALOG"))
            return false;
    }
    return true;
}

bool IsLocalClient(Display* dpy, Window w) {
    if (!dpy || w == None) return false;
    std::vector<unsigned char> data;
    unsigned long items = 0;
    if (!ReadProperty(dpy, w, XA_WM_CLIENT_MACHINE, XA_STRING, 8, data, items) || items == 0) return true;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) return true;
    return std::string(reinterpret_cast<const char*>(data.data()), items) == host;
}

std::string GetWindowExeName(Display* dpy, Window w) {
    std::string path = GetWindowExePath(dpy, w);
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool GetWindowRect(Display* dpy, Window w, WindowRect& out) {
    if (!dpy || w == None) return false;
    XWindowAttributes attrs;
    Window child;
    int rx = 0, ry = 0;
    ErrorTrap trap(dpy);
    if (!XGetWindowAttributes(dpy, w, &attrs) || trap.failed()) return false;
    if (!XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &rx, &ry, &child) || trap.failed()) return false;
    out.x = rx;
    out.y = ry;
    out.width = attrs.width;
    out.height = attrs.height;
    return true;
}

FrameExtents GetFrameExtents(Display* dpy, Window w) {
    FrameExtents out;
    std::vector<unsigned char> data;
    unsigned long items = 0;
    if (!dpy || w == None ||
        !ReadProperty(dpy, w, InternAtom(dpy, "_NET_FRAME_EXTENTS"), XA_CARDINAL, 32, data, items) || items != 4)
        return out;
    const long* v = reinterpret_cast<const long*>(data.data());
    out.left = static_cast<int>(v[0]);
    out.right = static_cast<int>(v[1]);
    out.top = static_cast<int>(v[2]);
    out.bottom = static_cast<int>(v[3]);
    return out;
}

bool GetFrameRect(Display* dpy, Window w, WindowRect& out) {
    WindowRect inside;
    if (!GetWindowRect(dpy, w, inside)) return false;
    const FrameExtents e = GetFrameExtents(dpy, w);
    out.x = inside.x - e.left;
    out.y = inside.y - e.top;
    out.width = inside.width + e.left + e.right;
    out.height = inside.height + e.top + e.bottom;
    return true;
}

Window GetFrameWindow(Display* dpy, Window w) {
    if (!dpy || w == None) return None;
    const Window rootWindow = DefaultRootWindow(dpy);
    // A frame is a few levels deep at most; the bound guards against a
    // tree that changes under the walk.
    for (int depth = 0; depth < 8; ++depth) {
        Window root = None, parent = None, *children = nullptr;
        unsigned int n = 0;
        ErrorTrap trap(dpy);
        const bool ok = XQueryTree(dpy, w, &root, &parent, &children, &n) && !trap.failed();
        if (children) XFree(children);
        if (!ok) return None;
        if (parent == rootWindow || parent == None) return w;
        w = parent;
    }
    return None;
}

Window FindTopLevelWindow(Display* dpy, const std::string& cls, const std::string& titlePart) {
    for (Window w : ListTopLevelWindows(dpy)) {
        if (!cls.empty()) {
            WindowClass c = GetWindowClass(dpy, w);
            if (c.cls != cls && c.instance != cls) continue;
        }
        if (!titlePart.empty() && GetWindowTitle(dpy, w).find(titlePart) == std::string::npos) continue;
        return w;
    }
    return None;
}

}  // namespace ombrilo::x11
