#include "common/FindCoreWindow.h"

#include <unistd.h>

#include "common/StrConv.h"
#include "platform/x11/Windows.h"

namespace x11 = ombrilo::x11;

namespace {

constexpr long kNoMatch = 0x7FFFFFFF;
constexpr long kOtherProgram = 0x1000;

std::string FileNamePart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

XWnd FindCoreWindow(const std::wstring& className, const std::wstring& title, const std::wstring& programPath) {
    auto* dpy = ThreadXDisplay();
    if (!dpy || className.empty()) return 0;
    const std::string cls = StrW2U8(className), ttl = StrW2U8(title), exe = FileNamePart(StrW2U8(programPath));
    const std::vector<x11::XWindow> windows = x11::ListTopLevelWindows(dpy);
    XWnd best = 0;
    long bestRate = kNoMatch;
    // The list runs bottom to top: the upper window is met first.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const x11::XWindow w = *it;
        // The program's own windows, and those whose program is unknown, never match.
        if (x11::GetWindowPid(dpy, w) == static_cast<long>(getpid())) continue;
        const std::string program = x11::GetWindowExeName(dpy, w);
        if (program.empty()) continue;
        const auto c = x11::GetWindowClass(dpy, w);
        if (c.cls != cls && c.instance != cls) continue;
        const long rate = (x11::GetWindowTitle(dpy, w) == ttl ? 0 : 1) + (program == exe ? 0 : kOtherProgram);
        if (rate < bestRate) {
            best = w;
            bestRate = rate;
            if (rate == 0) break;
        }
    }
    return best;
}
