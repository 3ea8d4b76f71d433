#include "modes/ModeBuilderCrop.h"

#include <algorithm>

#include "engine/IRecSrcDevices.h"
#include "engine/IRecTask.h"
#include "modes/SceneLookup.h"

using ombrilo::modes::ModeRecordHost;
using ombrilo::modes::TrText;

CModeBuilderCrop::~CModeBuilderCrop() {
    if (m_frame)
        if (IModeRecordHost* host = ModeRecordHost()) host->ShowRegionFrame(false, 0, CRecRect());
    m_frame = 0;
}

bool CModeBuilderCrop::NormalizeRegion(CRegionChoice& c) {
    const int monW = c.monitorRect.Width(), monH = c.monitorRect.Height();
    CRecRect& r = c.onMonitor;
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    // A region dragged partly off its monitor keeps only what the monitor
    // shows; the crop insets can then never be negative.
    r.left = std::clamp(r.left, 0, std::max(monW, 0));
    r.right = std::clamp(r.right, 0, std::max(monW, 0));
    r.top = std::clamp(r.top, 0, std::max(monH, 0));
    r.bottom = std::clamp(r.bottom, 0, std::max(monH, 0));
    r.right = r.left + (r.Width() & ~1);
    r.bottom = r.top + (r.Height() & ~1);
    c.onScreen = CRecRect(c.monitorRect.left + r.left, c.monitorRect.left + r.right, c.monitorRect.top + r.top,
                          c.monitorRect.top + r.bottom);
    return r.Width() > 0 && r.Height() > 0;
}

int CModeBuilderCrop::ApplyRegion(CRegionChoice choice) {
    IRecSrcMonitor* mon = FindSourceMonitor(m_scene, kRecSrcMonitor);
    if (!mon) return kModeRefused;
    if (!NormalizeRegion(choice)) {
        if (IModeRecordHost* host = ModeRecordHost())
            host->ShowTip(TrText(L"提示"), TrText(L"录制区域无效，请重新选择"), TrText(L"确定"), L"");
        return kModeRefused;
    }
    if (mon->GetMonitor() != choice.monitor) mon->SetMonitor(choice.monitor);
    const CRecRect& r = choice.onMonitor;
    m_scene->SetCrop(mon->GetName(), r.left, r.top, choice.monitorRect.Width() - r.right,
                     choice.monitorRect.Height() - r.bottom);
    ResizeCanvas(choice.onScreen.Width(), choice.onScreen.Height());
    return kModeDone;
}

int CModeBuilderCrop::PrepareRecord(int flag) {
    IRecTask* scene = EnsureScene();
    if (!scene) return kModeNotDone;
    if (!FindSourceMonitor(scene, kRecSrcMonitor)) scene->CreateSource(kRecSrcMonitor);
    if (flag != 0) return kModeNotDone;
    IModeRecordHost* host = ModeRecordHost();
    if (!host) return kModeNotDone;
    host->ShowMainWindow(false);
    CRegionChoice choice;
    int result = host->RunRegionDialog(scene, choice);
    if (result == kModeDone) result = ApplyRegion(choice);
    host->ShowMainWindow(true);
    return result;
}

int CModeBuilderCrop::ShowModeWindow(int, bool show) {
    IModeRecordHost* host = ModeRecordHost();
    if (!host) return show;
    IRecSrcMonitor* mon = FindSourceMonitor(m_scene, kRecSrcMonitor);
    if (show) {
        CRecRect insets = mon ? m_scene->GetCrop(mon->GetName()) : CRecRect();
        m_frame = host->ShowRegionFrame(true, mon ? mon->GetMonitor() : 0, insets);
    } else {
        host->ShowRegionFrame(false, 0, CRecRect());
        m_frame = 0;
    }
    return show;
}
