#include "modes/ObsPlayer.h"

#include <graphics/matrix4.h>
#include <graphics/vec3.h>
#include <graphics/vec4.h>

#include <QCursor>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "engine/CanvasChannels.h"
#include "engine/IRecSrc.h"
#include "engine/IRecTask.h"
#include "engine/VideoPace.h"
#include "platform/soui/SApp.h"

using namespace SOUI;

namespace {

constexpr float kHandleRadius = 4.5f;  // screen pixels
constexpr float kLineThickness = 1.5f;

void SetSolidColor(float r, float g, float b) {
    gs_effect_t* effect = gs_get_effect();
    gs_eparam_t* color = effect ? gs_effect_get_param_by_name(effect, "color") : nullptr;
    if (!color) return;
    vec4 c;
    vec4_set(&c, r, g, b, 1.0f);
    gs_effect_set_vec4(color, &c);
}

void DrawTempStrip(const std::vector<std::pair<float, float>>& points) {
    gs_render_start(true);
    for (const auto& [x, y] : points) gs_vertex2f(x, y);
    gs_vertbuffer_t* vb = gs_render_save();
    if (!vb) return;
    gs_load_vertexbuffer(vb);
    gs_draw(GS_TRISTRIP, 0, 0);
    gs_vertexbuffer_destroy(vb);
}

// One side of the unit box as a strip inside the box, t screen pixels wide.
void DrawEdgeLine(float x1, float y1, float x2, float y2, float t, const vec2& scale) {
    float sx = 0.0f, sy = 0.0f;
    if (y1 == y2) sy = y1 < 0.5f ? 1.0f : -1.0f;
    if (x1 == x2) sx = x1 < 0.5f ? 1.0f : -1.0f;
    const float dx = sx * t / scale.x, dy = sy * t / scale.y;
    DrawTempStrip({{x1, y1}, {x1 + dx, y1 + dy}, {x2 + dx, y2 + dy}, {x2, y2}, {x1, y1}});
}

// The four inner edges of the unit box: left, bottom, right, top.
void DrawBoxOutline(float t, const vec2& scale) {
    const float tx = t / scale.x, ty = t / scale.y;
    DrawTempStrip({{0, 0}, {tx, 0},     {0, 1}, {tx, 1},     {tx, 1},      // left
                   {0, 1}, {0, 1 - ty}, {1, 1}, {1, 1 - ty}, {1, 1 - ty},  // bottom
                   {1, 1}, {1 - tx, 1}, {1, 0}, {1 - tx, 0}, {1 - tx, 0},  // right
                   {1, 0}, {1, ty},     {0, 0}, {0, ty},     {0, ty}});    // top
}

// A 6 x 6 px square centred on a point of the current box, drawn with the
// loaded unit-box buffer whatever the item's scale and rotation.
void DrawHandleSquare(float x, float y) {
    vec3 pos;
    vec3_set(&pos, x, y, 0.0f);
    matrix4 current;
    gs_matrix_get(&current);
    vec3_transform(&pos, &pos, &current);
    gs_matrix_push();
    gs_matrix_identity();
    gs_matrix_translate(&pos);
    gs_matrix_translate3f(-3.0f, -3.0f, 0.0f);
    gs_matrix_scale3f(6.0f, 6.0f, 1.0f);
    gs_draw(GS_TRISTRIP, 0, 0);
    gs_matrix_pop();
}

std::string ItemName(obs_sceneitem_t* item) {
    const char* name = obs_source_get_name(obs_sceneitem_get_source(item));
    return name ? name : "";
}

struct DrawContext {
    CObsPlayer* player;
    const std::string* hover;
    gs_vertbuffer_t* box;
};

struct HandleSearch {
    const std::map<std::string, bool>* lockedItems;
    float x, y, radius;
    matrix4 parent;
    uint32_t handle = kHandleNone;
    obs_sceneitem_t* found = nullptr;
};

bool FindHandlesProc(obs_scene_t*, obs_sceneitem_t* item, void* param) {
    auto* s = static_cast<HandleSearch*>(param);
    if (!obs_sceneitem_selected(item)) {
        if (obs_sceneitem_is_group(item)) {
            HandleSearch sub = *s;
            matrix4 draw;
            obs_sceneitem_get_draw_transform(item, &draw);
            matrix4_mul(&sub.parent, &draw, &s->parent);
            obs_sceneitem_group_enum_items(item, FindHandlesProc, &sub);
            s->handle = sub.handle;
            s->found = sub.found;
        }
        return true;
    }
    if (s->lockedItems->count(ItemName(item))) return true;
    static const struct {
        float x, y;
        uint32_t value;
    } points[] = {{0.0f, 0.0f, 5}, {0.5f, 0.0f, 4}, {1.0f, 0.0f, 6}, {0.0f, 0.5f, 1},
                  {1.0f, 0.5f, 2}, {0.0f, 1.0f, 9}, {0.5f, 1.0f, 8}, {1.0f, 1.0f, 10}};
    matrix4 box;
    obs_sceneitem_get_box_transform(item, &box);
    float best = s->radius;
    for (const auto& pt : points) {
        vec3 v;
        vec3_set(&v, pt.x, pt.y, 0.0f);
        vec3_transform(&v, &v, &box);
        vec3_transform(&v, &v, &s->parent);
        const float dist = std::hypot(v.x - s->x, v.y - s->y);
        if (dist < s->radius && dist < best) {
            best = dist;
            s->handle = pt.value;
            s->found = item;
        }
    }
    return true;
}

// The output channel recordings take the previewed scene from.
constexpr uint32_t kRecordedChannel = 7;

// Tells the player when it or its window is shown, hidden, minimised,
// restored, resized or moved to another window.
class VisibilityWatch : public QObject {
public:
    VisibilityWatch(CObsPlayer* player, QWidget* host) : QObject(host), m_player(player), m_host(host) {
        host->installEventFilter(this);
        Follow();
    }

    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::WindowStateChange:
            case QEvent::Resize:
            case QEvent::ParentChange:
                if (watched == m_host) Follow();
                // The widget's state is final once the event is handled.
                QMetaObject::invokeMethod(
                    this, [this] { m_player->UpdateSeen(); }, Qt::QueuedConnection);
                break;
            default: break;
        }
        return false;
    }

