#include "uikit/SDlgHoverBase.h"

#include "platform/x11/ClickListener.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <memory>
#include <vector>

using namespace SOUI;

namespace {
std::vector<SDlgHoverBase*>& Live() {
    static std::vector<SDlgHoverBase*> live;
    return live;
}
// The one observer of the process: XInput2 raw button events on a thread and
// connection of its own, handed to the main thread.
std::unique_ptr<ombrilo::x11::ClickListener>& Hook() {
    static std::unique_ptr<ombrilo::x11::ClickListener> hook;
    return hook;
}

int ToMouseMsg(const ombrilo::x11::Click& c) {
    int base = c.button == 1   ? int(WM_LBUTTONDOWN)
               : c.button == 3 ? int(WM_RBUTTONDOWN)
               : c.button == 2 ? int(WM_MBUTTONDOWN)
                               : 0;
    if (!base) return 0;
    return c.released ? base + 1 : base;
}

void InstallHook() {
    if (Hook()) return;
    auto hook = std::make_unique<ombrilo::x11::ClickListener>();
    auto onClick = [](const ombrilo::x11::Click& c) {
        int msg = ToMouseMsg(c);
        if (!msg) return;
        POINT pt{c.x, c.y};
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [msg, pt] { SDlgHoverBase::MouseHookProc(msg, pt); }, Qt::QueuedConnection);
    };
    using L = ombrilo::x11::ClickListener;
    if (hook->Start(onClick, {}, L::kPresses | L::kReleases)) Hook() = std::move(hook);
}
}  // namespace

SDlgHoverBase::SDlgHoverBase(const SStringW& layout) : SDlgBase(layout) {
    InstallHook();
    Live().push_back(this);
    m_useMask = false;
}

SDlgHoverBase::~SDlgHoverBase() {
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (live.empty() && Hook()) {
        Hook()->Stop();
        Hook().reset();
    }
}

bool SDlgHoverBase::IsHookInstalled() { return Hook() != nullptr; }
size_t SDlgHoverBase::LiveCount() { return Live().size(); }

void SDlgHoverBase::MouseHookProc(int mouseMsg, POINT pt) {
    auto live = Live();  // a pop-up that closes may let another go
    for (SDlgHoverBase* h : live)
        if (std::find(Live().begin(), Live().end(), h) != Live().end() && IsWindow(h->m_hWnd))
            h->OnHookMouse(mouseMsg, &pt);
}

bool SDlgHoverBase::OnHookMouse(int mouseMsg, const POINT* pt) {
    if (!IsWindowVisible() || !pt) return true;
    if (mouseMsg == WM_LBUTTONUP || mouseMsg == WM_RBUTTONUP || mouseMsg == WM_MBUTTONUP)
        if (!GetWindowRect().PtInRect(*pt)) CloseHover();
    return true;
}

bool SDlgHoverBase::CloseHover() {
    EndDialog(1);
    return true;
}
