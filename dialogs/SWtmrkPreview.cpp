#include "dialogs/SWtmrkPreview.h"

#include <obs.h>

#include <QMouseEvent>

#include <algorithm>

#include "engine/IRecSrc.h"
#include "engine/IRecTask.h"
#include "platform/soui/SApp.h"

namespace SOUI {

namespace {
// Letterboxed placement of a canvas in an area.
struct Fit {
    double scale = 1;
    int x = 0, y = 0, w = 0, h = 0;
};
Fit FitCanvas(int areaW, int areaH, int canvasW, int canvasH) {
    Fit f;
    if (canvasW <= 0 || canvasH <= 0 || areaW <= 0 || areaH <= 0) return f;
    f.scale = std::min(double(areaW) / canvasW, double(areaH) / canvasH);
    f.w = int(canvasW * f.scale);
    f.h = int(canvasH * f.scale);
    f.x = (areaW - f.w) / 2;
    f.y = (areaH - f.h) / 2;
    return f;
}
}  // namespace

SWtmrkPreview::SWtmrkPreview() {
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(false);
}

SWtmrkPreview::~SWtmrkPreview() { DropDisplay(); }

void SWtmrkPreview::OnDestroy() { DropDisplay(); }

void SWtmrkPreview::SetScene(IRecTask* scene, int canvasWidth, int canvasHeight) {
    m_scene = scene;
    m_canvasWidth = canvasWidth;
    m_canvasHeight = canvasHeight;
    if (scene)
        EnsureDisplay();
    else
        DropDisplay();
}

void SWtmrkPreview::EnsureDisplay() {
    if (m_display || !m_scene || !isVisible() || width() <= 0 || height() <= 0) return;
    auto* app = SApplication::getSingletonPtr();
    gs_init_data init{};
    init.window.id = uint32_t(winId());
    init.window.display = app ? app->GetX11Display() : nullptr;
    init.cx = uint32_t(width());
    init.cy = uint32_t(height());
    init.format = GS_BGRA;
    init.zsformat = GS_ZS_NONE;
    if (!init.window.id || !init.window.display) return;
    m_display = obs_display_create(&init, m_background);
    if (m_display) obs_display_add_draw_callback(m_display, &SWtmrkPreview::Draw, this);
}

void SWtmrkPreview::DropDisplay() {
    if (!m_display) return;
    obs_display_remove_draw_callback(m_display, &SWtmrkPreview::Draw, this);
    obs_display_destroy(m_display);
    m_display = nullptr;
}

void SWtmrkPreview::Draw(void* self, uint32_t cx, uint32_t cy) {
    auto* p = static_cast<SWtmrkPreview*>(self);
    IRecTask* scene = p->m_scene;
    if (!scene || !scene->GetScene()) return;
    Fit f = FitCanvas(int(cx), int(cy), p->m_canvasWidth, p->m_canvasHeight);
    if (f.w <= 0 || f.h <= 0) return;
    gs_viewport_push();
    gs_projection_push();
    gs_ortho(0.0f, float(p->m_canvasWidth), 0.0f, float(p->m_canvasHeight), -100.0f, 100.0f);
    gs_set_viewport(f.x, f.y, f.w, f.h);
    obs_source_video_render(obs_scene_get_source(scene->GetScene()));
    gs_projection_pop();
    gs_viewport_pop();
}

void SWtmrkPreview::resizeEvent(QResizeEvent* e) {
    SWindow::resizeEvent(e);
    if (m_display)
        obs_display_resize(m_display, uint32_t(std::max(1, width())), uint32_t(std::max(1, height())));
    else
        EnsureDisplay();
}

void SWtmrkPreview::showEvent(QShowEvent* e) {
    SWindow::showEvent(e);
    EnsureDisplay();
}

bool SWtmrkPreview::ToCanvas(QPoint pt, int& x, int& y) const {
    Fit f = FitCanvas(width(), height(), m_canvasWidth, m_canvasHeight);
    if (f.w <= 0 || f.h <= 0) return false;
    x = int((pt.x() - f.x) / f.scale);
    y = int((pt.y() - f.y) / f.scale);
    return x >= 0 && y >= 0 && x < m_canvasWidth && y < m_canvasHeight;
}

void SWtmrkPreview::SelectAt(int x, int y) {
    if (!m_scene) return;
    std::string hit;
    for (IRecSrc* s : m_scene->ListInZOrder()) {
        if (!s || s->GetName() == m_fixed) continue;
        CRecRect r = m_scene->GetBoundingRect(s->GetName());
        int l = std::min(r.left, r.right), t = std::min(r.top, r.bottom);
        int rr = std::max(r.left, r.right), b = std::max(r.top, r.bottom);
        if (x >= l && x < rr && y >= t && y < b) hit = s->GetName();  // the last hit is the top-most
    }
    EventPreviewSelChanged evt(this);
    for (IRecSrc* s : m_scene->ListInZOrder()) {
        if (!s) continue;
        bool on = !hit.empty() && s->GetName() == hit;
        m_scene->Select(s->GetName(), on);
        if (on) evt.names.push_back(hit);
    }
    m_dragging = hit;
    FireEvent(evt);
}

void SWtmrkPreview::mousePressEvent(QMouseEvent* e) {
    e->accept();
    int x = 0, y = 0;
    if (e->button() != Qt::LeftButton) return;
    if (!ToCanvas(e->position().toPoint(), x, y)) x = y = -1;
    SelectAt(x, y);
    m_dragFrom = QPoint(x, y);
}

void SWtmrkPreview::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    int x = 0, y = 0;
    if (m_dragging.empty() || !m_scene || !(e->buttons() & Qt::LeftButton)) return;
    ToCanvas(e->position().toPoint(), x, y);
    m_scene->MoveBy(m_dragging, x - m_dragFrom.x(), y - m_dragFrom.y());
    m_dragFrom = QPoint(x, y);
}

void SWtmrkPreview::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    m_dragging.clear();
}

void SWtmrkPreview::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
    EventPreviewDblClick evt(this);
    FireEvent(evt);
}

}  // namespace SOUI
