#include "common/WindowHelpers.h"

#include "common/MonitorInfo.h"
#include "common/StrConv.h"
#include "platform/x11/WindowActions.h"
#include "platform/x11/Windows.h"
#include "platform/x11/X11Display.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace x11 = ombrilo::x11;

_XDisplay* ThreadXDisplay() {
    thread_local std::unique_ptr<x11::DisplayConnection> conn;
    if (!conn) conn = std::make_unique<x11::DisplayConnection>();
    return conn->get();
}

// ---- text fitting ------------------------------------------------------------

namespace {
int RunWidth(ITextFitWindow* wnd, const std::wstring& s) { return wnd->MeasureRun(s).cx; }

int AreaWidth(ITextFitWindow* wnd, const SysRect& rc) { return rc.IsEmpty() ? wnd->GetTextRect().Width() : rc.Width(); }
}  // namespace

std::wstring EllipsizeMiddle(const std::wstring& text, ITextFitWindow* wnd, const SysRect& rc) {
    if (!wnd || !wnd->CanMeasure()) return text;
    const int w = AreaWidth(wnd, rc);
    if (RunWidth(wnd, text) < w) return text;
    const int dots = RunWidth(wnd, L"...");
    if (w < dots) return L"";
    const int half = (w - dots) / 2;
    size_t head = 0;
    for (int sum = 0; head < text.size(); ++head) {
        int cw = RunWidth(wnd, text.substr(head, 1));
        if (sum + cw > half) break;
        sum += cw;
    }
    size_t tail = text.size();
    for (int sum = 0; tail > head; --tail) {
        int cw = RunWidth(wnd, text.substr(tail - 1, 1));
        if (sum + cw > half) break;
        sum += cw;
    }
    return text.substr(0, head) + L"..." + text.substr(tail);
}

std::wstring EllipsizeEnd(ITextFitWindow* wnd, const std::wstring& text, const SysRect& rc) {
    if (!wnd || !wnd->CanMeasure()) return text;
    const int w = AreaWidth(wnd, rc);
    std::wstring prefix;
    for (wchar_t c : text) {
        prefix += c;
        if (RunWidth(wnd, prefix) >= w) {
            prefix.pop_back();
            break;
        }
    }
    if (prefix == text) return text;
    for (size_t k = text.size(); k >= 1; --k) {
        std::wstring cand = prefix.substr(0, std::min(k, prefix.size())) + L"...";
        if (RunWidth(wnd, cand) <= w) return cand;
    }
    return L"";
}

std::wstring EllipsizeKeepExtension(ITextFitWindow* wnd, const std::wstring& text, const SysRect& rc) {
    if (!wnd || !wnd->CanMeasure()) return text;
    const int w = AreaWidth(wnd, rc);
    if (MeasureTextSize(wnd, text).cx <= w) return text;
    size_t dot = text.rfind(L'.');
    if (dot == std::wstring::npos) return EllipsizeEnd(wnd, text, SysRect{});
    std::wstring name = text.substr(0, dot), ext = text.substr(dot);
    std::wstring fitted;
    for (size_t k = 1; k <= name.size(); ++k) {
        std::wstring cand = name.substr(0, k) + L"... " + ext;
        if (RunWidth(wnd, cand) > w) break;
        fitted = cand;
    }
    return fitted;
}

std::wstring CompactPathToFit(ITextFitWindow* wnd, const std::wstring& path) {
    if (!wnd || !wnd->CanMeasure()) return path;
    const int w = wnd->GetTextRect().Width();
    if (RunWidth(wnd, path) <= w) return path;
    size_t slash = path.find_last_of(L'/');
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash);
    std::wstring dir = slash == std::wstring::npos ? L"" : path.substr(0, slash);
    if (RunWidth(wnd, L"..." + name) > w) return EllipsizeEnd(wnd, name, SysRect{});
    std::wstring best = L"..." + name;
    for (size_t k = 1; k <= dir.size(); ++k) {
        std::wstring cand = dir.substr(0, k) + L"..." + name;
        if (RunWidth(wnd, cand) > w) break;
        best = cand;
    }
    return best;
}

