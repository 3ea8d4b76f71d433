#pragma once
// The capture module's side of the direct road (platform/modules/DirectFrames.h):
// a tap grabs on the caller's thread, over its own X connection, draws the
// pointer and the click highlight, and converts once into the caller's frame
// with libswscale.
#include <obs.h>

#include <cstdint>
#include <functional>

#include "platform/modules/DirectFrames.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

struct AVFrame;
struct SwsContext;

namespace ombrilo::capture_x11 {

class ClickHighlight;

// BGRx pictures into encoder frames: threaded, one context kept while the
// sizes, format and colours stay the same.
class FrameConverter {
public:
    FrameConverter();
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;
    // Scales when the picture's size differs from the frame's.
    bool Convert(const uint8_t* bgrx, int width, int height, int stride, AVFrame* dst);

private:
    SwsContext* m_sws = nullptr;
    AVFrame* m_src = nullptr;
    int m_srcW = 0, m_srcH = 0, m_dstW = 0, m_dstH = 0;
    int m_dstFormat = -1;
    AVColorSpace m_space = AVCOL_SPC_UNSPECIFIED;
    AVColorRange m_range = AVCOL_RANGE_UNSPECIFIED;
};

// What a screen tap grabs, read from its source at every frame.
struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;  // root coordinates, crop applied
    bool cursor = true;
    bool plain = false;  // XGetImage instead of MIT-SHM
};

// What a window tap grabs.
struct WindowArea {
    unsigned long window = 0;  // XID, 0 while the source has none
    bool cursor = true;
};

// Each grab, pointer and highlight drawn in, also goes to `share` when given:
// BGRx rows, width, height, stride; a null picture when the tap closes.
using ShareGrab = std::function<void(const uint8_t*, int, int, int)>;

direct::FrameTap* OpenScreenTap(std::function<bool(ScreenArea&)> where, ClickHighlight* highlight,
                                ShareGrab share = nullptr);
direct::FrameTap* OpenWindowTap(std::function<bool(WindowArea&)> where, ClickHighlight* highlight,
                                ShareGrab share = nullptr);

// Adds the "open_frame_tap" proc to a source; open answers it (null: no tap).
void AddFrameTapProc(obs_source_t* source, direct::FrameTap* (*open)(void* data, const direct::Crop& crop), void* data);

}  // namespace ombrilo::capture_x11
