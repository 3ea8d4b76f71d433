#include "platform/x11/WindowIcon.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ombrilo::x11 {

bool GetWindowIcon(XDisplay* dpy, XWindow w, int wanted, WindowIconImage& out) {
    if (!dpy || !w) return false;
    Atom prop = XInternAtom(dpy, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Icons can be large; read the whole property (in 32-bit units).
    if (XGetWindowProperty(dpy, w, prop, 0, 1 << 22, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
            Success ||
        !data) {
        return false;
    }
    bool ok = false;
    if (type == XA_CARDINAL && format == 32) {
        // Format 32 comes as longs, whatever their width.
        const unsigned long* v = reinterpret_cast<const unsigned long*>(data);
        size_t best = count, bestW = 0, bestH = 0;
        for (size_t i = 0; i + 2 <= count;) {
            size_t iw = v[i], ih = v[i + 1];
            if (iw == 0 || ih == 0 || iw > 4096 || ih > 4096 || i + 2 + iw * ih > count) break;
            bool better = best == count || (bestW < size_t(wanted) ? iw > bestW : (iw >= size_t(wanted) && iw < bestW));
            if (better) best = i, bestW = iw, bestH = ih;
            i += 2 + iw * ih;
        }
        if (best != count) {
            out.width = int(bestW), out.height = int(bestH);
            out.argb.resize(bestW * bestH);
            for (size_t k = 0; k < bestW * bestH; ++k) out.argb[k] = uint32_t(v[best + 2 + k]);
            ok = true;
        }
    }
    XFree(data);
    return ok;
}

}  // namespace ombrilo::x11
