#include "modes/ModeBuilderVarious.h"

#include <algorithm>

#include "engine/IRecSrcDevices.h"
#include "engine/IRecTask.h"
#include "modes/VideoCanvas.h"

namespace {
CModeBuilderVarious::SourceConfigurer& Configurer() {
    static CModeBuilderVarious::SourceConfigurer configure;
    return configure;
}
}  // namespace

void CModeBuilderVarious::SetSourceConfigurer(SourceConfigurer configure) { Configurer() = std::move(configure); }

CModeBuilderVarious::CModeBuilderVarious() { ComputeCanvas(); }

CRecRect CModeBuilderVarious::BoundingBox(const MonitorRectMap& monitors) {
    CRecRect u;
    for (const auto& [value, m] : monitors) {
        u.left = std::min(u.left, m.left);
        u.top = std::min(u.top, m.top);
        u.right = std::max(u.right, m.right);
        u.bottom = std::max(u.bottom, m.bottom);
    }
    return u;
}

void CModeBuilderVarious::ComputeCanvas() {
    MonitorRectMap monitors;
    GetMonitorRects(monitors);
    CRecRect u = BoundingBox(monitors);
    m_canvasWidth = u.Width();
    m_canvasHeight = u.Height();
    if (m_canvasWidth <= 0 || m_canvasHeight <= 0) m_canvasWidth = 1000, m_canvasHeight = 600;
}

int CModeBuilderVarious::ApplyMemo(IMemoRec* memo) {
    IRecTask* scene = EnsureScene();
    MonitorRectMap monitors;
    GetMonitorRects(monitors);
    CRecRect u = BoundingBox(monitors);
    if (memo) {
        IModeBuilderBase::ApplyMemo(memo);
    } else if (scene) {
        for (const auto& [value, rect] : monitors) {
            if (auto* mon = dynamic_cast<IRecSrcMonitor*>(scene->CreateSource(kRecSrcMonitor))) mon->SetMonitor(value);
        }
    }
    if (!scene) return 1;
    if (Configurer()) Configurer()(scene);
    for (IRecSrc* source : scene->ListOfType(kRecSrcMonitor)) {
        auto* mon = dynamic_cast<IRecSrcMonitor*>(source);
        if (!mon) continue;
        auto it = monitors.find(mon->GetMonitor());
        int x = 0, y = 0;
        if (it != monitors.end()) x = it->second.left - u.left, y = it->second.top - u.top;
        scene->SetPos(source->GetName(), x, y);
    }
    ResizeCanvas(0, 0);
    return 1;
}

int CModeBuilderVarious::ResizeCanvas(int width, int height) {
    if (width <= 0 || height <= 0) {
        if (m_canvasWidth <= 0 || m_canvasHeight <= 0) ComputeCanvas();
        width = m_canvasWidth;
        height = m_canvasHeight;
    }
    m_canvasWidth = width;
    m_canvasHeight = height;
    return CVideoCanvas::Instance()->ResizeCanvas(width, height);
}

CRecRect CModeBuilderVarious::GetCaptureRect(CRecRect& rect, const MonitorRectMap& monitors) {
    rect = BoundingBox(monitors);
    return rect;
}