private:
    void Follow() {
        QWidget* top = m_host->window();
        if (top == m_top || top == m_host) return;
        if (m_top) m_top->removeEventFilter(this);
        m_top = top;
        m_top->installEventFilter(this);
    }

    CObsPlayer* m_player;
    QWidget* m_host;
    QPointer<QWidget> m_top;
};

}  // namespace

CObsPlayer::CObsPlayer(SWindow* owner) : m_owner(owner) {
    if (m_owner) {
        m_owner->GetEventSet()->addEvent(EVT_OBS_SELECT_CHANGED);
        m_owner->GetEventSet()->addEvent(EVT_OBS_LBUTTON_DBCLK);
    }
}

CObsPlayer::~CObsPlayer() {
    StopPacing();
    NeedVideo(false);
    delete m_watch;
    if (m_display && m_drawCallbackAdded) obs_display_remove_draw_callback(m_display, RenderPreview, this);
    if (m_boxBuffer) {
        obs_enter_graphics();
        gs_vertexbuffer_destroy(m_boxBuffer);
        obs_leave_graphics();
    }
    if (m_display) obs_display_destroy(m_display);
    if (m_scene) obs_scene_release(m_scene);
}

BOOL CObsPlayer::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, DWORD) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (uMsg) {
        case WM_CREATE: lResult = 0; return FALSE;
        case WM_INITDIALOG: lResult = OnInitDialog(); return TRUE;
        case WM_SIZE: OnSize(LOWORD(lParam), HIWORD(lParam)); return FALSE;
        case WM_MOUSEMOVE:
            if (IgnoresMouse()) return FALSE;
            OnMouseMove(x, y);
            return TRUE;
        case WM_LBUTTONDOWN:
            if (IgnoresMouse()) return FALSE;
            OnLButtonDown(x, y);
            return TRUE;
        case WM_LBUTTONUP:
            if (IgnoresMouse()) return FALSE;
            OnLButtonUp();
            return TRUE;
        case WM_LBUTTONDBLCLK: OnLButtonDblClk(uint32_t(wParam), x, y); return FALSE;
        case WM_DESTROY: OnDestroy(); return FALSE;
        default: return FALSE;
    }
}

