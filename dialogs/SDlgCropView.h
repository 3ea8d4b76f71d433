#pragma once
// The frame around the region that the "Custom" mode records. Dragging it
// moves the recorded region with it, live, and never off its monitor.
#include <map>

#include "engine/EngineTypes.h"
#include "uikit/SDlgBase.h"

class SDlgPaintTool;

class SDlgCropView : public SOUI::SDlgBase {
public:
    // The border around the region at 100 % (the frame's thickness).
    static constexpr int kBorder = 5;

    // paintTool: the paint toolbar, through which the paint overlay follows
    // the region; may be null.
    explicit SDlgCropView(SDlgPaintTool* paintTool = nullptr);

    // The pop-up window, initialised and top-most, not yet shown.
    SOUI::BOOL CreateFrame(SOUI::HWND owner);
    // Places the frame around what the crop leaves of the monitor.
    void PlaceOverRegion(int monitorIndex, int cropLeft, int cropTop, int cropRight, int cropBottom);
    int GetMonitorIndex() const { return m_monitorIndex; }

    // The drag rule: the proposed frame kept inside the monitor grown by the
    // border (the bounds themselves when it does not fit); the crop that the
    // result leaves of the monitor.
    static SOUI::CRect ClampToMonitor(const SOUI::CRect& proposed, const SOUI::CRect& monitor, int border,
                                      CRecRect& crop);

    SOUI::BOOL ProcessWindowMessage(SOUI::HWND hWnd, SOUI::UINT uMsg, SOUI::WPARAM wParam, SOUI::LPARAM lParam,
                                    SOUI::LRESULT& lResult, SOUI::DWORD msgMapID = 0) override;

private:
    void OnMoving(SOUI::RECT* proposed);
    void UpdateShape();

    SDlgPaintTool* m_paintTool = nullptr;
    std::map<int, CRecRect> m_monitors;
    int m_monitorIndex = 0;
    bool m_initialised = false;
};
