#pragma once
// One window's thumbnail, taken on a worker thread: the window's own pixels
// (through XComposite where the server has it, else its area grabbed from the
// screen) into its shared picture, then the picker told by a posted message.
// Stopping cuts the wait short and keeps the message from being posted.
#include <atomic>
#include <memory>

#include "common/DesktopTypes.h"
#include "common/MgrThreadTask.h"
#include "platform/soui/SouiTypes.h"

namespace SOUI {
class CWindowBitmap;
}

class CTaskLoadingThumbnail : public ITask {
public:
    // The picker's "thumbnail ready" message.
    static constexpr SOUI::UINT kMsgThumbnailReady = 0x5301;

    CTaskLoadingThumbnail(std::shared_ptr<SOUI::CWindowBitmap> picture, SOUI::HWND notify, XWnd source);

    int Run() override;
    bool Stop() override;

private:
    std::shared_ptr<SOUI::CWindowBitmap> m_picture;
    int m_param = 0;  // handed back as the message's lParam
    SOUI::HWND m_notify = 0;
    XWnd m_source = 0;
    SOUI::CRect m_area;  // empty: the whole window
    std::atomic<bool> m_running{true};
};
