#include "shell/ShellMainUI.h"

#include "common/WindowHelpers.h"
#include "core/AdapterListFile.h"
#include "core/BllMain.h"
#include "core/FileSetting.h"
#include "core/ModeList.h"
#include "dialogs/SDlgCamera.h"
#include "dialogs/SDlgCropView.h"
#include "dialogs/SDlgDShow.h"
#include "dialogs/SDlgOptionApp.h"
#include "dialogs/SDlgOptionCrop.h"
#include "dialogs/SDlgOptionRectask.h"
#include "dialogs/SDlgOptionSelWindow.h"
#include "dialogs/SDlgPaintTool.h"
#include "dialogs/SDlgTipKeyboardMouse.h"
#include "dialogs/ToolControls.h"
#include "engine/IRecOutput.h"
#include "modes/IModeBuilder.h"
#include "modes/IWtmrkList.h"
#include "modes/ModeHooks.h"
#include "modes/SceneLookup.h"
#include "core/RecordCtrl.h"
#include "engine/IRecSrcDevices.h"
#include "shell/SDlgCountDown.h"
#include "shell/SDlgFlow.h"
#include "shell/SDlgMain.h"
#include "shell/SDlgShinig.h"
#include "shell/SDlgTipClose.h"
#include "shell/SDlgTipDeleteFile.h"
#include "shell/SDlgTipWindowChange.h"
#include "shell/SPartRecordBar.h"
#include "shell/MessageHandlers.h"
#include "shell/ShellContext.h"
#include "uikit/ModalWndStack.h"
#include "uikit/SDlgTipChina.h"
#include "uikit/SDlgToast.h"
#include "uikit/SShellNotifyIcon.h"

using namespace SOUI;

