// "color_source": a plain rectangle of "width" x "height" in "color"
// (0xAABBGGRR, alpha honoured).
#include <obs-module.h>

#include <algorithm>
#include <atomic>

#include "platform/modules/ModuleKeys.h"

namespace ombrilo::capture_basic {

namespace {

struct ColorSource {
    std::atomic<uint32_t> color{0xFFFFFFFF};
    std::atomic<uint32_t> width{0}, height{0};
};

uint32_t ClampSize(long long v) { return static_cast<uint32_t>(std::clamp<long long>(v, 0, 16384)); }

void Update(void* data, obs_data_t* s) {
    auto* c = static_cast<ColorSource*>(data);
    c->color = static_cast<uint32_t>(obs_data_get_int(s, keys::kColor));
    // The engine writes the size as doubles; obs_data converts.
    c->width = ClampSize(obs_data_get_int(s, keys::kWidth));
    c->height = ClampSize(obs_data_get_int(s, keys::kHeight));
}

void Render(void* data, gs_effect_t*) {
    auto* c = static_cast<ColorSource*>(data);
    const uint32_t w = c->width, h = c->height;
    if (!w || !h) return;
    gs_effect_t* solid = obs_get_base_effect(OBS_EFFECT_SOLID);
    gs_eparam_t* param = gs_effect_get_param_by_name(solid, "color");
    vec4 color;
    vec4_from_rgba_srgb(&color, c->color);
    const bool previous = gs_framebuffer_srgb_enabled();
    gs_enable_framebuffer_srgb(true);
    gs_effect_set_vec4(param, &color);
    while (gs_effect_loop(solid, "Solid")) gs_draw_sprite(nullptr, 0, w, h);
    gs_enable_framebuffer_srgb(previous);
}

}  // namespace

void RegisterColorSource() {
    obs_source_info info = {};
    info.id = keys::kColorSourceId;
    info.type = OBS_SOURCE_TYPE_INPUT;
    info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_CUSTOM_DRAW | OBS_SOURCE_SRGB;
    info.icon_type = OBS_ICON_TYPE_COLOR;
    info.get_name = [](void*) { return "Colour"; };
    info.create = [](obs_data_t* s, obs_source_t*) -> void* {
        auto* c = new ColorSource;
        Update(c, s);
        return c;
    };
    info.destroy = [](void* d) { delete static_cast<ColorSource*>(d); };
    info.update = Update;
    info.get_width = [](void* d) { return static_cast<ColorSource*>(d)->width.load(); };
    info.get_height = [](void* d) { return static_cast<ColorSource*>(d)->height.load(); };
    info.video_render = Render;
    info.get_defaults = [](obs_data_t* s) {
        obs_data_set_default_int(s, keys::kColor, 0xFFFFFFFF);
        obs_data_set_default_int(s, keys::kWidth, 400);
        obs_data_set_default_int(s, keys::kHeight, 400);
    };
    info.get_properties = [](void*) {
        obs_properties_t* p = obs_properties_create();
        obs_properties_add_color_alpha(p, keys::kColor, "Colour");
        obs_properties_add_int(p, keys::kWidth, "Width", 0, 16384, 1);
        obs_properties_add_int(p, keys::kHeight, "Height", 0, 16384, 1);
        return p;
    };
    obs_register_source(&info);
}

}  // namespace ombrilo::capture_basic