LRESULT CObsPlayer::OnInitDialog() {
    if (m_display) return 0;
    const CRect rc = GetClientRect();
    gs_init_data init{};
    init.window.id = uint32_t(GetNativeWindowId());
    init.window.display = SApplication::getSingletonPtr() ? SApplication::getSingleton().GetX11Display() : nullptr;
    init.cx = uint32_t(std::max(1, int(rc.Width())));
    init.cy = uint32_t(std::max(1, int(rc.Height())));
    init.num_backbuffers = 0;
    init.format = GS_BGRA;
    init.zsformat = GS_ZS_NONE;
    init.adapter = 0;
    if (!init.window.id || !init.window.display) return 0;
    m_display = obs_display_create(&init, 0xFFE5E5E5);
    if (!m_display) return 0;
    obs_display_add_draw_callback(m_display, RenderPreview, this);
    m_drawCallbackAdded = true;
    WatchVisibility();
    obs_add_main_render_callback(PaceDisplay, this);
    m_pacingAdded = true;
    obs_enter_graphics();
    gs_render_start(true);
    gs_vertex2f(0.0f, 0.0f);
    gs_vertex2f(0.0f, 1.0f);
    gs_vertex2f(1.0f, 1.0f);
    gs_vertex2f(1.0f, 0.0f);
    gs_vertex2f(0.0f, 0.0f);
    m_boxBuffer = gs_render_save();
    obs_leave_graphics();
    return 0;
}

void CObsPlayer::OnSize(int cx, int cy) {
    if (m_display && cx > 0 && cy > 0) obs_display_resize(m_display, uint32_t(cx), uint32_t(cy));
}

void CObsPlayer::OnDestroy() {
    StopPacing();
    NeedVideo(false);
    SetScene(nullptr);
    if (m_display && m_drawCallbackAdded) obs_display_remove_draw_callback(m_display, RenderPreview, this);
    m_drawCallbackAdded = false;
}

void CObsPlayer::SetScene(IRecTask* task) {
    obs_scene_t* scene = task ? task->GetScene() : nullptr;
    if (scene) scene = obs_scene_get_ref(scene);
    obs_scene_t* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_task = task;
        old = m_scene;
        m_scene = scene;
    }
    if (old) obs_scene_release(old);
    // The display draws the scene itself; the channel is filled only while a
    // recording takes its picture from it.
    if (scene) ombrilo::engine::SetRecordedSource(kRecordedChannel, obs_scene_get_source(scene));
}

void CObsPlayer::WatchVisibility() {
    QWidget* host = GetHostWidget();
    if (!host) {
        // Nothing to watch: drawn as before, whatever is shown.
        NeedVideo(true);
        m_seen = true;
        return;
    }
    if (!m_watch) m_watch = new VisibilityWatch(this, host);
    UpdateSeen();
}

void CObsPlayer::UpdateSeen() {
    QWidget* host = GetHostWidget();
    if (!host) return;
    QWidget* top = host->window();
    const bool seen =
        host->isVisible() && host->width() > 0 && host->height() > 0 && top->isVisible() && !top->isMinimized();
    // Shown again or resized: the window holds nothing (or a stretched old
    // picture) until the next frame, so that one does not wait its turn.
    if (seen) m_drawNow = true;
    // Before the first frame is drawn: libobs idles slowly while nobody looks.
    if (seen) NeedVideo(true);
    m_seen = seen;
    if (!seen) NeedVideo(false);
}

void CObsPlayer::NeedVideo(bool need) {
    if (need == m_needsVideo) return;
    m_needsVideo = need;
    if (need)
        ombrilo::engine::NeedFullVideo();
    else
        ombrilo::engine::ReleaseFullVideo();
}

