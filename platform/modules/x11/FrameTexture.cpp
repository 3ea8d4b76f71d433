#include "platform/modules/x11/FrameTexture.h"

#include <obs-module.h>

#include <utility>

namespace ombrilo::capture_x11 {

uint8_t* FrameTexture::BeginWrite(int width, int height) {
    Buffer& b = m_buffers[m_back];
    b.width = width;
    b.height = height;
    b.data.resize(static_cast<size_t>(width) * height * 4);
    return b.data.data();
}

void FrameTexture::EndWrite() {
    std::lock_guard<std::mutex> lock(m_lock);
    std::swap(m_back, m_ready);
    m_fresh = true;
}

gs_texture_t* FrameTexture::Texture() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_fresh) {
            std::swap(m_ready, m_front);
            m_fresh = false;
        } else {
            return m_tex;
        }
    }
    // m_front is only touched by this thread between swaps.
    const Buffer& b = m_buffers[m_front];
    if (b.width <= 0 || b.height <= 0) return m_tex;
    if (!m_tex || m_texWidth != b.width || m_texHeight != b.height) {
        if (m_tex) gs_texture_destroy(m_tex);
        m_tex = gs_texture_create(b.width, b.height, GS_BGRA, 1, nullptr, GS_DYNAMIC);
        m_texWidth = m_tex ? b.width : 0;
        m_texHeight = m_tex ? b.height : 0;
    }
    if (m_tex) gs_texture_set_image(m_tex, b.data.data(), b.width * 4, false);
    return m_tex;
}

void FrameTexture::Destroy() {
    if (m_tex) gs_texture_destroy(m_tex);
    m_tex = nullptr;
    m_texWidth = m_texHeight = 0;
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
