#include "shell/SViewMain.h"

#include <algorithm>

#include "common/StrConv.h"
#include "core/FileSetting.h"
#include "core/ModeList.h"
#include "engine/IRecOutput.h"
#include "engine/IRecSrc.h"
#include "engine/IRecSrcDevices.h"
#include "modes/CameraDevMgr.h"
#include "modes/DisplayEnum.h"
#include "modes/IModeBuilder.h"
#include "modes/SceneLookup.h"
#include "platform/x11/WindowActions.h"
#include "shell/EventMute.h"
#include "modes/ObsPlayer.h"
#include "modes/RealwndMgr.h"
#include "shell/SDlgFlowDisplayer.h"
#include "shell/ShellContext.h"
#include "shell/SPartBottom.h"
#include "shell/SPartCaption.h"
#include "shell/SPartRecordBar.h"
#include "uikit/SAnimateImgWndEx.h"
#include "uikit/SComboBoxEx.h"
#include "uikit/SCtrlPart.h"
#include "uikit/SCtrlSwitch.h"
#include "uikit/SCtrlWndicon.h"
#include "uikit/SDlgLoading.h"
#include "uikit/SRealWndEx.h"
#include "platform/soui/STabCtrl.h"
#include "uikit/STimerWnd.h"

namespace SOUI {

namespace {
constexpr const wchar_t* kModeWebcam = L"Webcam";
constexpr const wchar_t* kModeWebcamContainer = L"Container for the webcam window";
constexpr uintptr_t kTimerWindowMode = 33;

void ShowWnd(SWindow* w, bool show) {
    if (w) w->SetVisible(show ? TRUE : FALSE);
}
void Enable(SWindow* w, bool on) {
    if (w) w->EnableWindow(on ? TRUE : FALSE);
}
}  // namespace

SViewMain::SViewMain() : SDlgBaseWnd(L"LAYOUT:XML_MAINWND") {}

SViewMain::~SViewMain() { ReleaseParts(); }

void SViewMain::ReleaseParts() {
    if (m_blodCaption) m_blodCaption->DetachHandler();
    if (m_blodBottom) m_blodBottom->DetachHandler();
    if (m_blodRecordbar) m_blodRecordbar->DetachHandler();
    m_blodCaption = m_blodBottom = m_blodRecordbar = nullptr;
    m_caption.reset();
    m_bottom.reset();
    m_recordBar.reset();
    // The elements go with the window: once it is destroyed they are gone.
    if (m_mainOp && m_hWnd) m_mainOp->SetOverlayWnd(nullptr);
    m_mainOp = nullptr;
    for (SHostWnd* w : std::initializer_list<SHostWnd*>{m_displayer.get(), m_loading.get()})
        if (w && w->m_hWnd) w->DestroyWindow();
    m_displayer.reset();
    m_loading.reset();
}

void SViewMain::InitView() {
    m_tabMain = FindChildByName2<STabCtrl>(L"tab_main");
    m_btnPageNormal = FindChildByName(L"btn_page_normal");
    m_btnPageFilelist = FindChildByName(L"btn_page_filelist");
    m_cbbMode = FindChildByName2<SComboBoxEx>(L"cbb_mode");
    m_cbbAudioIn = FindChildByName2<SComboBoxEx>(L"cbb_audioIn");
    m_winMonitor = FindChildByName(L"win_monitor");
    m_cbbMonitor = FindChildByName2<SComboBoxEx>(L"cbb_monitor");
    m_wndMonitorPadding = FindChildByName(L"wnd_monitor_padding");
    m_winDshowNormal = FindChildByName(L"win_dshow_normal");
    m_cbbDshowNormal = FindChildByName2<SComboBoxEx>(L"cbb_dshow_normal");
    m_winDshowMode = FindChildByName(L"win_dshow_mode");
    m_cbbDshowMode = FindChildByName2<SComboBoxEx>(L"cbb_dshow_mode");
    m_cbbDshowResolution = FindChildByName2<SComboBoxEx>(L"cbb_dshow_resolution");
    m_btnCameraConfigure = FindChildByName(L"btn_camera_configure");
    m_wndOptionWindowMode = FindChildByName(L"wnd_option_window_mode");
    m_iconWindow = FindChildByName2<SCtrlWndicon>(L"icon_window");
    m_txtWindowName = FindChildByName(L"txt_window_name");
    m_sliderShowWtmark = FindChildByName2<SCtrlSwitch>(L"slider_show_wtmark");
    m_sliderShowOperate = FindChildByName2<SCtrlSwitch>(L"slider_show_operate");
    m_sliderSubsection = FindChildByName2<SCtrlSwitch>(L"slider_subsection");
    m_sliderAutoStop = FindChildByName2<SCtrlSwitch>(L"slider_auto_stop");
    m_btnShowWtmark = FindChildByName(L"btn_show_wtmark");
    m_btnShowOperate = FindChildByName(L"btn_show_operate");
    m_btnSubsection = FindChildByName(L"btn_subsection");
    m_btnAutoStop = FindChildByName(L"btn_auto_stop");
    m_btnCreateTask = FindChildByName(L"btn_createTask");
    m_mainOp = FindChildByName2<SRealWndEx>(L"main_op");
    m_animateTiming = FindChildByName2<::SAnimateImgWndEx>(L"animate_timing");
    m_twRecordDuration = FindChildByName2<STimerWnd>(L"tw_record_duration");
    m_lvFile = FindChildByName(L"lv_file");
    m_btnStart = FindChildByName(L"btn_start");
    m_blodCaption = FindChildByName2<SCtrlPart>(L"blod_caption");
    m_blodRecordbar = FindChildByName2<SCtrlPart>(L"blod_recordbar");
    m_blodBottom = FindChildByName2<SCtrlPart>(L"blod_bottom");

    // The parts hear the window's commands, timers and user messages.
    for (SCtrlPart* part : {m_blodCaption, m_blodRecordbar, m_blodBottom})
        if (part) AddMsgListener(part);
    if (m_blodCaption) {
        m_caption = std::make_unique<SPartCaptionOvs>(this, m_blodCaption);
        m_blodCaption->AttachHandler(m_caption.get());
    }
    if (m_blodBottom) {
        m_bottom = std::make_unique<SPartBottomOvs>(this, m_blodBottom);
        m_blodBottom->AttachHandler(m_bottom.get());
    }
    if (m_blodRecordbar) {
        m_recordBar = std::make_unique<SPartRecordBar>(this, m_blodRecordbar);
        m_blodRecordbar->AttachHandler(m_recordBar.get());
    }

    m_loading = std::make_unique<SDlgLoading>();
    if (m_loading->Create(m_hWnd, WS_POPUP, WS_EX_TOOLWINDOW)) {
        m_loading->SendMessage(WM_INITDIALOG);
        m_loading->ShowWindow(SW_HIDE);
    }
    m_displayer = std::make_unique<SDlgFlowDisplayer>(this);
    // A tool window owned by the main window, kept over the preview by the
    // preview element (a top-level window can float over the native child).
    if (m_mainOp && m_displayer->Create(m_hWnd, WS_POPUP, WS_EX_TOOLWINDOW)) {
        m_displayer->SendMessage(WM_INITDIALOG);
        m_mainOp->SetOverlayWnd(m_displayer.get());
        UpdateDisplayerShown(IsWindowVisible());
    }
}

bool SViewMain::SelectComboItemByData(SComboBoxEx* combo, intptr_t data) {
    const int at = combo ? combo->FindItemByData(data) : -1;
    if (at < 0) return false;
    combo->SetCurSel(at);
    return true;
}

void SViewMain::FillModeCombo(CFileSetting* setting) {
    if (!m_cbbMode) return;
    ombrilo::shell::EventMute mute(m_cbbMode);
    if (m_cbbMode->GetCount() == 0) {
        m_cbbMode->InsertItem(-1, m_cbbMode->tr(L"全屏"), 0, kTileFullscreen);
        m_cbbMode->InsertItem(-1, m_cbbMode->tr(L"自定义区域"), 1, kTileCrop);
        m_cbbMode->InsertItem(-1, m_cbbMode->tr(L"录制应用窗口"), 2, kTileWindow);
        m_cbbMode->InsertItem(-1, m_cbbMode->tr(L"摄像头"), 3, kTileDshow);
        m_cbbMode->InsertItem(-1, m_cbbMode->tr(L"录音"), 4, kTileVoice);
        m_cbbMode->InsertItem(-1, L"Split-screen Rec.", 5, kTileVarious);
    }
    static const int kItemOfMode[] = {0, 2, 1, 3, -1, 5, 4};
    const int mode = setting ? setting->ui_mode : 0;
    if (mode >= 0 && mode < 7 && kItemOfMode[mode] >= 0) m_cbbMode->SetCurSel(kItemOfMode[mode]);
}

void SViewMain::FillAudioCombo(CFileSetting* setting) {
    if (!m_cbbAudioIn) return;
    ombrilo::shell::EventMute mute(m_cbbAudioIn);
    m_cbbAudioIn->ResetContent();
    m_cbbAudioIn->InsertItem(-1, m_cbbAudioIn->tr(L"麦克风和系统声音"), 0, 3);
    m_cbbAudioIn->InsertItem(-1, m_cbbAudioIn->tr(L"仅麦克风"), 1, 2);
    m_cbbAudioIn->InsertItem(-1, m_cbbAudioIn->tr(L"仅系统声音"), 2, 1);
    if (!setting || setting->ui_mode != kModeVoice) m_cbbAudioIn->InsertItem(-1, m_cbbAudioIn->tr(L"不录声音"), 3, 0);
    if (setting) {
        const int bits = (setting->source.microphone.enable ? 2 : 0) | (setting->source.system.enable ? 1 : 0);
        SelectComboItemByData(m_cbbAudioIn, bits);
    }
}

void SViewMain::FillCameraCombos(CModeList* modes, IModeBuilder* builder) {
    CCameraDevMgr::DeviceMap devices;
    const bool loading = CCameraDevMgr::Instance()->GetDeviceList(devices) == 1;
    IRecOutput* out = builder ? builder->GetOutput() : nullptr;
    const bool busy = (ombrilo::shell::RecStateOf(out) & (kRecStarting | kRecActive)) != 0;
    const int type = builder ? builder->GetModeType() : -1;

    std::string currentId;
    if (modes) {
        IRecTask* scene = modes->GetScene(type == kModeDshow ? kModeWebcam : kModeWebcamContainer);
        if (IRecSrcDShow* cam = FindSourceDShow(scene, kRecSrcDShow)) currentId = cam->GetDeviceId();
    }
    int currentPos = int(devices.size());
    int pos = 0;
    for (const auto& [name, id] : devices) {
        if (id == currentId) currentPos = pos;
        ++pos;
    }
    for (int which = 0; which < 2; ++which) {
        SComboBoxEx* combo = which == 0 ? m_cbbDshowNormal : m_cbbDshowMode;
        if (!combo) continue;
        if (combo->GetCount() == 0 || m_dshowFilledLoading[which] != loading) {
            ombrilo::shell::EventMute mute(combo);
            m_dshowFilledLoading[which] = loading;
            combo->ResetContent();
            if (loading) {
                combo->InsertItem(-1, L"Loading...", 0, 0);
            } else if (devices.empty()) {
                combo->InsertItem(-1, L"No device", 0, 0);
            } else {
                int i = 0;
                for (const auto& entry : devices) combo->InsertItem(-1, Utf82W(entry.first), 0, i++);
                if (combo == m_cbbDshowNormal) combo->InsertItem(-1, L"Close", 0, -1);
            }
        }
        ombrilo::shell::EventMute mute(combo);
        if (loading || devices.empty()) {
            combo->SetCurSel(0);
            Enable(combo, false);
        } else {
            combo->SetCurSel(std::min(currentPos, combo->GetCount() - 1));
            Enable(combo, !busy);
        }
    }

    // The webcam window goes with the screen modes only, and there only
    // while the container's camera has a device.
    auto& ctx = ombrilo::shell::Context();
    const bool screenMode = type == kModeFullscreen || type == kModeCrop || type == kModeVarious;
    if (ctx.showCameraWindow) ctx.showCameraWindow(screenMode && !currentId.empty());
    switch (type) {
        case kModeWindow:
        case kModeVoice:
            ShowWnd(m_winDshowMode, false);
            ShowWnd(m_winDshowNormal, false);
            break;
        case kModeDshow:
            if (modes) modes->ActivateCameras(true, kModeWebcam);
            ShowWnd(m_winDshowMode, true);
            ShowWnd(m_winDshowNormal, false);
            break;
        case kModeFullscreen:
        case kModeCrop:
        case kModeVarious:
            ShowWnd(m_winDshowMode, false);
            ShowWnd(m_winDshowNormal, true);
            break;
        default:
            ShowWnd(m_winDshowMode, true);
            ShowWnd(m_winDshowNormal, false);
            break;
    }
}

void SViewMain::FillResolutionCombo(CModeList* modes, IModeBuilder* builder) {
    if (!m_cbbDshowResolution || !builder || builder->GetModeType() != kModeDshow) return;
    ombrilo::shell::EventMute mute(m_cbbDshowResolution);
    m_cbbDshowResolution->ResetContent();
    CCameraDevMgr::DeviceMap devices;
    const bool loading = CCameraDevMgr::Instance()->GetDeviceList(devices) == 1;
    IRecSrcDShow* cam = modes ? FindSourceDShow(modes->GetScene(kModeWebcam), kRecSrcDShow) : nullptr;
    if (loading || !cam) {
        m_cbbDshowResolution->InsertItem(-1, m_cbbDshowResolution->tr(L"加载中..."), 0, 0);
        m_cbbDshowResolution->SetCurSel(0);
    } else {
        const std::string current = cam->GetResolution();
        int sel = 0, i = 0;
        for (const auto& entry : cam->GetResolutionList()) {
            if (entry.first == current) sel = i;
            m_cbbDshowResolution->InsertItem(-1, Utf82W(entry.first), 0, i++);
        }
        m_cbbDshowResolution->SetCurSel(sel);
    }
    IRecOutput* out = builder->GetOutput();
    const bool busy = (ombrilo::shell::RecStateOf(out) & (kRecStarting | kRecActive)) != 0;
    Enable(m_cbbDshowResolution, !loading && !busy);
}

void SViewMain::FillMonitorCombo(CModeList* modes) {
    if (!m_cbbMonitor) return;
    ombrilo::shell::EventMute mute(m_cbbMonitor);
    if (m_cbbMonitor->GetCount() == 0) {
        MonitorRectMap monitors;
        GetMonitorRects(monitors);
        int n = 1;
        for (const auto& [index, rc] : monitors) {
            wchar_t text[64];
            std::swprintf(text, 64, L"%ls %d (%dx%d)", m_cbbMonitor->tr(L"显示器").c_str(), n++,
                          int(rc.right - rc.left), int(rc.bottom - rc.top));
            m_cbbMonitor->InsertItem(-1, text, 0, index);
        }
    }
    if (modes)
        if (IRecSrcMonitor* mon = modes->GetCurMonitorSource(kRecSrcMonitor))
            SelectComboItemByData(m_cbbMonitor, mon->GetMonitor());
}

void SViewMain::UpdateView(CModeList* modes, CFileSetting* setting) {
    IModeBuilder* builder = modes ? modes->GetCurBuilder() : nullptr;
    const int type = builder ? builder->GetModeType() : -1;

    if (m_mainOp) {
        m_mainOp->SetAttribute(L"size", builder && builder->HidePreview() == 1 ? L"0,0" : L"-2,-2");
        if (CObsPlayer* player = CRealwndMgr::GetPlayer(m_mainOp))
            player->SetScene(builder ? builder->GetScene() : nullptr);
    }
    FillModeCombo(setting);
    FillAudioCombo(setting);

    ShowWnd(m_winMonitor, true);
    ShowWnd(m_btnCreateTask, true);
    if (type == kModeFullscreen) {
        if (m_winMonitor) m_winMonitor->SetAttribute(L"size", L"-1,-1");
        if (m_wndMonitorPadding) m_wndMonitorPadding->SetAttribute(L"weight", L"1");
    } else if (type != kModeCamera) {
        ShowWnd(m_winMonitor, false);
        if (m_winMonitor) m_winMonitor->SetAttribute(L"size", L"0,0");
        if (m_wndMonitorPadding) m_wndMonitorPadding->SetAttribute(L"weight", L"0");
    }
    FillCameraCombos(modes, builder);
    FillResolutionCombo(modes, builder);
    FillMonitorCombo(modes);

    if (setting) {
        m_muteSwitches = true;
        auto set = [](SCtrlSwitch* s, bool on) {
            if (!s) return;
            ombrilo::shell::EventMute mute(s);
            s->SetChecked(on);
        };
        set(m_sliderAutoStop, setting->auto_stop_enable != 0);
        set(m_sliderShowWtmark, setting->wtmark_enable != 0);
        set(m_sliderSubsection, setting->subsection_open != 0);
        auto& ctx = ombrilo::shell::Context();
        set(m_sliderShowOperate, ctx.isKeyboardOverlayOn && ctx.isKeyboardOverlayOn());
        m_muteSwitches = false;
    }
    UpdateWindowModeState(modes);
    if (m_recordBar) m_recordBar->UpdateAudio(setting);
    m_webcamMode = type == kModeDshow;
    if (m_displayer) m_displayer->ShowButtons(m_webcamMode);
    UpdateDisplayerShown(IsWindowVisible());
    if (builder) {
        builder->ResizeCanvas(0, 0);
        auto [cx, cy] = builder->GetCanvasSize();
        builder->ShowWatermarks(builder->GetScene(), cx, cy, setting && setting->wtmark_enable != 0);
    }
}

void SViewMain::UpdateWindowModeState(CModeList* modes) {
    IModeBuilder* builder = modes ? modes->GetCurBuilder() : nullptr;
    if (!builder || builder->GetModeType() != kModeWindow) {
        KillTimer(kTimerWindowMode);
        ShowWnd(m_wndOptionWindowMode, false);
        return;
    }
    IRecSrcWindow* src = FindSourceWindow(builder->GetScene(), kRecSrcWindow);
    if (!src) return;
    const SStringW title = Utf82W(src->GetWindowTitle());
    XWnd wnd = FindWindowOfSource(src);
    auto* dpy = static_cast<ombrilo::x11::XDisplay*>(SApplication::getSingleton().GetX11Display());
    const bool ok = wnd && dpy && ombrilo::x11::IsWindowViewable(dpy, ombrilo::x11::XWindow(wnd)) &&
                    !ombrilo::x11::IsWindowMinimized(dpy, ombrilo::x11::XWindow(wnd));
    if (m_iconWindow) {
        m_iconWindow->SetHwnd(ok ? uintptr_t(wnd) : 0);
        m_iconWindow->SetAttribute(L"class", ok ? L"cls_icon_window_ok" : L"cls_icon_window_no");
    }
    if (m_txtWindowName) {
        // The title and the state apart, and the state alone for an untitled window.
        const SStringW text = ok ? title : title.empty() ? SStringW(L"Window error") : title + L" - Window error";
        m_txtWindowName->SetAttribute(L"class", ok ? L"cls_txt_window_name_ok" : L"cls_txt_window_name_no");
        m_txtWindowName->SetWindowText(text);
        m_txtWindowName->SetAttribute(SStringW(L"tip"), SStringW(text));
    }
    ShowWnd(m_wndOptionWindowMode, true);
    SetTimer(kTimerWindowMode, 1000);
}

void SViewMain::SelectPage(int page) {
    m_page = page;
    if (m_btnPageNormal) m_btnPageNormal->SetCheck(page == 0);
    if (m_btnPageFilelist) m_btnPageFilelist->SetCheck(page == 1);
    if (m_tabMain) m_tabMain->SetCurSel(page);
    UpdateDisplayerShown(IsWindowVisible());
}

void SViewMain::UpdateDisplayerShown(bool windowShown) {
    if (!m_displayer || !m_displayer->m_hWnd) return;
    // It covers the whole preview, so it is only there while its buttons are.
    const bool show = windowShown && m_page == 0 && m_webcamMode;
    if (show) {
        m_mainOp->UpdateOverlayPos();
        m_displayer->UpdateShape();
    }
    m_displayer->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
}

void SViewMain::UpdateRecordState(IModeBuilder* builder, CFileSetting* setting) {
    if (m_recordBar) m_recordBar->UpdateState(builder, setting);
    IRecOutput* out = builder ? builder->GetOutput() : nullptr;
    const uint32_t state = ombrilo::shell::RecStateOf(out);
    const bool active = (state & kRecActive) != 0, paused = (state & kRecPaused) != 0;
    for (SWindow* w : std::initializer_list<SWindow*>{
             m_cbbDshowResolution, m_cbbDshowMode, m_cbbMonitor, m_cbbMode, m_cbbAudioIn, m_btnCameraConfigure,
             m_sliderShowWtmark, m_sliderAutoStop, m_sliderSubsection, m_btnShowWtmark, m_wndOptionWindowMode})
        Enable(w, !active);
    if (setting) {
        // A split or stop "effective only once" turns itself off when its
        // recording ends: the switches show what is stored.
        for (auto [sw, on] : {std::pair{m_sliderAutoStop, setting->auto_stop_enable != 0},
                              std::pair{m_sliderSubsection, setting->subsection_open != 0}}) {
            if (!sw || sw->IsChecked() == on) continue;
            ombrilo::shell::EventMute mute(sw);
            sw->SetChecked(on);
        }
    }
    if (m_displayer) m_displayer->UpdateButtons(builder, setting);
    if (m_animateTiming) {
        const bool voice = builder && builder->GetModeType() == kModeVoice;
        // Only the audio mode shows it: the preview is collapsed there.
        m_animateTiming->SetVisible(voice ? TRUE : FALSE);
        if (voice && active && !paused)
            m_animateTiming->Start();
        else
            m_animateTiming->Stop();
    }
}

void SViewMain::ShowLoading(const SStringW& text) {
    if (!m_loading || !m_loading->m_hWnd) return;
    const CRect rc = GetWindowRect();
    m_loading->MoveWindow(rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
    m_loading->SetText(text);
    m_loading->ShowWindow(SW_SHOWNA);
}

void SViewMain::HideLoading() {
    if (m_loading && m_loading->m_hWnd) m_loading->ShowWindow(SW_HIDE);
}

void SViewMain::SetDurationSeconds(int seconds) {
    if (m_twRecordDuration) m_twRecordDuration->SetSeconds(seconds);
}

}  // namespace SOUI
