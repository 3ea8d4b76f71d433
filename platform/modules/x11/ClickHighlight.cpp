#include "platform/modules/x11/ClickHighlight.h"

#include <obs-module.h>

#include <algorithm>
#include <cmath>

#include "platform/modules/ModuleKeys.h"

namespace ombrilo::capture_x11 {

void SetHighlightDefaults(obs_data_t* s) {
    obs_data_set_default_bool(s, keys::kOpenAnimateLbutton, false);
    obs_data_set_default_bool(s, keys::kOpenAnimateRbutton, false);
    obs_data_set_default_int(s, keys::kColorAnimateLbutton, 0x9F00FFFF);
    obs_data_set_default_int(s, keys::kColorAnimateRbutton, 0x9F00FFFF);
    obs_data_set_default_int(s, keys::kAnimateRadiu, 20);
}

HighlightSettings ReadHighlightSettings(obs_data_t* s) {
    HighlightSettings h;
    h.left = obs_data_get_bool(s, keys::kOpenAnimateLbutton);
    h.right = obs_data_get_bool(s, keys::kOpenAnimateRbutton);
    h.leftColor = static_cast<uint32_t>(obs_data_get_int(s, keys::kColorAnimateLbutton));
    h.rightColor = static_cast<uint32_t>(obs_data_get_int(s, keys::kColorAnimateRbutton));
    // A huge radius would cost a full-frame blend per press; a screen is
    // never wider than this.
    h.radius = static_cast<int>(std::clamp<long long>(obs_data_get_int(s, keys::kAnimateRadiu), 0, 4096));
    return h;
}

void AddHighlightProperties(obs_properties_t* props) {
    obs_properties_add_bool(props, keys::kOpenAnimateLbutton, "Highlight left clicks");
    obs_properties_add_color_alpha(props, keys::kColorAnimateLbutton, "Left click colour");
    obs_properties_add_bool(props, keys::kOpenAnimateRbutton, "Highlight right clicks");
    obs_properties_add_color_alpha(props, keys::kColorAnimateRbutton, "Right click colour");
    obs_properties_add_int(props, keys::kAnimateRadiu, "Highlight radius", 1, 200, 1);
}

void BlendDisc(uint8_t* frame, int width, int height, int stride, int cx, int cy, int radius, uint32_t color) {
    const uint32_t a = color >> 24;
    if (radius <= 0 || a == 0) return;
    const uint32_t r = color & 0xff, g = (color >> 8) & 0xff, b = (color >> 16) & 0xff;
    const int y0 = std::max(0, cy - radius), y1 = std::min(height - 1, cy + radius);
    const long long r2 = static_cast<long long>(radius) * radius;
    for (int y = y0; y <= y1; ++y) {
        const long long dy = y - cy;
        const int half = static_cast<int>(std::sqrt(static_cast<double>(r2 - dy * dy)));
        const int x0 = std::max(0, cx - half), x1 = std::min(width - 1, cx + half);
        uint8_t* p = frame + static_cast<ptrdiff_t>(y) * stride + x0 * 4;
        for (int x = x0; x <= x1; ++x, p += 4) {
            p[0] = static_cast<uint8_t>((b * a + p[0] * (255 - a)) / 255);
            p[1] = static_cast<uint8_t>((g * a + p[1] * (255 - a)) / 255);
            p[2] = static_cast<uint8_t>((r * a + p[2] * (255 - a)) / 255);
        }
    }
}

ClickHighlight::~ClickHighlight() { m_listener.Stop(); }

void ClickHighlight::Update(const HighlightSettings& settings) {
    bool wanted = settings.left || settings.right;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_settings = settings;
        if (!wanted) m_clicks.clear();
    }
    if (wanted && !m_listener.running())
        m_listener.Start([this](const x11::Click& c) { OnClick(c); });
    else if (!wanted && m_listener.running())
        m_listener.Stop();
}

void ClickHighlight::OnClick(const x11::Click& click) {
    std::lock_guard<std::mutex> lock(m_lock);
    if ((click.button == 1 && m_settings.left) || (click.button == 3 && m_settings.right)) {
        m_clicks.push_back(click);
        // Only the last few can still be visible.
        while (m_clicks.size() > 32) m_clicks.pop_front();
    }
}

void ClickHighlight::Draw(uint8_t* frame, int width, int height, int stride, int originX, int originY, uint64_t nowNs,
                          double scale) {
    std::lock_guard<std::mutex> lock(m_lock);
    while (!m_clicks.empty() && m_clicks.front().timeNs + kShowNs < nowNs) m_clicks.pop_front();
    for (const x11::Click& c : m_clicks) {
        if (c.timeNs > nowNs) continue;
        uint32_t color = c.button == 1 ? m_settings.leftColor : m_settings.rightColor;
        int cx = static_cast<int>(std::lround((c.x - originX) * scale));
        int cy = static_cast<int>(std::lround((c.y - originY) * scale));
        BlendDisc(frame, width, height, stride, cx, cy, static_cast<int>(std::lround(m_settings.radius * scale)),
                  color);
    }
}

}  // namespace ombrilo::capture_x11
