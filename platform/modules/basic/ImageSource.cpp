// "image_source": an image file through libobs's own loader (PNG, JPEG,
// BMP, GIF with animation). "unload" frees the texture while hidden.
#include <graphics/image-file.h>
#include <obs-module.h>

#include <atomic>
#include <string>

#include "platform/modules/ModuleKeys.h"

namespace ombrilo::capture_basic {

namespace {

struct ImageSource {
    obs_source_t* source = nullptr;
    std::string file;
    bool unload = false;
    bool loaded = false;
    gs_image_file4_t image = {};
    // The size outlives an unload, so the source keeps its place.
    std::atomic<uint32_t> width{0}, height{0};
    uint64_t lastTickNs = 0;

    void load() {
        free();
        if (file.empty()) {
            width = height = 0;
            return;
        }
        gs_image_file4_init(&image, file.c_str(), GS_IMAGE_ALPHA_PREMULTIPLY_SRGB);
        obs_enter_graphics();
        gs_image_file4_init_texture(&image);
        obs_leave_graphics();
        loaded = image.image3.image2.image.loaded;
        if (loaded) {
            width = image.image3.image2.image.cx;
            height = image.image3.image2.image.cy;
        } else {
            blog(LOG_WARNING, "image source: cannot load '%s'", file.c_str());
            width = height = 0;
        }
    }

    void free() {
        obs_enter_graphics();
        gs_image_file4_free(&image);
        obs_leave_graphics();
        image = {};
        loaded = false;
    }
};

void Update(void* data, obs_data_t* s) {
    auto* img = static_cast<ImageSource*>(data);
    std::string file = obs_data_get_string(s, keys::kFile);
    img->unload = obs_data_get_bool(s, keys::kUnload);
    const bool changed = file != img->file;
    img->file = file;
    if (changed) {
        img->load();  // also measures the new file
        img->lastTickNs = 0;
    }
    const bool keep = !img->unload || obs_source_showing(img->source);
    if (!keep && img->loaded)
        img->free();
    else if (keep && !img->loaded && !changed && !img->file.empty())
        img->load();
}

void Tick(void* data, float seconds) {
    auto* img = static_cast<ImageSource*>(data);
    if (!img->loaded || !img->image.image3.image2.image.is_animated_gif) return;
    const uint64_t now = obs_get_video_frame_time();
    if (!img->lastTickNs) img->lastTickNs = now;
    if (gs_image_file4_tick(&img->image, now - img->lastTickNs)) {
        obs_enter_graphics();
        gs_image_file4_update_texture(&img->image);
        obs_leave_graphics();
    }
    img->lastTickNs = now;
}

void Render(void* data, gs_effect_t*) {
    auto* img = static_cast<ImageSource*>(data);
    gs_texture_t* tex = img->loaded ? img->image.image3.image2.image.texture : nullptr;
    if (!tex) return;
    const bool previous = gs_framebuffer_srgb_enabled();
    gs_enable_framebuffer_srgb(true);
    gs_blend_state_push();
    // The loader premultiplied the alpha.
    gs_blend_function(GS_BLEND_ONE, GS_BLEND_INVSRCALPHA);
    gs_effect_t* effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
    gs_eparam_t* param = gs_effect_get_param_by_name(effect, "image");
    gs_effect_set_texture_srgb(param, tex);
    while (gs_effect_loop(effect, "Draw")) gs_draw_sprite(tex, 0, img->width, img->height);
    gs_blend_state_pop();
    gs_enable_framebuffer_srgb(previous);
}

}  // namespace

void RegisterImageSource() {
    obs_source_info info = {};
    info.id = keys::kImageSourceId;
    info.type = OBS_SOURCE_TYPE_INPUT;
    info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_CUSTOM_DRAW | OBS_SOURCE_SRGB;
    info.icon_type = OBS_ICON_TYPE_IMAGE;
    info.get_name = [](void*) { return "Image"; };
    info.create = [](obs_data_t* s, obs_source_t* source) -> void* {
        auto* img = new ImageSource;
        img->source = source;
        Update(img, s);
        return img;
    };
    info.destroy = [](void* d) {
        auto* img = static_cast<ImageSource*>(d);
        img->free();
        delete img;
    };
    info.update = Update;
    info.show = [](void* d) {
        auto* img = static_cast<ImageSource*>(d);
        if (!img->loaded) img->load();
    };
    info.hide = [](void* d) {
        auto* img = static_cast<ImageSource*>(d);
        if (img->unload) img->free();
    };
    info.get_width = [](void* d) { return static_cast<ImageSource*>(d)->width.load(); };
    info.get_height = [](void* d) { return static_cast<ImageSource*>(d)->height.load(); };
    info.video_tick = Tick;
    info.video_render = Render;
    info.get_defaults = [](obs_data_t* s) {
        obs_data_set_default_string(s, keys::kFile, "");
        obs_data_set_default_bool(s, keys::kUnload, false);
    };
    info.get_properties = [](void*) {
        obs_properties_t* p = obs_properties_create();
        obs_properties_add_path(p, keys::kFile, "Image file", OBS_PATH_FILE,
                                "Images (*.png *.jpg *.jpeg *.bmp *.gif *.tga *.webp);;All files (*)", nullptr);
        obs_properties_add_bool(p, keys::kUnload, "Unload the image while it is not shown");
        return p;
    };
    obs_register_source(&info);
}

}  // namespace ombrilo::capture_basic
