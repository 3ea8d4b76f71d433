#pragma once
// Click highlight shared by the capture sources: listens for button presses
// (only while a button is switched on) and paints a translucent disc at each
// recent press into captured frames.
#include "platform/x11/ClickListener.h"

#include <cstdint>
#include <deque>
#include <mutex>

struct obs_data;
typedef struct obs_data obs_data_t;
struct obs_properties;
typedef struct obs_properties obs_properties_t;

namespace ombrilo::capture_x11 {

struct HighlightSettings {
    bool left = false, right = false;
    uint32_t leftColor = 0x9F00FFFF, rightColor = 0x9F00FFFF;  // 0xAABBGGRR
    int radius = 20;
    bool operator==(const HighlightSettings&) const = default;
};

// The keys "open_animate_lbutton", "open_animate_rbutton",
// "color_animate_lbutton", "color_animate_rbutton" and "animate_radiu".
void SetHighlightDefaults(obs_data_t* settings);
HighlightSettings ReadHighlightSettings(obs_data_t* settings);
void AddHighlightProperties(obs_properties_t* props);

// Blends a disc of colour (0xAABBGGRR) into a BGRA frame.
void BlendDisc(uint8_t* frame, int width, int height, int stride, int cx, int cy, int radius, uint32_t color);

class ClickHighlight {
public:
    // How long a press stays visible.
    static constexpr uint64_t kShowNs = 400'000'000;

    ~ClickHighlight();
    // Starts or stops listening as the settings ask; cheap when unchanged.
    void Update(const HighlightSettings& settings);
    // Paints the presses of the last kShowNs into a frame that shows the
    // root area starting at (originX, originY), scaled by scale.
    void Draw(uint8_t* frame, int width, int height, int stride, int originX, int originY, uint64_t nowNs,
              double scale = 1.0);
    // A press as the listener reports it; public for the listener callback.
    void OnClick(const x11::Click& click);

private:
    std::mutex m_lock;
    HighlightSettings m_settings;
    std::deque<x11::Click> m_clicks;
    x11::ClickListener m_listener;
};

}  // namespace ombrilo::capture_x11