SysSize MeasureTextSize(ITextFitWindow* wnd, const std::wstring& text) {
    if (!wnd || text.empty() || !wnd->CanMeasure()) return {};
    unsigned flags = (wnd->GetTextAlign() & ~0xFu) | DT_CALCRECT;
    SysRect r = wnd->CalcTextRect(text, SysRect{0, 0, 10000, 10000}, flags);
    return {r.right, r.bottom};
}

SysSize MeasureTextWrapped(ITextFitWindow* wnd, const std::wstring& text, bool singleLine) {
    if (!wnd || text.empty() || !wnd->CanMeasure()) return {};
    unsigned flags = (wnd->GetTextAlign() & ~0xFu) | DT_CALCRECT;
    SysRect area{0, 0, 10000, 10000};
    if (!singleLine) area.right = wnd->GetTextRect().Width();
    SysRect r = wnd->CalcTextRect(text, area, flags);
    return {r.right, r.bottom};
}

// ---- layout --------------------------------------------------------------------

int ScalePercent(int value, int percent) {
    float v = static_cast<float>(value) * static_cast<float>(percent) / 100.0f + 0.5f;
    return static_cast<int>(std::floor(v));
}

bool KeepRectInside(SysRect* rc, const SysRect* bounds) {
    if (!rc || !bounds) return false;
    if (rc->Width() > bounds->Width() || rc->Height() > bounds->Height()) return false;
    const int w = rc->Width(), h = rc->Height();
    if (rc->left < bounds->left) {
        rc->left = bounds->left;
        rc->right = rc->left + w;
    }
    if (rc->right > bounds->right) {
        rc->right = bounds->right;
        rc->left = rc->right - w;
    }
    if (rc->top < bounds->top) {
        rc->top = bounds->top;
        rc->bottom = rc->top + h;
    }
    if (rc->bottom > bounds->bottom) {
        rc->bottom = bounds->bottom;
        rc->top = rc->bottom - h;
    }
    return true;
}

// ---- top-level windows -----------------------------------------------------------

void SetTaskbarTab(XWnd wnd, bool add) {
    if (auto* dpy = ThreadXDisplay()) x11::SetSkipTaskbar(dpy, wnd, !add);
}

int RestoreAndActivateWindow(XWnd wnd) {
    if (!IsXWindow(wnd)) return 0;
    x11::ActivateWindow(ThreadXDisplay(), wnd);
    return 1;
}

bool IsXWindow(XWnd wnd) { return wnd && x11::WindowExists(ThreadXDisplay(), wnd); }

bool GetXWindowRect(XWnd wnd, SysRect& out) {
    x11::WindowRect r;
    if (!wnd || !x11::GetWindowRect(ThreadXDisplay(), wnd, r)) return false;
    out = SysRect{r.x, r.y, r.x + r.width, r.y + r.height};
    return true;
}

// Shows, restores and activates the window: the window manager raises and
// focuses it for the user, so there is no input to attach to.
int BringWindowToFront(XWnd wnd) {
    auto* dpy = ThreadXDisplay();
    if (!dpy || !wnd) return 0;
    return x11::ActivateWindow(dpy, wnd) ? 1 : 0;
}

int BringWindowToFrontAt(XWnd wnd, XWnd insertAfter) {
    int r = BringWindowToFront(wnd);
    if (insertAfter) r = x11::RestackWindow(ThreadXDisplay(), wnd, insertAfter) ? 1 : 0;
    return r;
}

int ActivateExistingWindow(XWnd wnd) {
    if (IsXWindow(wnd)) BringWindowToFrontAt(wnd, 0);
    return 1;
}

