#include "common/FindCoreWindow.h"

#include "common/StrConv.h"
#include "platform/x11/Windows.h"

namespace x11 = ombrilo::x11;

XWnd FindCoreWindow(const std::wstring& className, const std::wstring& title, const std::wstring& programPath) {
    auto* dpy = ThreadXDisplay();
    if (!dpy || className.empty()) return 0;
    const std::string cls = StrW2U8(className), ttl = StrW2U8(title), exe = StrW2U8(programPath);
    XWnd best = 0;
    int bestScore = 0;
    for (XWnd w : x11::ListTopLevelWindows(dpy)) {
        auto c = x11::GetWindowClass(dpy, w);
        if (c.cls != cls && c.instance != cls) continue;
        int score = 0;
        if (!ttl.empty() && x11::GetWindowTitle(dpy, w) == ttl) score += 2;
        if (!exe.empty() && x11::GetWindowExePath(dpy, w) == exe) score += 1;
        const int full = (ttl.empty() ? 0 : 2) + (exe.empty() ? 0 : 1);
        if (score == full) return w;  // everything that was given matches
        if (score > bestScore) {
            best = w;
            bestScore = score;
        }
    }
    return best;
}
