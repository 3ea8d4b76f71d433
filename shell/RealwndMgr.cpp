#include "shell/RealwndMgr.h"

#include <obs.h>

#include <algorithm>
#include <mutex>

#include "engine/IRecTask.h"

using namespace SOUI;

namespace {
constexpr const wchar_t* kPlayerClass = L"obsPlayer";
constexpr uint32_t kBackground = 0xFF202020;
}  // namespace

struct CObsPreviewWnd::Impl {
    std::mutex lock;
    obs_source_t* source = nullptr;  // a reference of our own; null: main picture
};

CObsPreviewWnd::CObsPreviewWnd() : m_impl(new Impl) {}

CObsPreviewWnd::~CObsPreviewWnd() {
    DestroyDisplay();
    SetScene(nullptr);
    delete m_impl;
}

void CObsPreviewWnd::SetScene(IRecTask* scene) {
    obs_source_t* next = nullptr;
    if (scene)
        if (obs_scene_t* s = scene->GetScene()) next = obs_source_get_ref(obs_scene_get_source(s));
    obs_source_t* old = nullptr;
    {
        std::lock_guard<std::mutex> g(m_impl->lock);
        old = m_impl->source;
        m_impl->source = next;
    }
    if (old) obs_source_release(old);
}

// On the graphics thread: the scene (or the main picture) fitted into the
// window, centred, keeping the canvas' aspect.
void CObsPreviewWnd::Draw(void* self, uint32_t cx, uint32_t cy) {
    auto* wnd = static_cast<CObsPreviewWnd*>(self);
    obs_video_info ovi{};
    if (!obs_get_video_info(&ovi) || !ovi.base_width || !ovi.base_height || !cx || !cy) return;
    const double scale = std::min(double(cx) / ovi.base_width, double(cy) / ovi.base_height);
    const int w = std::max(1, int(ovi.base_width * scale)), h = std::max(1, int(ovi.base_height * scale));
    gs_viewport_push();
    gs_projection_push();
    gs_ortho(0.0f, float(ovi.base_width), 0.0f, float(ovi.base_height), -100.0f, 100.0f);
    gs_set_viewport((int(cx) - w) / 2, (int(cy) - h) / 2, w, h);
    {
        std::lock_guard<std::mutex> g(wnd->m_impl->lock);
        if (wnd->m_impl->source)
            obs_source_video_render(wnd->m_impl->source);
        else
            obs_render_main_texture();
    }
    gs_projection_pop();
    gs_viewport_pop();
}

bool CObsPreviewWnd::AttachDisplay(int cx, int cy) {
    if (m_display) return true;
    if (!m_hWnd || cx <= 0 || cy <= 0 || !obs_initialized()) return false;
    gs_init_data init{};
    init.window.id = uint32_t(GetNativeWindowId());
    init.window.display = SApplication::getSingleton().GetX11Display();
    init.cx = uint32_t(cx);
    init.cy = uint32_t(cy);
    init.format = GS_BGRA;
    init.zsformat = GS_ZS_NONE;
    if (!init.window.id || !init.window.display) return false;
    obs_display_t* display = obs_display_create(&init, kBackground);
    if (!display) return false;
    obs_display_add_draw_callback(display, &CObsPreviewWnd::Draw, this);
    m_display = display;
    return true;
}

void CObsPreviewWnd::Resize(int cx, int cy) {
    if (cx <= 0 || cy <= 0) return;
    if (!m_display) {
        AttachDisplay(cx, cy);
        return;
    }
    obs_display_resize(static_cast<obs_display_t*>(m_display), uint32_t(cx), uint32_t(cy));
}

void CObsPreviewWnd::DestroyDisplay() {
    if (!m_display) return;
    auto* display = static_cast<obs_display_t*>(m_display);
    obs_display_remove_draw_callback(display, &CObsPreviewWnd::Draw, this);
    obs_display_destroy(display);
    m_display = nullptr;
}

CObsPreviewWnd* CRealwndMgr::GetPlayer(SRealWnd* wnd) {
    if (!wnd || wnd->GetWndClass() != kPlayerClass) return nullptr;
    return static_cast<CObsPreviewWnd*>(wnd->GetData());
}

HWND CRealwndMgr::OnRealWndCreate(SRealWnd* wnd) {
    if (!wnd || wnd->GetWndClass() != kPlayerClass || !wnd->GetContainer()) return 0;
    auto* player = new CObsPreviewWnd();
    HWND h = player->Create(wnd->GetContainer()->m_hWnd, WS_CHILD | WS_VISIBLE);
    if (!h) {
        delete player;
        return 0;
    }
    player->SendMessage(WM_INITDIALOG);
    wnd->SetData(player);
    return h;
}

void CRealwndMgr::OnRealWndDestroy(SRealWnd* wnd) {
    CObsPreviewWnd* player = GetPlayer(wnd);
    if (!player) return;
    wnd->SetData(nullptr);
    player->DestroyDisplay();
    player->DestroyWindow();
    delete player;
}

BOOL CRealwndMgr::OnRealWndInit(SRealWnd*) { return FALSE; }

BOOL CRealwndMgr::OnRealWndSize(SRealWnd* wnd) {
    if (CObsPreviewWnd* player = GetPlayer(wnd)) {
        const CRect rc = wnd->GetWindowRect();
        player->Resize(rc.Width(), rc.Height());
    }
    return FALSE;
}