void CObsPlayer::StopPacing() {
    if (!m_pacingAdded) return;
    // Waits for a frame in progress: the callback uses this object.
    obs_remove_main_render_callback(PaceDisplay, this);
    m_pacingAdded = false;
    if (m_display) obs_display_set_enabled(m_display, m_enabled);
}

// Graphics thread, before the displays draw.
void CObsPlayer::PaceDisplay(void* param, uint32_t, uint32_t) {
    auto* self = static_cast<CObsPlayer*>(param);
    bool draw = self->m_seen && self->m_enabled;
    if (draw && !self->m_drawNow.exchange(false) && !self->m_editing && !ombrilo::engine::IsCanvasHeld()) {
        obs_video_info ovi{};
        uint32_t step = 3;
        if (obs_get_video_info(&ovi) && ovi.fps_num && ovi.fps_den)
            step = std::max<uint32_t>(1, ovi.fps_num / (ovi.fps_den * kIdleFps));
        draw = self->m_paceTick++ % step == 0;
    }
    obs_display_set_enabled(self->m_display, draw);
}

IRecTask* CObsPlayer::GetTask() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_task;
}

std::string CObsPlayer::GetHoverName() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_hoverName;
}

void CObsPlayer::SetBackgroundColor(uint32_t color) {
    if (m_display) obs_display_set_background_color(m_display, color);
}

void CObsPlayer::SetEditable(bool editable) { m_locked = !editable; }

void CObsPlayer::SetItemEditable(const std::string& sourceName, bool editable) {
    if (editable)
        m_lockedItems.erase(sourceName);
    else
        m_lockedItems[sourceName] = false;
}

void CObsPlayer::SetEnabled(bool enabled) {
    m_enabled = enabled;
    if (m_display && !m_pacingAdded) obs_display_set_enabled(m_display, enabled);
}

// Graphics thread.
void CObsPlayer::RenderPreview(void* param, uint32_t cx, uint32_t cy) {
    auto* self = static_cast<CObsPlayer*>(param);
    obs_scene_t* scene = nullptr;
    std::string hover;
    {
        std::lock_guard<std::mutex> lock(self->m_lock);
        if (self->m_scene) scene = obs_scene_get_ref(self->m_scene);
        hover = self->m_hoverName;
    }
    if (!scene) return;
    obs_source_t* source = obs_scene_get_source(scene);
    const int w = int(obs_source_get_width(source)), h = int(obs_source_get_height(source));
    const PreviewFit fit = CalcPreviewFit(w, h, int(cx), int(cy));
    self->m_previewX = fit.x;
    self->m_previewY = fit.y;
    self->m_previewScale = fit.scale;
    if (fit.scale > 0.0f) {
        const int cw = int(float(w) * fit.scale), ch = int(float(h) * fit.scale);
        gs_viewport_push();
        gs_projection_push();
        gs_ortho(0.0f, float(w), 0.0f, float(h), -100.0f, 100.0f);
        gs_set_viewport(fit.x, fit.y, cw, ch);
        obs_source_video_render(source);
        if (!self->m_locked) {
            uint32_t dw = 0, dh = 0;
            obs_display_size(self->m_display, &dw, &dh);
            gs_ortho(float(-fit.x), float(dw) - float(fit.x), float(-fit.y), float(dh) - float(fit.y), -100.0f, 100.0f);
            gs_reset_viewport();
            self->DrawSceneEditing(scene, hover);
        }
        gs_projection_pop();
        gs_viewport_pop();
        ++self->m_framesDrawn;
    }
    obs_scene_release(scene);
}

void CObsPlayer::DrawSceneEditing(obs_scene_t* scene, const std::string& hover) {
    gs_effect_t* solid = obs_get_base_effect(OBS_EFFECT_SOLID);
    gs_technique_t* tech = solid ? gs_effect_get_technique(solid, "Solid") : nullptr;
    if (!tech) return;
    vec4 red;
    vec4_set(&red, 1.0f, 0.0f, 0.0f, 1.0f);
    gs_effect_set_vec4(gs_effect_get_param_by_name(solid, "color"), &red);
    gs_technique_begin(tech);
    gs_technique_begin_pass(tech, 0);
    gs_matrix_push();
    const float scale = m_previewScale;
    gs_matrix_scale3f(scale, scale, 1.0f);
    DrawContext ctx{this, &hover, m_boxBuffer};
    obs_scene_enum_items(scene, DrawItemFrame, &ctx);
    gs_matrix_pop();
    gs_load_vertexbuffer(nullptr);
    gs_technique_end_pass(tech);
    gs_technique_end(tech);
}

