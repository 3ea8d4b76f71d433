#pragma once
// The magnifier window: a borderless topmost square beside the pointer that
// holds the magnifier control. Each follow request moves it and asks the
// control for one grab.
#include "uikit/SDlgBaseWnd.h"

namespace SOUI {
class SCtrlMagnifier;
}

class SDlgMagnifier : public SOUI::SDlgBaseWnd {
public:
    enum : SOUI::UINT { UM_FOLLOW_CURSOR = 2024, UM_CAPTURED = 2025 };

    SDlgMagnifier();
    ~SDlgMagnifier() override;

    // The window (owned by parent), shown at size 0 with the control inside.
    SOUI::BOOL Create(SOUI::HWND parent);
    // deferred: posts the request to the window; else moves beside the
    // pointer now and starts a grab.
    void FollowCursor(bool deferred);
    void Close();
    SOUI::SCtrlMagnifier* GetControl() const { return m_control; }

    // Where a window of that size goes for pointer p: gap right of and below
    // it, flipped to the left or above where it would leave the bounds.
    static SOUI::CRect PlaceBeside(const SOUI::CPoint& p, int size, int gap, const SOUI::CRect& bounds);

    SOUI::BOOL ProcessWindowMessage(SOUI::HWND hWnd, SOUI::UINT uMsg, SOUI::WPARAM wParam, SOUI::LPARAM lParam,
                                    SOUI::LRESULT& lResult, SOUI::DWORD msgMapID = 0) override;

private:
    SOUI::SCtrlMagnifier* m_control = nullptr;
};
