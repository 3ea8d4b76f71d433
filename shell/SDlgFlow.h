#pragma once
// The floating ball: a small bar that stays on top of the desktop while a
// recording runs, with the elapsed time and the recording's buttons. Dragged
// against the left or right edge of the desktop it tucks itself behind that
// edge, leaving a strip of 10 pixels, and slides out when the mouse comes
// over the strip. One window for the process.
#include "core/Singleton.h"
#include "uikit/SDlgBaseWnd.h"

#include <cstdint>

class CFileSetting;
class IModeBuilder;
namespace SOUI {
class STimerWnd;
}

namespace ombrilo::shell {

// One tick of the edge behaviour; the bar's new left edge.
struct FlowEdgeInput {
    int left = 0, top = 0, width = 0, height = 0;
    int desktopLeft = 0, desktopRight = 0;
    int cursorX = 0, cursorY = 0;
    bool leftButtonDown = false;
};
int FlowEdgeStep(const FlowEdgeInput& in);

}  // namespace ombrilo::shell

namespace SOUI {

class SDlgFlow : public SOUI::SDlgBaseWnd, public CSingleton<SDlgFlow> {
public:
    // Creates the window hidden and on top, with no owner.
    void CreateHidden();
    // Shows or hides the bar for the current mode (see the rule in the
    // source) and enables its screenshot and paint buttons for that mode.
    void UpdateVisible(bool show, bool force);
    void UpdateVisible(IModeBuilder* builder, CFileSetting* settings, bool show, bool force);
    // Start/stop buttons and their tips from the output's state; a null
    // builder leaves them as they are.
    void UpdateButtons(IModeBuilder* builder, CFileSetting* settings);
    void SetElapsedSeconds(int seconds);

    int GetDesktopLeft() const { return m_desktopLeft; }
    int GetDesktopRight() const { return m_desktopRight; }

    static constexpr uintptr_t kEdgeTimer = 3;
    static constexpr int kEdgeStep = 5;
    static constexpr int kStripWidth = 10;

protected:
    BOOL OnInitDialog(SOUI::HWND focus, SOUI::LPARAM lp);
    void OnTimer(uintptr_t id);
    SOUI::LRESULT OnLButtonDblClk(SOUI::UINT, SOUI::WPARAM, SOUI::LPARAM lp);
    void OnSysCommand(SOUI::UINT sc, SOUI::CPoint);
    void OnClose();
    SOUI::LRESULT OnShowWindow(SOUI::UINT, SOUI::WPARAM shown, SOUI::LPARAM);

    // The current mode builder is fetched fresh for every click.
    void OnStart();
    void OnEnd();
    void OnPaintTool();
    void OnScreenshot();

    EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"flow_start", OnStart)
    EVENT_NAME_COMMAND(L"flow_end", OnEnd)
    EVENT_NAME_COMMAND(L"flow_paint", OnPaintTool)
    EVENT_NAME_COMMAND(L"btn_screenshot", OnScreenshot)
    CHAIN_EVENT_MAP(SOUI::SDlgBaseWnd)
    EVENT_MAP_END()

    BEGIN_MSG_MAP_EX(SDlgFlow)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_TIMER(OnTimer)
    MESSAGE_HANDLER_EX(SOUI::WM_LBUTTONDBLCLK, OnLButtonDblClk)
    MESSAGE_HANDLER_EX(SOUI::WM_SHOWWINDOW, OnShowWindow)
    MSG_WM_SYSCOMMAND(OnSysCommand)
    MSG_WM_CLOSE(OnClose)
    CHAIN_MSG_MAP(SOUI::SDlgBaseWnd)
    END_MSG_MAP()

private:
    friend class CSingleton<SDlgFlow>;
    SDlgFlow();
    void Place();
    void FitToButtons();
    void EdgeTick();

    SOUI::STimerWnd* m_timeView = nullptr;
    SOUI::SWindow* m_startBtn = nullptr;
    SOUI::SWindow* m_stopBtn = nullptr;
    SOUI::SWindow* m_paintBtn = nullptr;
    SOUI::SWindow* m_screenshotBtn = nullptr;
    int m_desktopLeft = 0;
    int m_desktopRight = 0;
    int m_ticks = 0;
    SOUI::CRect m_placed;  // where Place put it last
};

}  // namespace SOUI