bool CObsPlayer::DrawItemFrame(obs_scene_t*, obs_sceneitem_t* item, void* param) {
    auto* ctx = static_cast<DrawContext*>(param);
    if (obs_sceneitem_locked(item)) return true;
    if (!(obs_source_get_output_flags(obs_sceneitem_get_source(item)) & OBS_SOURCE_VIDEO)) return true;
    if (obs_sceneitem_is_group(item)) {
        matrix4 draw;
        obs_sceneitem_get_draw_transform(item, &draw);
        gs_matrix_push();
        gs_matrix_mul(&draw);
        obs_sceneitem_group_enum_items(item, DrawItemFrame, param);
        gs_matrix_pop();
    }
    const bool hovered = ItemName(item) == *ctx->hover;
    const bool selected = obs_sceneitem_selected(item);
    if (!hovered && !selected) return true;

    matrix4 box, inv;
    obs_sceneitem_get_box_transform(item, &box);
    matrix4_inv(&inv, &box);
    static const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto& c : corners) {
        vec3 v;
        vec3_set(&v, c[0], c[1], 0.0f);
        vec3_transform(&v, &v, &box);
        vec3_transform(&v, &v, &inv);
        // The transform cannot be undone: nothing sensible to frame.
        if (!(std::fabs(v.x - c[0]) <= 0.01f && std::fabs(v.y - c[1]) <= 0.01f)) return true;
    }
    vec2 boxScale;
    obs_sceneitem_get_box_scale(item, &boxScale);
    matrix4 current;
    gs_matrix_get(&current);
    boxScale.x *= current.x.x;
    boxScale.y *= current.y.y;
    obs_transform_info info;
    obs_sceneitem_get_info(item, &info);
    obs_sceneitem_crop crop;
    obs_sceneitem_get_crop(item, &crop);

    gs_matrix_push();
    gs_matrix_mul(&box);
    const bool cropped = crop.left > 0 || crop.top > 0 || crop.right > 0 || crop.bottom > 0;
    if (info.bounds_type == OBS_BOUNDS_NONE && cropped) {
        auto side = [&](int cropValue) {
            if (hovered && !selected)
                SetSolidColor(0.0f, 0.5f, 1.0f);
            else if (cropValue > 0)
                SetSolidColor(0.0f, 1.0f, 0.0f);
            else
                SetSolidColor(1.0f, 0.0f, 0.0f);
        };
        side(crop.left);
        DrawEdgeLine(0, 0, 0, 1, kLineThickness, boxScale);
        side(crop.top);
        DrawEdgeLine(0, 0, 1, 0, kLineThickness, boxScale);
        side(crop.right);
        DrawEdgeLine(1, 0, 1, 1, kLineThickness, boxScale);
        side(crop.bottom);
        DrawEdgeLine(0, 1, 1, 1, kLineThickness, boxScale);
    } else {
        if (selected)
            SetSolidColor(1.0f, 0.0f, 0.0f);
        else
            SetSolidColor(0.0f, 0.5f, 1.0f);
        DrawBoxOutline(kLineThickness, boxScale);
    }
    gs_load_vertexbuffer(ctx->box);
    SetSolidColor(1.0f, 0.0f, 0.0f);
    if (selected) {
        static const float handles[8][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        for (const auto& h : handles) DrawHandleSquare(h[0], h[1]);
    }
    gs_matrix_pop();
    return true;
}

// Editing (UI thread).

bool CObsPlayer::IgnoresMouse() const {
    // Before the first frame there is no scale to convert points with.
    return m_locked || !m_task || !(m_previewScale > 0.0f);
}

