#include "shell/SDlgMain.h"

#include "common/MgrMainThreadTask.h"
#include "common/StrConv.h"
#include "common/WindowHelpers.h"
#include "core/AdapterListFile.h"
#include "core/FileSetting.h"
#include "core/ModeList.h"
#include "engine/IRecOutput.h"
#include "modes/CameraDevMgr.h"
#include "modes/IModeBuilder.h"
#include "modes/ModeHooks.h"
#include "shell/SDlgFlow.h"
#include "shell/SDlgFlowDisplayer.h"
#include "shell/TrayMenu.h"
#include "shell/EventMute.h"
#include "shell/MessageHandlers.h"
#include "shell/SPartCaption.h"
#include "shell/ShellContext.h"
#include "uikit/ModalWndStack.h"
#include "uikit/SComboBoxEx.h"
#include "uikit/SCtrlSwitch.h"
#include "uikit/SMCListViewEx.h"
#include "uikit/SRealWndEx.h"
#include "uikit/SShellNotifyIcon.h"

namespace SOUI {

namespace {
SDlgMain*& TheMain() {
    static SDlgMain* main = nullptr;
    return main;
}
ombrilo::shell::ShellContext& Ctx() { return ombrilo::shell::Context(); }
}  // namespace

SDlgMain* SDlgMain::Instance() {
    if (!TheMain()) TheMain() = new SDlgMain();
    return TheMain();
}

void SDlgMain::DestroyInstance() {
    SDlgMain* main = TheMain();
    if (!main) return;
    if (main->m_hWnd) main->DestroyWindow();
    TheMain() = nullptr;
    delete main;
}

SDlgMain::SDlgMain() = default;
SDlgMain::~SDlgMain() = default;

BOOL SDlgMain::Create() {
    if (!SHostWnd::Create(0)) return FALSE;
    SendMessage(WM_INITDIALOG);
    CenterWindow(GetDesktopWindow());
    ApplyLayoutCorrections();
    return TRUE;
}

void SDlgMain::ApplyLayoutCorrections() {
    SWindow* wtmark = FindChildByName(L"slider_show_wtmark");
    SWindow* subsection = FindChildByName(L"slider_subsection");
    SWindow* operate = FindChildByName(L"slider_show_operate");
    SWindow* autoStop = FindChildByName(L"slider_auto_stop");
    if (wtmark && subsection && operate && autoStop) {
        auto place = [](SWindow* w, int x, int y) {
            w->SetAttribute(L"pos", SStringW(L"") + std::to_wstring(x) + L"," + std::to_wstring(y));
        };
        place(wtmark, 290, 360);
        place(subsection, 290, 408);
        place(operate, 475, 360);
        place(autoStop, 475, 408);
    }
    SWindow* customer = FindChildByName(L"btn_customer");
    SWindow* web = FindChildByName(L"btn_web");
    SWindow* more = FindChildByName(L"btn_moreSetting");
    if (customer && web && more) {
        customer->SetWindowText(L"Support");
        web->SetWindowText(L"Website");
        more->SetAttribute(L"text", L"Prefs");
        if (SWindow* fresh = FindChildByName(L"btn_fresh_windows")) fresh->SetVisible(FALSE);
    }
}

LRESULT SDlgMain::OnInitDialog() {
    // The hot keys, the modes' notices and the work handed to the main
    // thread (the output's events among it) go to this window.
    ombrilo::modes::SetMainWindow(m_hWnd);
    CMainThreadDispatcher::Instance().SetWindow(m_hWnd);
    CMainThreadDispatcher::Instance().FlushPending();
    InitView();
    if (auto* tray = dynamic_cast<SShellNotifyIcon*>(FindChildByID(110))) {
        // Built again on each right click, for the recording state of then.
        tray->SetMenuFiller([this](SMenu& menu) {
            const bool ball = m_hooks.isFlowVisible && m_hooks.isFlowVisible();
            ombrilo::shell::FillTrayMenu(menu, ombrilo::shell::TrayMenuStateOf(Ctx().GetCurBuilder(), ball));
        });
    }
    SelectPage(GetPage());
    if (Ctx().registerHotkeys) Ctx().registerHotkeys(true, 0);
    if (Ctx().fileList) {
        if (auto* lv = dynamic_cast<SMCListViewEx*>(m_lvFile)) lv->SetAdapter(Ctx().fileList);
        Ctx().fileList->SetViewWindow(m_lvFile);
        Ctx().fileList->Refresh();
    }
    m_initialised = true;
    return 0;
}

void SDlgMain::Refresh() { UpdateView(Ctx().modeList, Ctx().setting); }

void SDlgMain::CloseToExit() {
    CModalWndStack::Instance()->RemoveTopWnd(m_hWnd);
    ClearMsgListeners();
    if (Ctx().fileList) Ctx().fileList->SetViewWindow(nullptr);
    ShowWindow(SW_HIDE);
    if (Ctx().registerHotkeys) Ctx().registerHotkeys(false, 0);
    ombrilo::modes::SetMainWindow(0);
    if (Ctx().setting) Ctx().setting->Save();
    DestroyWindow();
}

void SDlgMain::HideToTray() {
    if (m_hooks.hasTray && m_hooks.hasTray())
        ShowWindow(SW_HIDE);
    else
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
}

void SDlgMain::OnCloseRequest() {
    auto exit = [] {
        if (Ctx().confirmClose) Ctx().confirmClose();
    };
    CFileSetting* setting = Ctx().setting;
    if (GetCaption() && GetCaption()->IsExiting()) {
        exit();
    } else if (setting && setting->window_close_tip) {
        const int answer = m_hooks.closePrompt ? m_hooks.closePrompt() : 1;
        if (answer == 1)
            exit();
        else if (answer == 2)
            HideToTray();
    } else if (setting && setting->window_close_type) {
        exit();
    } else {
        HideToTray();
    }
}

void SDlgMain::OnHotkey(int id) {
    if (id != 1 && id != 2 && !CModalWndStack::Instance()->IsEmpty()) return;
    IRecOutput* out = Ctx().GetCurOutput();
    const uint32_t state = ombrilo::shell::RecStateOf(out);
    IModeBuilder* builder = Ctx().GetCurBuilder();
    switch (id) {
        case 1:
            if (state & kRecStarting) break;
            if (state & kRecActive) {
                if (Ctx().stopRecord) Ctx().stopRecord();
            } else {
                CModalWndStack::Instance()->CloseAll();
                if (Ctx().toggleRecord) Ctx().toggleRecord();
            }
            break;
        case 2:
            if (!Ctx().setPause) break;
            if (state & kRecPaused)
                Ctx().setPause(false);
            else if (state & kRecActive)
                Ctx().setPause(true);
            break;
        case 4:
            if (builder) builder->SwitchPaint();
            break;
        case 5:
            if (m_hooks.showFlow) m_hooks.showFlow(!(m_hooks.isFlowVisible && m_hooks.isFlowVisible()));
            break;
        case 6: OnCameraHotkey(builder); break;
        case 7:
            // A minimised window (a recording minimises it) is not on the
            // screen either: the key brings it back rather than hiding it.
            if (IsWindowVisible() && !IsIconic()) {
                ShowWindow(SW_HIDE);
            } else {
                // Shown through the kit first: mapped behind its back the
                // window would stay unpainted.
                ShowWindow(SW_SHOWNORMAL);
                ActivateExistingWindow(XWnd(GetNativeWindowId()));
            }
            break;
        case 8:
            if (builder) builder->Screenshot();
            break;
        case 9:
            if (Ctx().setKeyboardOverlay && Ctx().isKeyboardOverlayOn) {
                Ctx().setKeyboardOverlay(!Ctx().isKeyboardOverlayOn());
                Refresh();
            }
            break;
        default: break;
    }
}

void SDlgMain::OnCameraHotkey(IModeBuilder* builder) {
    // The camera mode shows its camera in the preview, not in the window.
    if (!builder || builder->GetModeType() == kModeDshow || !Ctx().setCameraDevice) return;
    CCameraDevMgr::DeviceMap devices;
    const int listed = CCameraDevMgr::Instance()->GetDeviceList(devices);
    if (listed != 0 || devices.empty()) {
        // As the Webcam mode answers a missing camera.
        ombrilo::shell::ShowFailureTip(L"提示",
                                       {listed == 1 ? L"正在加载设备信息中，请稍后操作!" : L"未检测到视频设备!"});
        return;
    }
    std::wstring name = Ctx().setting ? Ctx().setting->window_camera_sel_last : std::wstring();
    if (name.empty()) name = Utf82W(devices.begin()->first).c_str();
    // No device closes the window.
    if (Ctx().isCameraWindowVisible && Ctx().isCameraWindowVisible()) name.clear();
    Ctx().setCameraDevice(name);
    Refresh();
}

void SDlgMain::OnCommandId(int id) {
    switch (id) {
        case kCmdOptions:
            if (Ctx().showOptions) Ctx().showOptions();
            break;
        case kCmdToggleRecord:
            if (Ctx().toggleRecord) Ctx().toggleRecord();
            break;
        case kCmdStopRecord:
            if (Ctx().stopRecord) Ctx().stopRecord();
            break;
        case kCmdToggleFlow:
            if (m_hooks.showFlow) m_hooks.showFlow(!(m_hooks.isFlowVisible && m_hooks.isFlowVisible()));
            break;
        case kCmdShowMain:
            ShowWindow(SW_SHOWNORMAL);
            ActivateExistingWindow(XWnd(GetNativeWindowId()));
            break;
        case kCmdExit:
            if (Ctx().confirmClose) Ctx().confirmClose();
            break;
        default: SetMsgHandled(FALSE); break;
    }
}

void SDlgMain::OnSize(WPARAM kind) {
    SetMsgHandled(FALSE);
    if (!m_initialised) return;
    SWindow* max = FindChildByName(L"btn_max");
    SWindow* restore = FindChildByName(L"btn_restore");
    if (!max || !restore) return;
    if (kind == SIZE_MAXIMIZED) {
        restore->SetVisible(TRUE);
        max->SetVisible(FALSE);
    } else if (kind == SIZE_RESTORED) {
        max->SetVisible(TRUE);
        restore->SetVisible(FALSE);
    }
}

BOOL SDlgMain::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                    DWORD msgMapID) {
    switch (uMsg) {
        case WM_INITDIALOG:
            // The base still sees it (listeners, theme).
            OnInitDialog();
            break;
        case WM_CLOSE:
            OnCloseRequest();
            lResult = 0;
            return TRUE;
        case WM_COMMAND:
            if (HIWORD(wParam) == 0) {
                SetMsgHandled(TRUE);
                OnCommandId(LOWORD(wParam));
                if (IsMsgHandled()) {
                    lResult = 0;
                    return TRUE;
                }
            }
            break;
        case WM_SIZE: OnSize(wParam); break;
        case WM_TIMER:
            if (wParam == 33) UpdateWindowModeState(Ctx().modeList);
            break;
        case WM_MOVE:
            if (m_mainOp) m_mainOp->UpdateOverlayPos();
            break;
        case WM_SHOWWINDOW:
            if (m_initialised) UpdateDisplayerShown(wParam != 0);
            break;
        case WM_DESTROY:
            // The dispatcher keeps the dead handle: what workers still hand
            // over is then dropped at once instead of waiting for a window.
            ClearMsgListeners();
            ReleaseParts();
            break;
        case WM_HOTKEY:
            OnHotkey(int(wParam));
            lResult = 0;
            return TRUE;
        case kMsgExitRequest:
            if (Ctx().confirmClose) Ctx().confirmClose();
            lResult = 0;
            return TRUE;
        case kMsgRefreshView:
            Refresh();
            lResult = 0;
            return TRUE;
        default: break;
    }
    return SViewMain::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID);
}

