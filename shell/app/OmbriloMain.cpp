// The program's entry point for now: one instance, the data folder, the
// capture engine on this display, and one window with the live picture of
// the primary monitor. The shell's own start-up replaces it.
#include <obs.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "common/DataFolder.h"
#include "common/Log.h"
#include "common/MonitorInfo.h"
#include "common/StrConv.h"
#include "engine/CaptureEngine.h"
#include "engine/IRecSrc.h"
#include "engine/ObsRecTask.h"
#include "engine/QvObsHolders.h"
#include "shell/UiResources.h"
#include "uikit/Controls.h"

using namespace SOUI;

namespace {

// The canvas stays small: graphics may run on the CPU.
constexpr int kMaxCanvasWidth = 640;
constexpr int kMaxCanvasHeight = 360;

// Fits the main view into the display, centred, keeping its aspect.
void DrawMainView(void*, uint32_t cx, uint32_t cy) {
    obs_video_info ovi{};
    if (!obs_get_video_info(&ovi) || !ovi.base_width || !ovi.base_height || !cx || !cy) return;
    const double scale = std::min(double(cx) / ovi.base_width, double(cy) / ovi.base_height);
    const int w = int(ovi.base_width * scale), h = int(ovi.base_height * scale);
    gs_viewport_push();
    gs_projection_push();
    gs_ortho(0.0f, float(ovi.base_width), 0.0f, float(ovi.base_height), -100.0f, 100.0f);
    gs_set_viewport((int(cx) - w) / 2, (int(cy) - h) / 2, w, h);
    obs_render_main_texture();
    gs_projection_pop();
    gs_viewport_pop();
}

// Gives the "obsPlayer" element a native child and keeps a libobs display
// on it; the display goes before the child's X window does.
class PreviewHandler : public IRealWndHandler {
public:
    HWND OnRealWndCreate(SRealWnd* wnd) override {
        if (wnd->GetWndClass() != L"obsPlayer" || player) return 0;
        player = std::make_unique<SHostWnd>();
        return player->Create(wnd->GetContainer()->m_hWnd, WS_CHILD | WS_VISIBLE);
    }
    void OnRealWndDestroy(SRealWnd* wnd) override {
        if (wnd->GetWndClass() != L"obsPlayer") return;
        if (display) {
            obs_display_remove_draw_callback(display, DrawMainView, nullptr);
            obs_display_destroy(display);
            display = nullptr;
        }
        // The child goes with its element: its widget is the element's child.
        if (player) {
            player->DestroyWindow();
            player.reset();
        }
    }
    BOOL OnRealWndSize(SRealWnd* wnd) override {
        const CRect rc = wnd->GetWindowRect();
        if (display && rc.Width() > 0 && rc.Height() > 0) obs_display_resize(display, rc.Width(), rc.Height());
        return FALSE;  // the kit keeps the child on the element
    }

    bool Attach(SRealWnd* wnd) {
        if (!player || !wnd) return false;
        const CRect rc = wnd->GetWindowRect();
        gs_init_data init{};
        init.window.id = uint32_t(player->GetNativeWindowId());
        init.window.display = SApplication::getSingleton().GetX11Display();
        init.cx = std::max(1, int(rc.Width()));
        init.cy = std::max(1, int(rc.Height()));
        init.format = GS_BGRA;
        init.zsformat = GS_ZS_NONE;
        if (!init.window.id || !init.window.display) return false;
        display = obs_display_create(&init, 0xFF202020);
        if (!display) return false;
        obs_display_add_draw_callback(display, DrawMainView, nullptr);
        return true;
    }

private:
    std::unique_ptr<SHostWnd> player;
    obs_display_t* display = nullptr;
};

class LivePreviewWnd : public SHostWnd {
public:
    LivePreviewWnd() : SHostWnd(L"LAYOUT:dlg_live_preview") {}
    EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"btn_close", OnBtnClose)
    EVENT_MAP_END()

private:
    void OnBtnClose() { PostMessage(WM_CLOSE); }
};

int Fail(const std::string& text) {
    ombrilo::LogLine(ombrilo::LogLevel::Error, "shell", text);
    MessageBox(0, Utf82W(text).c_str(), L"Ombrilo", MB_OK | MB_ICONERROR);
    return 1;
}

// Canvas of the monitor's aspect, no larger than the limits.
void FitCanvas(const SysRect& monitor, CCoreVideoConfig& cfg) {
    if (monitor.Width() <= 0 || monitor.Height() <= 0) return;
    const double scale =
        std::min({1.0, double(kMaxCanvasWidth) / monitor.Width(), double(kMaxCanvasHeight) / monitor.Height()});
    cfg.baseWidth = std::max(2, int(monitor.Width() * scale) & ~1);
    cfg.baseHeight = std::max(2, int(monitor.Height() * scale) & ~1);
}

}  // namespace

int main(int argc, char** argv) {
    if (CheckSingleInstance()) {
        ombrilo::LogLine(ombrilo::LogLevel::Error, "shell", "Ombrilo is already running.");
        return 1;
    }
    EnsureDataFolders();

    SApplication app(argc, argv, L"ClsOmbrilo");
    ombrilo::uikit::RegisterControls(app);
    ombrilo::shell::SetupUiResources(app);
    auto globals =
        ombrilo::shell::LoadGlobalUiDefinitions(ombrilo::shell::kProgramResIndex, ombrilo::shell::GetThemeName());

    const auto monitors = EnumMonitorInfo();
    int primary = 0;
    SysRect primaryRect;
    for (size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i].dwFlags & MONITORINFOF_PRIMARY) primary = int(i), primaryRect = monitors[i].rcMonitor;

    CCaptureEngine engine;
    FitCanvas(primaryRect, *engine.GetVideoConfig());
    engine.Init(0, true, true);
    auto* core = static_cast<CObsCore*>(engine.core);
    if (!core || !core->GetLastError().empty())
        return Fail(core ? core->GetLastError() : "The capture engine did not start.");

    auto* task = static_cast<CObsRecTask*>(engine.CreateTask());
    auto* monitor = task ? dynamic_cast<IRecSrcMonitor*>(task->CreateSource(kRecSrcMonitor)) : nullptr;
    // libobs still makes a source of a type no module registered: ask for the type.
    obs_source_t* raw = monitor && monitor->GetObsSrc() ? monitor->GetObsSrc()->Get() : nullptr;
    if (!raw || !obs_source_get_display_name(obs_source_get_id(raw)))
        return Fail("The capture engine has no monitor capture (is the CaptureModule folder beside the program?).");
    monitor->SetMonitor(primary);
    monitor->SetCaptureCursor(true);
    const CCoreVideoConfig& cfg = *engine.GetVideoConfig();
    task->SetSize(monitor->GetName(), cfg.baseWidth, cfg.baseHeight);
    task->SetOutputChannel(0);

    PreviewHandler handler;
    app.SetRealWndHandler(&handler);
    int rc = 1;
    {
        LivePreviewWnd wnd;
        if (!wnd.Create(0, 0)) {
            app.SetRealWndHandler(nullptr);
            return Fail("The main window could not be created.");
        }
        wnd.CenterWindow();
        wnd.ShowWindow(SW_SHOW);
        if (!handler.Attach(wnd.FindChildByName2<SRealWnd>(L"wnd_preview"))) {
            wnd.DestroyWindow();
            app.SetRealWndHandler(nullptr);
            return Fail("The preview could not be shown.");
        }
        rc = app.Run(wnd.m_hWnd);
    }
    app.SetRealWndHandler(nullptr);

    IRecTask* base = task;
    engine.FreeTask(&base);
    engine.Shutdown();
    return rc;
}