namespace ombrilo::shell {

namespace {

HWND TopOwner() { return CModalWndStack::Instance()->GetTopOwner(); }

// The main window while it exists.
SDlgMain* LiveMain() {
    SDlgMain* main = SDlgMain::Instance();
    return main->m_hWnd ? main : nullptr;
}

template <class T>
void DestroySingleton() {
    if (T* w = T::Existing()) {
        if (w->m_hWnd) w->DestroyWindow();
        T::Release();
    }
}

}  // namespace

CShellMainUI::CShellMainUI() = default;

CShellMainUI::~CShellMainUI() = default;

void CShellMainUI::Connect(CBllMain* bll) {
    ShellContext& ctx = Context();
    CRecordCtrl* rec = bll->GetRecordCtrl();
    ctx.setting = bll->GetSetting();
    ctx.modeList = bll->GetModeList();
    ctx.fileList = bll->GetFileList();
    ctx.toggleRecord = [bll] { bll->ToggleRecord(); };
    ctx.stopRecord = [rec] { rec->SetRecord(0, 0); };
    ctx.setPause = [rec](bool pause) { rec->SetPause(pause ? 1 : 0); };
    ctx.recordTick = [bll](int seconds) { bll->OnRecordTick(seconds); };
    ctx.setVolumes = [rec](float mic, float sys) { rec->SetVolumes(mic, sys); };
    ctx.setAudioSwitches = [bll, rec](bool mic, bool sys) {
        rec->SetAudioSwitches(mic ? 1 : 0, sys ? 1 : 0);
        bll->UpdateModeUI();
    };
    ctx.switchMode = [bll](int next, int prev) { return bll->SelectMode(next, prev); };
    ctx.selectMonitor = [rec](int index) { rec->SelectMonitor(index); };
    ctx.confirmClose = [bll] { bll->ConfirmClose(); };
    ctx.showOptions = [bll] { bll->ShowOptionsDialog(); };
    ctx.registerHotkeys = [bll](bool enable, int id) { bll->RegisterHotkeys(enable, id); };
    ctx.checkSplitAndStop = [bll](int& on) { return bll->CheckSplitAndStop(on); };
    ctx.editWatermarks = [bll] { bll->EditWatermarks(); };
    ctx.hasWatermarks = [bll] {
        auto list = bll->GetWtmrkMgr()->GetList();
        return list && list->GetItems().GetCount() > 0;
    };
    ctx.showKeyboardOptions = [bll] { bll->ShowKeyboardOptions(); };
    ctx.showTaskOptions = [bll](int page) {
        SDlgOptionRectask dlg(page);
        dlg.DoModal(TopOwner());
        bll->UpdateModeUI();
    };
    ctx.prepareCurrentMode = [bll] { return bll->PrepareCurrentMode(); };
    ctx.setCameraDevice = [rec](const std::wstring& device) { rec->SetCameraDevice(device); };
    ctx.setCameraResolution = [rec](const std::wstring& resolution) { rec->SetCameraResolution(resolution); };
    ctx.configureCamera = [modes = bll->GetModeList()] {
        // The webcam window's scene holds the camera the "Webcam" mode shows.
        const std::wstring name = modes->GetCurName() == core::kModeWebcamName
                                      ? std::wstring(core::kModeCameraWindowName)
                                      : modes->GetCurName();
        IRecSrcDShow* camera = FindSourceDShow(modes->GetScene(name), kRecSrcDShow);
        if (!camera) camera = FindSourceDShow(modes->GetCurScene(), kRecSrcDShow);
        if (camera) camera->ShowConfigDialog();
    };
    ctx.showCameraWindow = [](bool show) {
        if (SDlgCamera* camera = SDlgCamera::Existing()) camera->Show(show);
    };
    ctx.isCameraWindowVisible = [] {
        SDlgCamera* camera = SDlgCamera::Existing();
        return camera && camera->m_hWnd && camera->IsWindowVisible();
    };
    ctx.isKeyboardOverlayOn = [] {
        SDlgTipKeyboardMouse* overlay = SDlgTipKeyboardMouse::Existing();
        return overlay && overlay->GetSetting().enable;
    };
    ctx.setKeyboardOverlay = [](bool on) { SDlgTipKeyboardMouse::Instance()->SetEnable(on); };
    ctx.screenshot = [ctx = &ctx] {
        if (IModeBuilder* builder = ctx->GetCurBuilder()) builder->Screenshot();
    };
    ctx.switchPaint = [ctx = &ctx] {
        if (IModeBuilder* builder = ctx->GetCurBuilder()) builder->SwitchPaint();
    };
    ctx.normalRecall = [rec] { return rec->GetNormalRecall(); };

    CAdapterListFile::SetConfirmDeleteHandler([](const std::wstring& name, bool& deleteLocal) {
        SDlgTipDeleteFile dlg(name, deleteLocal);
        const int answer = dlg.DoModal(TopOwner());
        deleteLocal = dlg.IsDeleteFile();
        return answer;
    });

    SDlgMain::Hooks& hooks = SDlgMain::Instance()->GetHooks();
    hooks.closePrompt = [] {
        SDlgTipClose prompt;
        return prompt.DoModal(TopOwner());
    };
    hooks.isFlowVisible = [] {
        SDlgFlow* flow = SDlgFlow::Existing();
        return flow && flow->m_hWnd && flow->IsWindowVisible();
    };
    hooks.showFlow = [](bool show) { SDlgFlow::Instance()->UpdateVisible(show, false); };
    hooks.hasTray = [] { return SShellNotifyIcon::IsTrayAvailable(); };
}

void CShellMainUI::ShowMainWindow(bool show) {
    if (SDlgMain* main = LiveMain()) main->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// The region overlay covers every monitor itself; the main window is hidden
// around it by the mode.
int CShellMainUI::RunRegionDialog(IRecTask* scene, CRegionChoice& choice) {
    return ombrilo::dialogs::RunRegionDialog(scene, choice);
}

int CShellMainUI::RunWindowPicker(IRecTask*, CWindowInfo& chosen) {
    return ombrilo::dialogs::RunWindowPicker(chosen, CModalWndStack::Instance()->GetTopOwner());
}

HWND CShellMainUI::ShowRegionFrame(bool show, int monitor, const CRecRect& insets) {
    if (!show) {
        if (m_regionFrame && m_regionFrame->m_hWnd) m_regionFrame->DestroyWindow();
        m_regionFrame.reset();
        return 0;
    }
    if (!m_regionFrame) {
        m_regionFrame = std::make_unique<SDlgCropView>(SDlgPaintTool::Instance());
        if (!m_regionFrame->CreateFrame(0)) {
            m_regionFrame.reset();
            return 0;
        }
    }
    m_regionFrame->PlaceOverRegion(monitor, insets.left, insets.top, insets.right, insets.bottom);
    m_regionFrame->ShowWindow(SW_SHOWNA);
    return m_regionFrame->m_hWnd;
}

HWND CShellMainUI::WatchWindow(bool start, IRecSrcWindow* source) {
    if (!start) {
        if (m_watcher) m_watcher->WatchWindow(false, nullptr);
        return 0;
    }
    if (!m_watcher) {
        m_watcher = std::make_unique<SDlgTipWindowChange>(true);
        if (!m_watcher->Create(0)) {
            m_watcher.reset();
            return 0;
        }
        m_watcher->SendMessage(WM_INITDIALOG);
    }
    m_watcher->WatchWindow(true, source);
    return m_watcher->m_hWnd;
}

void CShellMainUI::Flash(const CRecRect& area) {
    SDlgShinig* flash = SDlgShinig::Instance();
    flash->CreateHidden();
    flash->Flash(CRect(area.left, area.top, area.right, area.bottom));
}

int CShellMainUI::SwitchPaintTool(const CRecRect& monitor, const CRecRect& capture) {
    SDlgPaintTool* tool = SDlgPaintTool::Instance();
    if (!tool->m_hWnd) tool->CreateHidden();
    if (tool->IsShown()) {
        tool->ShowPaint(false, false);
    } else {
        CRect bar = tool->GetWindowRect();
        const int x = monitor.right - bar.Width();
        const int y = monitor.top + (monitor.bottom - monitor.top - bar.Height()) / 2;
        tool->SetWindowPos(HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        tool->MoveTo(CRect(capture.left, capture.top, capture.right, capture.bottom));
        tool->ShowPaint(true, false);
    }
    return tool->m_hWnd && tool->IsWindowVisible() ? 1 : 0;
}

HWND CShellMainUI::ShowCameraWindow(bool show, IRecTask* scene) {
    if (!show) {
        if (!m_cameraWindow) return 0;
        m_cameraWindow->ShowPreview(false);
        m_cameraWindow->SetScene(nullptr);
        // Its own stop button may have asked for this: it closes after the
        // click has been handled.
        if (m_cameraWindow->m_hWnd) m_cameraWindow->PostMessage(WM_CLOSE);
        m_closedCameraWindow = std::move(m_cameraWindow);
        return 0;
    }
    m_closedCameraWindow.reset();
    if (!m_cameraWindow) {
        m_cameraWindow = std::make_unique<SDlgDShow>();
        if (!m_cameraWindow->CreateHidden()) {
            m_cameraWindow.reset();
            return 0;
        }
    }
    m_cameraWindow->ShowPreview(true);
    m_cameraWindow->SetScene(scene);
    return m_cameraWindow->m_hWnd;
}

void CShellMainUI::CreateKeyboardOverlay() { SDlgTipKeyboardMouse::Instance()->CreateHidden(); }

SPartRecordBar* CShellMainUI::CreateWindows() {
    SDlgPaintTool::Instance()->CreateHidden();
    SDlgFlow::Instance()->CreateHidden();
    SDlgShinig::Instance()->CreateHidden();
    SDlgMain* main = SDlgMain::Instance();
    if (!main->m_hWnd && !main->Create()) return nullptr;
    return main->GetRecordBar();
}

void CShellMainUI::DestroyWindows() {
    if (m_watcher && m_watcher->m_hWnd) m_watcher->DestroyWindow();
    m_watcher.reset();
    ShowRegionFrame(false, 0, CRecRect());
    m_cameraWindow.reset();
    m_closedCameraWindow.reset();
    DestroySingleton<SDlgTipKeyboardMouse>();
    SDlgMain::DestroyInstance();
    DestroySingleton<SDlgFlow>();
    DestroySingleton<SDlgPaintTool>();
    DestroySingleton<SDlgShinig>();
}

int CShellMainUI::ShowTip(const std::wstring& title, const std::vector<std::wstring>& lines, const std::wstring& ok,
                          const std::wstring& cancel) {
    // Logged with what it says: most of these tell why a recording did not start.
    return ShowFailureTip(title, lines, ok, cancel);
}

void CShellMainUI::ShowToast(const std::wstring& text) {
    SDlgToast* toast = SDlgToast::Instance();
    toast->CreateHidden();
    toast->Show(text, SStringW());
}

int CShellMainUI::RunOptionsDialog() {
    SDlgOptionApp dlg;
    return dlg.DoModal(TopOwner());
}

int CShellMainUI::RunKeyboardOptions() {
    const int answer = dialogs::RunKeyboardOptions(TopOwner());
    CBllMain::Instance()->RefreshMainView();
    return answer;
}

void CShellMainUI::UpdateView(CModeList* modes, CFileSetting* setting) {
    if (SDlgMain* main = LiveMain()) main->UpdateView(modes, setting);
}

void CShellMainUI::UpdateRecordState(IModeBuilder* builder, CFileSetting* setting) {
    if (SDlgMain* main = LiveMain()) main->UpdateRecordState(builder, setting);
    if (SDlgFlow* flow = SDlgFlow::Existing(); flow && flow->m_hWnd) flow->UpdateButtons(builder, setting);
}

void CShellMainUI::UpdateAudio(SPartRecordBar* bar, CFileSetting* setting) {
    if (bar) bar->UpdateAudio(setting);
}

void CShellMainUI::SetViewPage(int page) {
    if (SDlgMain* main = LiveMain()) main->SelectPage(page);
}

void CShellMainUI::CloseToExit() {
    if (SDlgMain* main = LiveMain()) main->CloseToExit();
}

void CShellMainUI::MinimizeMainWindow() {
    if (SDlgMain* main = LiveMain()) main->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
}

void CShellMainUI::ActivateMainWindow() {
    SDlgMain* main = LiveMain();
    if (!main) return;
    main->ShowWindow(SW_SHOWNORMAL);
    ActivateExistingWindow(XWnd(main->GetNativeWindowId()));
}

void CShellMainUI::ShowLoading(const std::wstring& text) {
    if (SDlgMain* main = LiveMain()) main->ShowLoading(SStringW(text));
}

void CShellMainUI::UpdateFlow(bool show, bool force) {
    if (SDlgFlow* flow = SDlgFlow::Existing(); flow && flow->m_hWnd) flow->UpdateVisible(show, force);
}

bool CShellMainUI::RunCountdown(HWND owner, int monitor) { return SDlgCountDown::Run(owner, monitor); }

int CShellMainUI::RunWindowTip() {
    SDlgTipWindowChange tip(false);
    return tip.DoModalOnTop();
}

void CShellMainUI::ResetAfterRecording() {
    if (SDlgMain* main = LiveMain()) {
        main->HideLoading();
        main->SetDurationSeconds(0);
    }
    if (SDlgFlow* flow = SDlgFlow::Existing(); flow && flow->m_hWnd) flow->SetElapsedSeconds(0);
    if (SDlgPaintTool* tool = SDlgPaintTool::Existing(); tool && tool->m_hWnd) tool->ShowPaint(false, true);
}

}  // namespace ombrilo::shell
