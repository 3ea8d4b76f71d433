#pragma once
// The window mode's screenshot task: the window's own pixels through the
// window capture (XComposite, so covered parts come out as the window draws
// them), else the window's area grabbed from the screen.
#include <QImage>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "common/DesktopTypes.h"
#include "common/GdiScreenGrab.h"
#include "common/MgrThreadTask.h"

// One captured frame: rows of width * 4 bytes, B G R A, premultiplied.
struct CScreanshotFrame {
    int width = 0;
    int height = 0;
    const uint8_t* bits = nullptr;
};

// Receives the frames of a window capture.
class IScreanshotCall {
public:
    virtual ~IScreanshotCall() = default;
    virtual int OnFrame(int reserved, const CScreanshotFrame& frame, int flags) = 0;
    virtual int OnEnd() = 0;
};

// Whether this display can capture a single window (asked once per process).
bool IsWinrtScreanshotSupport();

// Captures one window and hands its frame to the callback before
// CaptureWindow returns. Opens its own X connection.
class CWindowShotCapture {
public:
    CWindowShotCapture();
    ~CWindowShotCapture();
    CWindowShotCapture(const CWindowShotCapture&) = delete;
    CWindowShotCapture& operator=(const CWindowShotCapture&) = delete;

    void SetCallback(IScreanshotCall* call) { m_call = call; }
    // 0 when a frame was delivered, -1 when the window gave none.
    int CaptureWindow(XWnd window, int, int);
    void Stop() { m_stopped = true; }

private:
    IScreanshotCall* m_call = nullptr;
    std::atomic<bool> m_stopped{false};
};

class CTaskSs : public ITask, public IScreanshotCall {
public:
    CTaskSs() = default;
    ~CTaskSs() override = default;

    // True; what came of it is in Saved().
    int Run() override;
    bool Stop() override;
    int OnFrame(int reserved, const CScreanshotFrame& frame, int flags) override;
    int OnEnd() override { return 0; }

    // Which capture runs: the window capture when set, else the screen grab.
    void SetCapture(std::unique_ptr<CWindowShotCapture> capture) { m_capture = std::move(capture); }
    // 1 saved, 0 nothing to save (no window or no frame), -1 the save failed.
    int Saved() const { return m_saved; }
    // The window that was captured (found again when the first was gone).
    XWnd GetWindow() const { return m_window; }

    XWnd m_window = 0;
    std::wstring m_exe;
    std::wstring m_className;
    std::wstring m_title;
    std::wstring m_path;

private:
    CGdiScreenGrab m_grab;
    std::unique_ptr<CWindowShotCapture> m_capture;
    QImage m_bitmap;
    std::atomic<bool> m_running{true};
    int m_saved = 0;
};