CObsPlayer::ScenePoint CObsPlayer::ClientToScene(int x, int y) const {
    const float scale = m_previewScale;
    if (!(scale > 0.0f)) return {};
    return {float(x - m_previewX) / scale, float(y - m_previewY) / scale};
}

IRecSrc* CObsPlayer::ItemAt(ScenePoint p) {
    if (!m_task) return nullptr;
    IRecSrc* hit = nullptr;
    for (IRecSrc* src : m_task->ListInZOrder()) {
        const std::string name = src->GetName();
        if (m_lockedItems.count(name)) continue;
        CRecRect r = m_task->GetBoundingRect(name);
        if (r.left > r.right) std::swap(r.left, r.right);
        if (r.top > r.bottom) std::swap(r.top, r.bottom);
        if (float(r.left) <= p.x && p.x <= float(r.right) && float(r.top) <= p.y && p.y <= float(r.bottom)) hit = src;
    }
    return hit;
}

IRecSrc* CObsPlayer::FindHandleAt(ScenePoint p) {
    if (!m_scene || !m_task) return nullptr;
    const float scale = m_previewScale;
    HandleSearch search{&m_lockedItems, p.x, p.y, scale > 0.0f ? kHandleRadius / scale : 0.0f, {}};
    matrix4_identity(&search.parent);
    obs_scene_enum_items(m_scene, FindHandlesProc, &search);
    m_handleState = search.handle;
    if (search.handle != kHandleNone) return m_task->FindSource(ItemName(search.found));
    IRecSrc* item = ItemAt(p);
    if (item) m_handleState = kHandleMove;
    return item;
}

void CObsPlayer::SelectByName(const std::string& name) {
    if (!m_task) return;
    for (IRecSrc* src : m_task->ListInZOrder()) {
        const std::string n = src->GetName();
        m_task->Select(n, !name.empty() && n == name);
    }
    FireSelectChanged();
}

void CObsPlayer::SelectAt(ScenePoint p) {
    IRecSrc* item = ItemAt(p);
    SelectByName(item ? item->GetName() : std::string());
}

void CObsPlayer::FireSelectChanged() {
    if (!m_owner || !m_task) return;
    SEvtObsSelectChanged evt(m_owner);
    if (IRecSrc* selected = m_task->GetSelected()) evt.names.push_back(selected->GetName());
    m_owner->FireEvent(evt);
}

void CObsPlayer::UpdateCursor(uint32_t handleState) {
    uint32_t state = handleState;
    if (IRecSrc* selected = m_task ? m_task->GetSelected() : nullptr) {
        const CRecItemInfo info = m_task->GetItemInfo(selected->GetName());
        state = RotateHandleFlags(handleState, int(info.rotation), info.scaleX < 0.0f, info.scaleY < 0.0f);
    }
    Qt::CursorShape shape;
    switch (state) {
        case kHandleNone: shape = Qt::ArrowCursor; break;
        case kHandleLeft:
        case kHandleRight: shape = Qt::SizeHorCursor; break;
        case kHandleTop:
        case kHandleBottom: shape = Qt::SizeVerCursor; break;
        case kHandleLeft | kHandleTop:
        case kHandleRight | kHandleBottom: shape = Qt::SizeFDiagCursor; break;
        case kHandleRight | kHandleTop:
        case kHandleLeft | kHandleBottom: shape = Qt::SizeBDiagCursor; break;
        case kHandleMove: shape = Qt::SizeAllCursor; break;
        default: return;
    }
    if (QWidget* w = GetHostWidget()) w->setCursor(QCursor(shape));
}

void CObsPlayer::OnLButtonDown(int x, int y) {
    m_mouseDown = true;
    m_editing = true;
    ScenePoint p = ClientToScene(x, y);
    m_dragStart = {std::roundf(p.x), std::roundf(p.y)};
    IRecSrc* item = FindHandleAt(m_dragStart);
    SelectByName(item ? item->GetName() : std::string());
    UpdateCursor(m_handleState);
}

