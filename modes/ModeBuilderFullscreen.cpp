#include "modes/ModeBuilderFullscreen.h"

#include "engine/IRecOutput.h"
#include "engine/IRecSrcDevices.h"
#include "engine/IRecTask.h"
#include "modes/DisplayEnum.h"
#include "modes/ModeRecordHost.h"
#include "modes/SceneLookup.h"
#include "modes/VideoCanvas.h"

int CModeBuilderFullscreen::ApplyMemo(IMemoRec* memo) {
    IRecTask* scene = EnsureScene();
    if (memo) return IModeBuilderBase::ApplyMemo(memo);
    if (scene) scene->CreateSource(kRecSrcMonitor);
    ResizeCanvas(0, 0);
    return 1;
}

int CModeBuilderFullscreen::ResizeCanvas(int width, int height) {
    IRecSrcMonitor* mon = FindSourceMonitor(m_scene, kRecSrcMonitor);
    if (!m_scene || !mon) return 0;
    if (width <= 0 || height <= 0) {
        CRecRect b = m_scene->GetBoundingRect(mon->GetName());
        width = std::abs(b.Width());
        height = std::abs(b.Height());
        if (width <= 0 || height <= 0) width = 1000, height = 600;
    }
    // A camera keeps its distance from the right and bottom edges.
    IRecSrcDShow* camera = FindSourceDShow(m_scene, kRecSrcDShow);
    int dx = 0, dy = 0;
    if (camera && m_canvasWidth != 0 && m_canvasHeight != 0) {
        CRecRect c = m_scene->GetBoundingRect(camera->GetName());
        dx = m_canvasWidth - std::max(c.left, c.right);
        dy = m_canvasHeight - std::max(c.top, c.bottom);
    }
    m_canvasWidth = width;
    m_canvasHeight = height;
    if (CVideoCanvas::Instance()->ResizeCanvas(width, height) == 0) return 0;
    if (camera) AnchorSourceBottomRight(m_scene, camera, dx, dy);
    return 1;
}

CRecRect CModeBuilderFullscreen::GetCaptureRect(CRecRect& rect, const MonitorRectMap& monitors) {
    rect = CRecRect();
    IRecSrcMonitor* mon = FindSourceMonitor(m_scene, kRecSrcMonitor);
    if (!mon) return rect;
    auto it = monitors.find(mon->GetMonitor());
    if (it == monitors.end()) return rect;
    CRecRect crop = m_scene->GetCrop(mon->GetName());
    rect.left = it->second.left + crop.left;
    rect.top = it->second.top + crop.top;
    rect.right = it->second.right - crop.right;
    rect.bottom = it->second.bottom - crop.bottom;
    return rect;
}

int CModeBuilderFullscreen::SwitchPaint() {
    IModeRecordHost* host = ombrilo::modes::ModeRecordHost();
    if (!host || !IsRecording()) return 0;
    MonitorRectMap monitors;
    GetMonitorRects(monitors);
    CRecRect area;
    GetCaptureRect(area, monitors);
    CRecRect monitor = area;
    if (IRecSrcMonitor* mon = FindSourceMonitor(m_scene, kRecSrcMonitor)) {
        auto it = monitors.find(mon->GetMonitor());
        if (it != monitors.end()) monitor = it->second;
    }
    return host->SwitchPaintTool(monitor, area);
}

void CModeBuilderFullscreen::Screenshot() {
    if (!IsRecording()) return;
    MonitorRectMap monitors;
    GetMonitorRects(monitors);
    CRecRect area;
    GetCaptureRect(area, monitors);
    if (area.Width() <= 0 || area.Height() <= 0) return;
    SaveScreenshot(&area);
}
