#include "platform/soui/SMessage.h"

#include "platform/mainthread/MainThread.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace SOUI {
namespace {
constexpr HWND kDesktop = 0x10;
// Handles start above the desktop id and only ever grow.
std::atomic<HWND> g_next{0x1000};
std::mutex g_mu;
std::unordered_map<HWND, IMsgTarget*>& Table() {
    static auto* t = new std::unordered_map<HWND, IMsgTarget*>();
    return *t;
}

LRESULT DeliverOnMain(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    IMsgTarget* t = handles::Lookup(h);
    return t ? t->DispatchMsg(msg, wp, lp) : 0;
}
}  // namespace

namespace handles {
HWND Register(IMsgTarget* target) {
    HWND h = g_next.fetch_add(4);
    std::lock_guard<std::mutex> lk(g_mu);
    Table()[h] = target;
    return h;
}
void Unregister(HWND h) {
    std::lock_guard<std::mutex> lk(g_mu);
    Table().erase(h);
}
IMsgTarget* Lookup(HWND h) {
    std::lock_guard<std::mutex> lk(g_mu);
    auto it = Table().find(h);
    return it == Table().end() ? nullptr : it->second;
}
std::vector<HWND> All() {
    std::lock_guard<std::mutex> lk(g_mu);
    std::vector<HWND> out;
    for (auto& [h, t] : Table()) out.push_back(h);
    return out;
}
}  // namespace handles

HWND GetDesktopWindow() { return kDesktop; }

BOOL IsWindow(HWND h) {
    if (h == kDesktop) return TRUE;
    std::lock_guard<std::mutex> lk(g_mu);
    return Table().count(h) ? TRUE : FALSE;
}

BOOL PostMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (h == kDesktop || !IsWindow(h)) return FALSE;
    // Looked up again at delivery: a window destroyed in between gets nothing.
    return ombrilo::mainthread::Post([h, msg, wp, lp] { DeliverOnMain(h, msg, wp, lp); }) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (h == kDesktop || !IsWindow(h)) return 0;
    if (ombrilo::mainthread::IsMainThread()) return DeliverOnMain(h, msg, wp, lp);
    LRESULT r = 0;
    if (!ombrilo::mainthread::Send([&] { r = DeliverOnMain(h, msg, wp, lp); })) return 0;
    return r;
}

}  // namespace SOUI
