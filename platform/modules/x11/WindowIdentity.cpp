#include "platform/modules/x11/WindowCapture.h"

namespace ombrilo::capture_x11 {

x11::XWindow MatchWindow(const WindowIdentity& want, const std::vector<WindowFacts>& windows) {
    auto agrees = [&](const WindowFacts& w) {
        return (want.cls.empty() || w.cls == want.cls) && (want.exe.empty() || w.exe == want.exe);
    };
    if (want.host)
        for (const auto& w : windows)
            if (w.id == want.host && agrees(w)) return w.id;
    bool haveClassOrExe = !want.cls.empty() || !want.exe.empty();
    if (haveClassOrExe)
        for (const auto& w : windows)
            if (w.cls == want.cls && w.exe == want.exe && w.title == want.title) return w.id;
    if (haveClassOrExe)
        for (const auto& w : windows)
            if (w.cls == want.cls && w.exe == want.exe) return w.id;
    if (!want.title.empty())
        for (const auto& w : windows)
            if (w.title == want.title) return w.id;
    return 0;
}

std::string WindowListValue(const std::string& title, const std::string& cls, const std::string& exe) {
    auto esc = [](const std::string& s) {
        std::string out;
        for (char c : s) {
            if (c == '#')
                out += "#23";
            else if (c == ':')
                out += "#3A";
            else
                out += c;
        }
        return out;
    };
    return esc(title) + ":" + esc(cls) + ":" + esc(exe);
}

}  // namespace ombrilo::capture_x11
