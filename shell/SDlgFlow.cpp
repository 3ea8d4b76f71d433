#include "shell/SDlgFlow.h"

#include "common/MonitorInfo.h"
#include "common/WindowHelpers.h"
#include "core/BllMain.h"
#include "core/FileSetting.h"
#include "core/ModeList.h"
#include "engine/IRecOutput.h"
#include "modes/IModeBuilder.h"
#include "platform/soui/SApp.h"
#include "uikit/ModalWndStack.h"
#include "uikit/STimerWnd.h"

#include <QWidget>

#include <algorithm>

using namespace SOUI;

namespace ombrilo::shell {

int FlowEdgeStep(const FlowEdgeInput& in) {
    if (in.leftButtonDown) return in.left;  // never disturb a drag
    bool over = in.cursorX >= in.left && in.cursorX < in.left + in.width && in.cursorY >= in.top &&
                in.cursorY < in.top + in.height;
    const int step = SOUI::SDlgFlow::kEdgeStep, strip = SOUI::SDlgFlow::kStripWidth;
    int left = in.left;
    if (left < in.desktopLeft + 20) {
        if (over) {
            if (left >= in.desktopLeft) return in.desktopLeft;
            return std::min(left + step, in.desktopLeft);
        }
        int target = in.desktopLeft + strip - in.width;
        return left <= target ? target : left - step;
    }
    if (in.desktopRight - in.width - left < strip) {
        int rest = in.desktopRight - in.width;
        if (over) {
            if (left <= rest) return rest;
            return std::max(left - step, rest);
        }
        int target = in.desktopRight - strip;
        return left >= target ? target : left + step;
    }
    return left;
}

}  // namespace ombrilo::shell

SDlgFlow::SDlgFlow() : SDlgBaseWnd(L"LAYOUT:XML_FLOW") {}

void SDlgFlow::CreateHidden() {
    if (m_hWnd) return;
    SetWindowLayer(kLayerBall);
    if (!Create(0, WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST)) return;
    // Window managers keep managed windows on screen; the tucked bar lies
    // mostly beyond the edge, so it is left unmanaged and raised by us.
    if (QWidget* w = GetHostWidget()) w->setWindowFlag(Qt::X11BypassWindowManagerHint, true);
    SendMessage(WM_INITDIALOG);
    ShowWindow(SW_HIDE);
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER);
}

BOOL SDlgFlow::OnInitDialog(HWND, LPARAM) {
    m_stopBtn = FindChildByName(L"flow_end");
    m_startBtn = FindChildByName(L"flow_start");
    m_paintBtn = FindChildByName(L"flow_paint");
    m_timeView = FindChildByName2<STimerWnd>(L"flow_time");
    m_screenshotBtn = FindChildByName(L"btn_screenshot");
    FitToButtons();
    SetTimer(kEdgeTimer, 10);
    Place();
    SetMsgHandled(FALSE);
    return TRUE;
}

