#pragma once
// The window recording's two prompts. Modal: the notice not to resize the
// recorded window (1 OK, 8 closed, 100 closed by the stack). Modeless: a
// hidden watcher of the recorded window that pops up, on top of it, when
// the window is resized, minimised, hidden or closed.
#include "common/DesktopTypes.h"
#include "common/MgrThreadTask.h"
#include "uikit/SDlgBase.h"

#include <chrono>
#include <string>

class CFileSetting;
class IRecSrcWindow;

namespace SOUI {

class SDlgTipWindowChange : public SOUI::SDlgBase {
public:
    // settings null: the business object's settings.
    explicit SDlgTipWindowChange(bool modeless, CFileSetting* settings = nullptr);
    ~SDlgTipWindowChange() override;

    // Starts (for the source's window) or stops the watch.
    void WatchWindow(bool start, IRecSrcWindow* source);
    // The same for a window known by its handle and names.
    void WatchXWindow(XWnd watched, const std::wstring& className, const std::wstring& title,
                      const std::wstring& programPath);
    // The watch's first wait and period (tests shorten them).
    void SetWatchTimings(std::chrono::milliseconds firstWait, std::chrono::milliseconds period);

    bool IsModeless() const { return m_modeless; }

    static constexpr SOUI::UINT kMsgWindowChanged = 0x464;
    // The main window's command that stops the recording.
    static constexpr int kCmdStopRecord = 103;

protected:
    BOOL OnInitDialog(SOUI::HWND focus, SOUI::LPARAM lp);
    void OnDestroy();
    SOUI::LRESULT OnWindowChanged(SOUI::UINT, SOUI::WPARAM, SOUI::LPARAM lp);
    void OnBtnClose();
    void OnBtnOk() { EndDialog(SOUI::IDOK); }
    void OnBtnStop();
    void OnBtnContinue() { ShowWindow(SOUI::SW_HIDE); }
    void OnChkShow();

    EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"btn_close", OnBtnClose)
    EVENT_NAME_COMMAND(L"btn_ok", OnBtnOk)
    EVENT_NAME_COMMAND(L"btn_stop", OnBtnStop)
    EVENT_NAME_COMMAND(L"btn_continue", OnBtnContinue)
    EVENT_NAME_COMMAND(L"chk_show", OnChkShow)
    CHAIN_EVENT_MAP(SOUI::SDlgBase)
    EVENT_MAP_END()

    BEGIN_MSG_MAP_EX(SDlgTipWindowChange)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_DESTROY(OnDestroy)
    MESSAGE_HANDLER_EX(kMsgWindowChanged, OnWindowChanged)
    CHAIN_MSG_MAP(SOUI::SDlgBase)
    END_MSG_MAP()

private:
    void StopWatch();

    bool m_modeless;
    CFileSetting* m_settings;
    CMgrThreadTask m_tasks;
    // A report the watch posted just before it was stopped is stale.
    bool m_watching = false;
    SOUI::SWindow* m_tabMain = nullptr;
    SOUI::SWindow* m_chkShow = nullptr;
    std::chrono::milliseconds m_firstWait{4000}, m_period{200};
};

}  // namespace SOUI