bool ForceForegroundWindow(XWnd wnd, XWnd insertAfter, int timeoutMs, const char* cancel) {
    auto* dpy = ThreadXDisplay();
    if (!dpy || !wnd) return false;
    BringWindowToFrontAt(wnd, insertAfter);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (x11::GetActiveWindow(dpy) == wnd) return true;
        if (timeoutMs <= 0 || std::chrono::steady_clock::now() >= deadline) return false;
        if (cancel && *cancel == 1) return false;
        // The window manager answers asynchronously; poll gently.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void HideMinimized(XWnd wnd) {
    auto* dpy = ThreadXDisplay();
    if (!dpy || !wnd) return;
    x11::MinimizeWindow(dpy, wnd);
    x11::HideWindow(dpy, wnd);
}

XWnd FindWindowByNames(const std::wstring& className, const std::wstring& title) {
    auto* dpy = ThreadXDisplay();
    if (!dpy) return 0;
    const std::string cls = StrW2U8(className), ttl = StrW2U8(title);
    for (XWnd w : x11::ListTopLevelWindows(dpy)) {
        if (!cls.empty()) {
            auto c = x11::GetWindowClass(dpy, w);
            if (c.cls != cls && c.instance != cls) continue;
        }
        if (!ttl.empty() && x11::GetWindowTitle(dpy, w) != ttl) continue;
        return w;
    }
    return 0;
}

XWnd FindWindowWait(const std::wstring& className, const std::wstring& title, int timeoutMs) {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (XWnd w = FindWindowByNames(className, title)) return w;
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeoutMs)) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool FindAndActivateWindow(const std::wstring& className, const std::wstring& title, int timeoutMs) {
    XWnd w = FindWindowWait(className, title, timeoutMs);
    if (!w) return false;
    BringWindowToFront(w);
    return true;
}

std::wstring WindowClassName(XWnd wnd) {
    if (!wnd || !ThreadXDisplay()) return L"";
    return StrU82W(x11::GetWindowClass(ThreadXDisplay(), wnd).cls);
}

std::wstring WindowCaption(XWnd wnd) {
    if (!wnd || !ThreadXDisplay()) return L"";
    return StrU82W(x11::GetWindowTitle(ThreadXDisplay(), wnd));
}

std::string WindowClassNameA(XWnd wnd) { return WideByte2AcsiStr(WindowClassName(wnd)); }
std::string WindowCaptionA(XWnd wnd) { return WideByte2AcsiStr(WindowCaption(wnd)); }
std::wstring WindowCaptionTimeout(XWnd wnd, int) { return WindowCaption(wnd); }

bool CenterWindowInRect(XWnd wnd, int left, int top, int right, int bottom, bool async, bool force) {
    SysRect r;
    if (!GetXWindowRect(wnd, r)) return false;
    const int w = r.Width(), h = r.Height();
    const int x = left + (right - left) / 2 - w / 2;
    const int y = top + (bottom - top) / 2 - h / 2;
    if (!force && x == r.left && y == r.top) return false;
    return x11::MoveWindow(ThreadXDisplay(), wnd, x, y);
}

bool CenterWindowOnMonitor(XWnd wnd, bool async, bool force) {
    SysRect r;
    if (!GetXWindowRect(wnd, r)) return false;
    const int cx = r.left + r.Width() / 2, cy = r.top + r.Height() / 2;
    auto monitors = EnumMonitorInfo();
    const MonitorInfoRec* best = nullptr;
    for (auto& m : monitors) {
        if (cx >= m.rcMonitor.left && cx < m.rcMonitor.right && cy >= m.rcMonitor.top && cy < m.rcMonitor.bottom) {
            best = &m;
            break;
        }
    }
    if (!best) return false;
    return CenterWindowInRect(wnd, best->rcWork.left, best->rcWork.top, best->rcWork.right, best->rcWork.bottom, async,
                              force);
}

bool CenterWindowOnWindow(XWnd wnd, XWnd other, bool async, bool force) {
    SysRect o;
    if (!GetXWindowRect(other, o)) return false;
    return CenterWindowInRect(wnd, o.left, o.top, o.right, o.bottom, async, force);
}
