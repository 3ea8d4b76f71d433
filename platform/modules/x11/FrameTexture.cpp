#include "platform/modules/x11/FrameTexture.h"

#include <obs-module.h>

#include <utility>

namespace ombrilo::capture_x11 {

uint8_t *FrameTexture::BeginWrite(int width, int height)
{
    Buffer &b = buffers_[back_];
    b.width = width;
    b.height = height;
    b.data.resize(static_cast<size_t>(width) * height * 4);
    return b.data.data();
}

void FrameTexture::EndWrite()
{
    std::lock_guard<std::mutex> lock(lock_);
    std::swap(back_, ready_);
    fresh_ = true;
}

gs_texture_t *FrameTexture::Texture()
{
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
    const Buffer &b = buffers_[front_];
    if (b.width <= 0 || b.height <= 0)
        return tex_;
    if (!tex_ || texWidth_ != b.width || texHeight_ != b.height) {
        if (tex_)
            gs_texture_destroy(tex_);
        tex_ = gs_texture_create(b.width, b.height, GS_BGRA, 1, nullptr, GS_DYNAMIC);
        texWidth_ = tex_ ? b.width : 0;
        texHeight_ = tex_ ? b.height : 0;
    }
    if (tex_)
        gs_texture_set_image(tex_, b.data.data(), b.width * 4, false);
    return tex_;
}

void FrameTexture::Destroy()
{
    if (tex_)
        gs_texture_destroy(tex_);
    tex_ = nullptr;
    texWidth_ = texHeight_ = 0;
}

void DrawTextureScaled(gs_texture_t *tex, uint32_t width, uint32_t height)
{
    if (!tex || !width || !height)
        return;
    const bool previous = gs_framebuffer_srgb_enabled();
    gs_enable_framebuffer_srgb(true);
    gs_effect_t *effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
    gs_eparam_t *image = gs_effect_get_param_by_name(effect, "image");
    gs_effect_set_texture_srgb(image, tex);
    while (gs_effect_loop(effect, "Draw"))
        gs_draw_sprite(tex, 0, width, height);
    gs_enable_framebuffer_srgb(previous);
}

}  // namespace ombrilo::capture_x11
