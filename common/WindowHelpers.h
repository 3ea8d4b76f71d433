#pragma once
// Helpers the windows share: fitting a text into a control with an ellipsis,
// measuring text, scaling layout sizes, keeping a rectangle inside another,
// and finding, raising, activating and centring top-level windows.
#include "common/DesktopTypes.h"

#include <string>

// DrawText flags used here.
constexpr unsigned DT_CALCRECT = 0x400;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_WORDBREAK = 0x10;

// What the fitting functions need of a kit window: its own font (measuring
// one run of text), its text area and its own text drawing.
class ITextFitWindow {
public:
    virtual ~ITextFitWindow() = default;
    // False when no render target can be made.
    virtual bool CanMeasure() = 0;
    // Width and height of one run in the window's font.
    virtual SysSize MeasureRun(const std::wstring& text) = 0;
    // The client rectangle less the inner margins.
    virtual SysRect GetTextRect() = 0;
    virtual unsigned GetTextAlign() = 0;
    // The window's own text drawing with DT_CALCRECT: the rectangle it needs.
    virtual SysRect CalcTextRect(const std::wstring& text, const SysRect& rc, unsigned flags) = 0;
};

std::wstring EllipsizeMiddle(const std::wstring& text, ITextFitWindow* wnd, const SysRect& rc);
std::wstring EllipsizeEnd(ITextFitWindow* wnd, const std::wstring& text, const SysRect& rc);
std::wstring EllipsizeKeepExtension(ITextFitWindow* wnd, const std::wstring& text, const SysRect& rc);
// The path shortened to the text area's width: the start of its folder part,
// "...", then the file name ("/usr/lo.../name.txt"); a file name too long
// on its own is cut at its end. Unchanged when it fits or cannot be measured.
std::wstring CompactPathToFit(ITextFitWindow* wnd, const std::wstring& path);
SysSize MeasureTextSize(ITextFitWindow* wnd, const std::wstring& text);
SysSize MeasureTextWrapped(ITextFitWindow* wnd, const std::wstring& text, bool singleLine);

int ScalePercent(int value, int percent);
bool KeepRectInside(SysRect* rc, const SysRect* bounds);

// Top-level X windows.
int BringWindowToFront(XWnd wnd);
int BringWindowToFrontAt(XWnd wnd, XWnd insertAfter);
int ActivateExistingWindow(XWnd wnd);  // 1 in every case
int RestoreAndActivateWindow(XWnd wnd);
void SetTaskbarTab(XWnd wnd, bool add);
bool ForceForegroundWindow(XWnd wnd, XWnd insertAfter, int timeoutMs, const char* cancel);
void HideMinimized(XWnd wnd);
// Exact class (either WM_CLASS part) and title; an empty text matches any.
XWnd FindWindowByNames(const std::wstring& className, const std::wstring& title);
XWnd FindWindowWait(const std::wstring& className, const std::wstring& title, int timeoutMs);
bool FindAndActivateWindow(const std::wstring& className, const std::wstring& title, int timeoutMs);
std::wstring WindowClassName(XWnd wnd);  // the WM_CLASS class part
std::wstring WindowCaption(XWnd wnd);
std::string WindowClassNameA(XWnd wnd);
std::string WindowCaptionA(XWnd wnd);
// X properties are read from the server, not from the window's process, so
// the time-out has nothing to wait for.
std::wstring WindowCaptionTimeout(XWnd wnd, int timeoutMs);
bool IsXWindow(XWnd wnd);
bool CenterWindowInRect(XWnd wnd, int left, int top, int right, int bottom, bool async, bool force);
bool CenterWindowOnMonitor(XWnd wnd, bool async, bool force);
bool CenterWindowOnWindow(XWnd wnd, XWnd other, bool async, bool force);
// The window's inside in root coordinates; false when it is gone.
bool GetXWindowRect(XWnd wnd, SysRect& out);
