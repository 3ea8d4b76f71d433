#pragma once
// What the modal-window stack keeps of an open dialog.
#include "platform/soui/SouiTypes.h"

class IDlgRecall {
public:
    virtual ~IDlgRecall() = default;
    // Ends the dialog from outside; the result it ended with.
    virtual int CloseDialog() = 0;
    // Its window handle, 0 when it shows none of its own.
    virtual SOUI::HWND GetHwnd() = 0;
};