void CObsPlayer::OnMouseMove(int x, int y) {
    const ScenePoint raw = ClientToScene(x, y);
    const ScenePoint p{std::roundf(raw.x), std::roundf(raw.y)};
    UpdateCursor(m_handleState);
    if (!m_mouseDown) {
        IRecSrc* item = ItemAt(p);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_hoverName = item ? item->GetName() : std::string();
        }
        FindHandleAt(p);
        UpdateCursor(m_handleState);
        return;
    }
    if (m_handleState == kHandleNone) return;
    if (m_handleState == kHandleMove)
        MoveSelected(p);
    else
        ResizeSelected(raw);
}

void CObsPlayer::OnLButtonUp() {
    m_mouseDown = false;
    m_editing = false;
}

void CObsPlayer::OnLButtonDblClk(uint32_t flags, int x, int y) {
    if (!m_owner) return;
    SEvtObsLButtonDbClk evt(m_owner);
    evt.flags = flags;
    evt.x = x;
    evt.y = y;
    m_owner->FireEvent(evt);
}

void CObsPlayer::MoveSelected(ScenePoint p) {
    int dx = int(std::roundf(p.x - m_dragStart.x)), dy = int(std::roundf(p.y - m_dragStart.y));
    IRecSrc* selected = m_task->GetSelected();
    if (!selected) return;
    const std::string name = selected->GetName();
    CRecRect r = m_task->GetBoundingRect(name);
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    const auto [cw, ch] = m_task->GetSize();
    const int left = r.left + dx, right = r.right + dx, top = r.top + dy, bottom = r.bottom + dy;
    if (left < 0)
        dx += 0 - left;
    else if (right > cw)
        dx += cw - right;
    if (top < 0)
        dy += 0 - top;
    else if (bottom > ch)
        dy += ch - bottom;
    m_task->MoveBy(name, dx, dy);
    m_dragStart = p;
}

void CObsPlayer::ResizeSelected(ScenePoint q) {
    if (m_handleState == kHandleNone || !m_task) return;
    IRecSrc* selected = m_task->GetSelected();
    if (!selected) return;
    const std::string name = selected->GetName();
    CRecItemInfo info = m_task->GetItemInfo(name);
    const float oldScaleX = info.scaleX, oldScaleY = info.scaleY;
    const int rot = int(m_task->GetRotation(name));
    const uint32_t g = RotateHandleFlags(m_handleState, rot, false, false);
    const CRecSize size = selected->GetSize();
    int w = int(size.width), h = int(size.height);
    SwapSizeForRotation(rot, w, h);
    const CRecRect old = m_task->GetBoundingRect(name);
    const auto [cw, ch] = m_task->GetSize();
    const CRecRect n = CalcResizeRect(g, old, q.x, q.y, w, h, cw, ch);
    const float fw = float(n.Width()) / float(old.Width()), fh = float(n.Height()) / float(old.Height());
    const float fwRot = float(n.Height()) / float(old.Height()), fhRot = float(n.Width()) / float(old.Width());
    switch (rot % 360) {
        case 0:
            info.scaleX *= fw, info.scaleY *= fh;
            info.posX += float(n.left - old.left), info.posY += float(n.top - old.top);
            break;
        case 180:
            info.scaleX *= fw, info.scaleY *= fh;
            info.posX += float(n.right - old.right), info.posY += float(n.bottom - old.bottom);
            break;
        case 90:
            info.scaleX *= fwRot, info.scaleY *= fhRot;
            info.posX += float(n.right - old.right), info.posY += float(n.top - old.top);
            break;
        case 270:
            info.scaleX *= fwRot, info.scaleY *= fhRot;
            info.posX += float(n.left - old.left), info.posY += float(n.bottom - old.bottom);
            break;
        default: break;
    }
    // An empty old box divides by 0: keep the old scale rather than store
    // an infinite or undefined one.
    if (info.scaleX == 0.0f || !std::isfinite(info.scaleX)) info.scaleX = oldScaleX;
    if (info.scaleY == 0.0f || !std::isfinite(info.scaleY)) info.scaleY = oldScaleY;
    m_task->SetItemInfo(name, info);
}
