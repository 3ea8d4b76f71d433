#include "shell/SDlgTipWindowChange.h"

#include "common/StrConv.h"
#include "common/TaskObserve.h"
#include "common/WindowHelpers.h"
#include "core/BllMain.h"
#include "engine/IRecSrcDevices.h"
#include "modes/DisplayEnum.h"
#include "platform/soui/SApp.h"
#include "platform/soui/STabCtrl.h"
#include "uikit/ModalWndStack.h"

#include <memory>

using namespace SOUI;

namespace {
std::wstring Wide(const std::string& utf8) {
    std::wstring out;
    Utf82Unicode(utf8, out);
    return out;
}
}  // namespace

SDlgTipWindowChange::SDlgTipWindowChange(bool modeless, CFileSetting* settings)
    : SDlgBase(L"LAYOUT:dlg_tip_window_change"),
      m_modeless(modeless),
      m_settings(settings ? settings : CBllMain::Instance()->GetSetting()) {}

SDlgTipWindowChange::~SDlgTipWindowChange() { StopWatch(); }

BOOL SDlgTipWindowChange::OnInitDialog(HWND, LPARAM) {
    m_tabMain = FindChildByName(L"tab_main");
    m_chkShow = FindChildByName(L"chk_show");
    auto* tab = dynamic_cast<STabCtrl*>(m_tabMain);
    if (m_modeless) {
        SetWindowLayer(kLayerPrompt);
        CModalWndStack::Instance()->AddTopWnd(m_hWnd);
        if (tab) tab->SetCurSel(1);
    } else {
        if (tab) tab->SetCurSel(0);
        int shown = m_settings->window_tip_size_change_time;
        m_settings->window_tip_size_change_time = shown - 1;
        if (m_chkShow) m_chkShow->SetVisible(shown < 1, TRUE);
    }
    SetMsgHandled(FALSE);
    return TRUE;
}

void SDlgTipWindowChange::OnDestroy() {
    if (m_modeless) CModalWndStack::Instance()->RemoveTopWnd(m_hWnd);
    StopWatch();
    SetMsgHandled(FALSE);
}

void SDlgTipWindowChange::OnBtnClose() {
    if (m_modeless)
        ShowWindow(SW_HIDE);
    else
        EndDialog(IDCLOSE);
}

void SDlgTipWindowChange::OnBtnStop() {
    // The recording it asks about ends: the prompt goes with it at once.
    if (m_modeless) ShowWindow(SW_HIDE);
    HWND main = SApplication::getSingleton().GetMainWnd();
    if (main) ::SOUI::PostMessage(main, WM_COMMAND, kCmdStopRecord, 0);
}

void SDlgTipWindowChange::OnChkShow() {
    if (m_chkShow) m_settings->window_tip_size_change_enable = m_chkShow->IsChecked() ? 0 : 1;
}

void SDlgTipWindowChange::SetWatchTimings(std::chrono::milliseconds firstWait, std::chrono::milliseconds period) {
    m_firstWait = firstWait;
    m_period = period;
}

void SDlgTipWindowChange::WatchWindow(bool start, IRecSrcWindow* source) {
    if (!start || !source) {
        StopWatch();
        return;
    }
    WatchXWindow(FindWindowOfSource(source), Wide(source->GetWindowClass()), Wide(source->GetWindowTitle()),
                 Wide(source->GetWindowExe()));
}

void SDlgTipWindowChange::WatchXWindow(XWnd watched, const std::wstring& className, const std::wstring& title,
                                       const std::wstring& programPath) {
    SysRect rc;
    if (watched) GetXWindowRect(watched, rc);
    auto task = std::make_shared<CTaskObserve>(WndHandle(m_hWnd), watched, rc, className, title, programPath);
    task->SetTimings(m_firstWait, m_period);
    m_tasks.StopAll(true);
    m_watching = true;
    m_tasks.AddTask(L"Detect", task);
}

void SDlgTipWindowChange::StopWatch() {
    m_watching = false;
    m_tasks.StopAll(true);
    // The prompt belongs to the recording being watched: it never outlives it.
    if (m_modeless && m_hWnd) ShowWindow(SW_HIDE);
}

LRESULT SDlgTipWindowChange::OnWindowChanged(UINT, WPARAM, LPARAM lp) {
    if (!m_watching) return 0;
    ShowWindow(SW_SHOW);
    SetForegroundWindow();
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOOWNERZORDER);
    SysRect over;
    CRect me = GetWindowRect();
    if (lp && GetXWindowRect(XWnd(lp), over)) {
        int x = over.left + (over.Width() - me.Width()) / 2;
        int y = over.top + (over.Height() - me.Height()) / 2;
        SetWindowPos(0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    } else {
        CenterWindow(0);  // the desktop
    }
    return 0;
}
