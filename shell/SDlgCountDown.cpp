#include "shell/SDlgCountDown.h"

#include "core/BllMain.h"
#include "modes/DisplayEnum.h"
#include "platform/soui/SHotKey.h"
#include "uikit/SAnimateImgWndEx.h"

using namespace SOUI;

SDlgCountDown::SDlgCountDown(CFileSetting* settings)
    : SDlgBase(L"LAYOUT:XML_TIMING_OVS"), m_settings(settings ? settings : CBllMain::Instance()->GetSetting()) {
    // A countdown over a dimmed owner would hide what is about to be recorded.
    m_useMask = false;
}

SDlgCountDown& SDlgCountDown::SetCenterMonitor(int monitorIndex) {
    m_centerOnMonitor = 1;
    m_monitorIndex = monitorIndex;
    return *this;
}

bool SDlgCountDown::Run(HWND owner, int monitorIndex, CFileSetting* settings) {
    SDlgCountDown dlg(settings);
    if (!owner) dlg.SetCenterMonitor(monitorIndex);
    return dlg.DoModal(owner) == kResultDone;
}

CPoint SDlgCountDown::CenteredOn(const CRect& monitor, int width, int height) {
    return CPoint(monitor.left + (monitor.Width() - width) / 2, monitor.top + (monitor.Height() - height) / 2);
}

BOOL SDlgCountDown::OnInitDialog(HWND, LPARAM) {
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER);
    m_animation = FindChildByName2<SAnimateImgWndEx>(L"animate_timing");
    // Views and the hot key each shows, in this order.
    static const struct {
        const wchar_t* view;
        int hotkey;
    } kRows[] = {{L"hk_start_ovs", 1}, {L"hk_pause_ovs", 2}, {L"hk_show_main_ovs", 7}, {L"hk_show_flow_ovs", 5}};
    for (const auto& row : kRows) {
        auto* view = FindChildByName2<SHotKeyCtrl>(row.view);
        CHotkeyInfo* hk = m_settings->GetHotkey(row.hotkey);
        if (view) view->SetHotKey(hk ? hk->vk : 0, hk ? hk->modifiers : 0);
    }
    UpdateLayout();
    if (m_centerOnMonitor) {
        PlaceOnMonitor();
        PostMessage(kMsgPlaceOnMonitor);
    }
    SetMsgHandled(FALSE);
    return TRUE;
}

void SDlgCountDown::PlaceOnMonitor() {
    MonitorRectMap monitors;
    GetMonitorRects(monitors);
    CRect rc;  // a monitor the list lacks: an empty rectangle at 0,0
    auto it = monitors.find(m_monitorIndex);
    if (it != monitors.end()) rc = CRect(it->second.left, it->second.top, it->second.right, it->second.bottom);
    CRect me = GetWindowRect();
    CPoint at = CenteredOn(rc, me.Width(), me.Height());
    SetWindowPos(0, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT SDlgCountDown::OnPlaceOnMonitor(UINT, WPARAM, LPARAM) {
    PlaceOnMonitor();
    return 0;
}

void SDlgCountDown::OnAnimationStop(EventArgs*) {
    // The animation also stops when a close takes its window down.
    if (!m_ended) EndDialog(kResultDone);
}

void SDlgCountDown::Close() {
    EndDialog(IDCLOSE);
    DestroyWindow();
}

int SDlgCountDown::CloseDialog() {
    Close();
    return 100;
}