BOOL SDlgMain::OnEvent(EventArgs* e) {
    const SStringW& name = e->nameFrom;
    const int id = e->GetID();
    auto* setting = Ctx().setting;
    if (id == EVT_CMD) {
        if (name == L"btn_close") {
            OnCloseRequest();
            return TRUE;
        }
        if (name == L"btn_min" || name == L"btn_max" || name == L"btn_restore") {
            const UINT sc = name == L"btn_min" ? SC_MINIMIZE : name == L"btn_max" ? SC_MAXIMIZE : SC_RESTORE;
            SendMessage(WM_SYSCOMMAND, sc);
            return TRUE;
        }
        if (name == L"btn_page_normal" || name == L"btn_page_filelist") {
            SelectPage(name == L"btn_page_normal" ? 0 : 1);
            return TRUE;
        }
        if (name == L"btn_fresh_windows_ovs") {
            if (Ctx().prepareCurrentMode) Ctx().prepareCurrentMode();
            return TRUE;
        }
        if (name == L"btn_camera_configure") {
            if (Ctx().configureCamera) Ctx().configureCamera();
            return TRUE;
        }
        if (name == L"btn_moreSetting") {
            if (Ctx().showOptions) Ctx().showOptions();
            return TRUE;
        }
        if (name == L"btn_subsection" || name == L"btn_auto_stop" || name == L"btn_createTask") {
            if (Ctx().showTaskOptions)
                Ctx().showTaskOptions(name == L"btn_subsection" ? 0 : name == L"btn_auto_stop" ? 1 : 2);
            Refresh();
            return TRUE;
        }
        if (name == L"btn_show_operate") {
            if (Ctx().showKeyboardOptions) Ctx().showKeyboardOptions();
            Refresh();
            return TRUE;
        }
        if (name == L"btn_show_wtmark") {
            if (Ctx().editWatermarks) Ctx().editWatermarks();
            Refresh();
            return TRUE;
        }
    } else if (id == EVT_CB_SELCHANGING && name == L"cbb_mode") {
        auto* ev = static_cast<EventCBSelChanging*>(e);
        auto* combo = static_cast<SComboBoxEx*>(e->sender);
        const int next = int(combo->GetItemData(ev->nNewSel)), prev = int(combo->GetItemData(ev->nOldSel));
        if (Ctx().switchMode && Ctx().switchMode(next, prev) == 102) {
            ombrilo::shell::EventMute mute(combo);
            combo->SetCurSel(ev->nOldSel);
        }
        return TRUE;
    } else if (id == EVT_CB_SELCHANGE && name == L"cbb_audioIn") {
        auto* combo = static_cast<SComboBoxEx*>(e->sender);
        const int sel = combo->GetCurSel();
        if (sel >= 0 && Ctx().setAudioSwitches) {
            const int data = int(combo->GetItemData(sel));
            Ctx().setAudioSwitches((data >> 1) & 1, data & 1);
        }
        Refresh();
        return TRUE;
    } else if (id == EVT_CB_SELCHANGING && (name == L"cbb_dshow_normal" || name == L"cbb_dshow_mode")) {
        auto* ev = static_cast<EventCBSelChanging*>(e);
        auto* combo = static_cast<SComboBoxEx*>(e->sender);
        SStringW device = combo->GetLBText(ev->nNewSel);
        if (combo->GetItemData(ev->nNewSel) < 0) device.clear();
        if (Ctx().setCameraDevice) Ctx().setCameraDevice(device);
        Refresh();
        return TRUE;
    } else if (id == EVT_CB_SELCHANGING && name == L"cbb_dshow_resolution") {
        auto* ev = static_cast<EventCBSelChanging*>(e);
        auto* combo = static_cast<SComboBoxEx*>(e->sender);
        if (Ctx().setCameraResolution) Ctx().setCameraResolution(combo->GetLBText(ev->nNewSel));
        Refresh();
        return TRUE;
    } else if (id == EVT_CB_SELCHANGE && name == L"cbb_monitor") {
        auto* combo = static_cast<SComboBoxEx*>(e->sender);
        const int sel = combo->GetCurSel();
        if (sel >= 0 && Ctx().selectMonitor) Ctx().selectMonitor(int(combo->GetItemData(sel)));
        return TRUE;
    } else if (id == EVT_SLIDER_POS && setting) {
        auto* sw = dynamic_cast<SCtrlSwitch*>(e->sender);
        if (!sw || m_muteSwitches) return FALSE;
        const int on = sw->IsChecked() ? 1 : 0;
        if (name == L"slider_auto_stop") {
            setting->auto_stop_enable = on;
            if (Ctx().checkSplitAndStop) Ctx().checkSplitAndStop(setting->auto_stop_enable);
        } else if (name == L"slider_subsection") {
            setting->subsection_open = on;
            if (Ctx().checkSplitAndStop) Ctx().checkSplitAndStop(setting->subsection_open);
        } else if (name == L"slider_show_wtmark") {
            setting->wtmark_enable = on;
            if (on && Ctx().editWatermarks && !(Ctx().hasWatermarks && Ctx().hasWatermarks())) Ctx().editWatermarks();
        } else if (name == L"slider_show_operate") {
            if (Ctx().setKeyboardOverlay) Ctx().setKeyboardOverlay(on != 0);
        } else {
            return FALSE;
        }
        Refresh();
        return TRUE;
    }
    return SViewMain::OnEvent(e);
}

}  // namespace SOUI
