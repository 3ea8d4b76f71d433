#pragma once
// The magnifier control: the screen around the pointer, enlarged, with a
// cross-hair. Every capture request grabs once on the control's own worker
// and posts 2025 to the host window when the picture is in.
#include "common/MgrThreadTask.h"
#include "platform/soui/SWindow.h"

#include <QImage>

#include <atomic>
#include <mutex>

class QPainter;

namespace SOUI {

class SCtrlMagnifier;

enum : UINT { UM_MAGNIFIER_CAPTURED = 2025 };

// The last grabbed picture and where in the control it is drawn; written by
// the capture task, painted on the user-interface thread.
class CMagnifierFrame {
public:
    // A null picture changes nothing.
    void Update(const QImage& picture, const CRect& dest);
    void Draw(QPainter& p);
    bool HasPicture();
    CRect GetDestRect();
    QImage GetPicture();

private:
    std::mutex m_lock;
    CRect m_dest;
    QImage m_picture;
};

class CTaskScreanshot : public ITask {
public:
    CMagnifierFrame* m_frame = nullptr;
    SCtrlMagnifier* m_control = nullptr;  // only sent back with the message
    HWND m_host = 0;
    CRect m_controlRect;
    CRect m_screenRect;
    int m_zoom = 2;
    std::atomic<bool> m_running{true};

    int Run() override;
    bool Stop() override;
    // The screen area around point p that fills the control at the zoom, and
    // the part of the control it fills (less near a screen edge).
    static void CalcAreas(const CPoint& p, const CRect& controlRect, const CRect& screenRect, int zoom, CRect& grab,
                          CRect& dest);
};

class SCtrlMagnifier : public SWindow {
    SOUI_CLASS_NAME(SCtrlMagnifier, SWindow, L"magnfier")
public:
    SCtrlMagnifier();
    ~SCtrlMagnifier() override;
    int GetZoom() const;
    // Queues one capture; always 0.
    int StartCapture();
    void OnDestroy() override {}
    CMagnifierFrame& GetFrame() { return m_frame; }
    CRect GetScreenBounds() const { return m_screenRect; }
    // The name the next capture task of the process gets.
    static int PeekCaptureCounter();
    // zoom x scale / 100, rounded half up in single precision.
    static int ZoomAtScale(int zoom, int scale);

protected:
    void OnPaint(QPainter& p) override;

    int m_zoom = 2;
    CRect m_screenRect;
    CMgrThreadTask m_tasks;
    CMagnifierFrame m_frame;
};

}  // namespace SOUI
