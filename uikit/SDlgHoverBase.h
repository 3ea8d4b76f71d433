#pragma once
// A modal pop-up that closes as soon as a mouse button is released anywhere
// outside it, even over another program's window. The clicks are observed,
// never taken: the other window still gets them.
#include "uikit/SDlgBase.h"

class SDlgHoverBase : public SOUI::SDlgBase {
public:
    explicit SDlgHoverBase(const SOUI::SStringW& layout);
    ~SDlgHoverBase() override;

    // One mouse event seen anywhere (a WM_ button message, screen point).
    virtual bool OnHookMouse(int mouseMsg, const SOUI::POINT* pt);
    // Ends the pop-up with 1.
    virtual bool CloseHover();

    // Hands one observed event to every live pop-up (main thread).
    static void MouseHookProc(int mouseMsg, SOUI::POINT pt);
    // Whether the process-wide observer runs (it does while any pop-up exists).
    static bool IsHookInstalled();
    static size_t LiveCount();
};
