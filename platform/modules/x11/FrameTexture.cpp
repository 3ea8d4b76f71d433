#include "platform/modules/x11/FrameTexture.h"

#include <obs-module.h>

#include <utility>

namespace ombrilo::capture_x11 {

uint8_t* FrameTexture::BeginWrite(int width, int height) {
    Buffer& b = buffers_[back_];
    b.width = width;
    b.height = height;
    b.data.resize(static_cast<size_t>(width) * height * 4);
    return b.data.data();
}

void FrameTexture::EndWrite() {
    std::lock_guard<std::mutex> lock(lock_);
    std::swap(back_, ready_);
    fresh_ = true;
}

gs_texture_t* FrameTexture::Texture() {
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (fresh_) {
            std::swap(ready_, front_);
            fresh_ = false;
        } else {
            return tex_;
        }
    }
    // front_ is only touched by this thread between swaps.
    const Buffer& b = buffers_[front_];
    if (b.width <= 0 || b.height <= 0) return tex_;
    if (!tex_ || texWidth_ != b.width || texHeight_ != b.height) {
        if (tex_) gs_texture_destroy(tex_);
        tex_ = gs_texture_create(b.width, b.height, GS_BGRA, 1, nullptr, GS_DYNAMIC);
        texWidth_ = tex_ ? b.width : 0;
        texHeight_ = tex_ ? b.height : 0;
    }
    if (tex_) gs_texture_set_image(tex_, b.data.data(), b.width * 4, false);
    return tex_;
}

void FrameTexture::Destroy() {
    if (tex_) gs_texture_destroy(tex_);
    tex_ = nullptr;
    texWidth_ = texHeight_ = 0;
}

void DrawTextureScaled(gs_texture_t* tex, uint32_t width, uint32_t height) {
    if (!tex || !width || !height) return;
    // Screen pixels pass through as they are (no sRGB decode and encode):
    // on a software renderer that round trip costs a quarter of a core at
    // 720p30, and a 1:1 capture gains nothing from it.
    gs_effect_t* effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
    gs_effect_set_texture(gs_effect_get_param_by_name(effect, "image"), tex);
    while (gs_effect_loop(effect, "Draw")) gs_draw_sprite(tex, 0, width, height);
}

}  // namespace ombrilo::capture_x11