void SDlgFlow::FitToButtons() {
    // The time in the face at hand may be wider than the layout allows for:
    // the bar grows rather than cut its last button off.
    SWindow* row = FindChildByName(L"wnd_root");
    if (!row) return;
    CRect me = GetWindowRect();
    CSize want = row->GetDesiredSize(-1, me.Height());
    if (want.cx > me.Width()) SetWindowPos(0, 0, 0, want.cx, me.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SDlgFlow::Place() {
    m_desktopLeft = 0;
    m_desktopRight = 0;
    auto monitors = EnumMonitorInfo();
    for (const auto& m : monitors) {
        m_desktopLeft = std::min(m_desktopLeft, int(m.rcWork.left));
        m_desktopRight = std::max(m_desktopRight, int(m.rcWork.right));
    }
    // The monitor nearest to the window: the one holding its centre, else
    // the primary one.
    CRect me = GetWindowRect();
    CPoint c = me.CenterPoint();
    const MonitorInfoRec* near = nullptr;
    for (const auto& m : monitors) {
        if (c.x >= m.rcMonitor.left && c.x < m.rcMonitor.right && c.y >= m.rcMonitor.top && c.y < m.rcMonitor.bottom)
            near = &m;
        if (!near && (m.dwFlags & MONITORINFOF_PRIMARY)) near = &m;
    }
    if (!near) return;
    int margin = ScalePercent(10, GetScale());
    int x = near->rcWork.right - margin - me.Width();
    int y = near->rcWork.bottom - margin - me.Height();
    SetWindowPos(HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    m_placed = GetWindowRect();
}

void SDlgFlow::OnTimer(uintptr_t id) {
    SetMsgHandled(FALSE);
    if (id == kEdgeTimer) EdgeTick();
}

void SDlgFlow::EdgeTick() {
    // Hidden, the bar has no edge to keep: the tick (two X round trips a
    // hundred times a second) waits for the next show.
    if (!IsWindowVisible()) {
        KillTimer(kEdgeTimer);
        return;
    }
    if (GetKeyState(VK_LBUTTON) < 0) return;
    CRect me = GetWindowRect();
    POINT cursor{};
    GetCursorPos(&cursor);
    ombrilo::shell::FlowEdgeInput in;
    in.left = me.left;
    in.top = me.top;
    in.width = me.Width();
    in.height = me.Height();
    in.desktopLeft = m_desktopLeft;
    in.desktopRight = m_desktopRight;
    in.cursorX = cursor.x;
    in.cursorY = cursor.y;
    int left = ombrilo::shell::FlowEdgeStep(in);
    if (left != me.left) MoveWindow(left, me.top, me.Width(), me.Height(), TRUE);
    // Unmanaged windows have no "above" state: keep it up by raising it now
    // and then while it shows.
    if (++m_ticks % 100 == 0 && IsWindowVisible())
        SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

LRESULT SDlgFlow::OnShowWindow(UINT, WPARAM shown, LPARAM) {
    // Not moved since it was placed: placed again, as panels may have come
    // (or gone) since and the bar belongs inside the work area.
    if (shown && GetWindowRect() == m_placed) Place();
    if (shown) SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (shown) SetTimer(kEdgeTimer, 10);
    SetMsgHandled(FALSE);
    return 0;
}

LRESULT SDlgFlow::OnLButtonDblClk(UINT, WPARAM, LPARAM lp) {
    SetMsgHandled(FALSE);
    QWidget* host = GetHostWidget();
    if (!host) return 0;
    auto* under = dynamic_cast<SWindow*>(host->childAt(QPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp))));
    if (!under || under->GetName() != L"wnd_root") return 0;
    HWND main = SApplication::getSingleton().GetMainWnd();
    if (SHostWnd* mainHost = HostFromHandle(main)) ActivateExistingWindow(XWnd(mainHost->GetNativeWindowId()));
    return 0;
}

void SDlgFlow::OnSysCommand(UINT sc, CPoint) {
    if (sc == SC_CLOSE)
        ShowWindow(SW_HIDE);
    else
        SetMsgHandled(FALSE);
}

void SDlgFlow::OnClose() {
    CModalWndStack::Instance()->RemoveTopWnd(m_hWnd);
    DestroyWindow();
}

void SDlgFlow::SetElapsedSeconds(int seconds) {
    if (m_timeView) m_timeView->SetSeconds(seconds);
}

namespace {
IModeBuilder* CurrentBuilder() { return CBllMain::Instance()->GetModeList()->GetCurBuilder(); }
}  // namespace

void SDlgFlow::UpdateVisible(bool show, bool force) {
    UpdateVisible(CurrentBuilder(), CBllMain::Instance()->GetSetting(), show, force);
}

void SDlgFlow::OnStart() { CBllMain::Instance()->ToggleRecord(); }

void SDlgFlow::OnEnd() { CBllMain::Instance()->GetRecordCtrl()->SetRecord(0, 0); }

void SDlgFlow::OnPaintTool() {
    if (IModeBuilder* builder = CurrentBuilder()) builder->SwitchPaint();
}

void SDlgFlow::OnScreenshot() {
    if (IModeBuilder* builder = CurrentBuilder()) builder->Screenshot();
}

void SDlgFlow::UpdateVisible(IModeBuilder* builder, CFileSetting* settings, bool show, bool force) {
    if (!builder) {
        ShowWindow(SW_HIDE);
        return;
    }
    bool visible;
    if (force) {
        visible = settings && settings->window_showFlow && builder->CanShowFlow();
    } else {
        IRecOutput* out = builder->GetOutput();
        visible = out && out->Has(kRecActive) && show && builder->CanShowFlow();
    }
    ShowWindow(visible ? SW_SHOW : SW_HIDE);
    if (m_screenshotBtn) m_screenshotBtn->EnableWindow(builder->CanScreenshot(), TRUE);
    if (m_paintBtn) m_paintBtn->EnableWindow(builder->CanPaint(), TRUE);
}

void SDlgFlow::UpdateButtons(IModeBuilder* builder, CFileSetting* settings) {
    if (!builder || !settings) return;
    auto describe = [&](int id) {
        CHotkeyInfo* hk = settings->GetHotkey(id);
        return hk ? hk->describe : SStringW();
    };
    IRecOutput* out = builder->GetOutput();
    SStringW startTip;
    bool stopEnabled = true;
    if (out && out->Has(kRecPaused)) {
        if (m_startBtn) m_startBtn->SetAttribute(L"class", L"fdcls_btn_start");
        startTip.Format(L"Continue Recording (%ls)", describe(2).c_str());
    } else if (out && out->Has(kRecActive)) {
        if (m_startBtn) m_startBtn->SetAttribute(L"class", L"fdcls_btn_pause");
        startTip.Format(L"Pause Recording (%ls)", describe(2).c_str());
    } else {
        stopEnabled = false;
        if (m_startBtn) m_startBtn->SetAttribute(L"class", L"fdcls_btn_start");
        startTip.Format(L"Start Recording (%ls)", describe(1).c_str());
    }
    if (m_stopBtn) m_stopBtn->EnableWindow(stopEnabled, TRUE);
    if (m_startBtn) m_startBtn->SetAttribute(SStringW(L"tip"), startTip);
    SStringW stopTip;
    stopTip.Format(L"Stop Recording(%ls)", describe(1).c_str());
    if (m_stopBtn) m_stopBtn->SetAttribute(SStringW(L"tip"), stopTip);
}
