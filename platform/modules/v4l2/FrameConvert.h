#pragma once
// Turns camera frames into libobs frames (MJPEG decoded with libavcodec) and,
// for the preview's frame sink, into BGRA.
#include "CameraBackend.h"

#include <obs-module.h>

#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace ombrilo::capture_v4l2 {

class FrameConvert {
public:
    FrameConvert();
    ~FrameConvert();
    FrameConvert(const FrameConvert&) = delete;
    FrameConvert& operator=(const FrameConvert&) = delete;

    // Fills `out` (pointing into the frame or into internal buffers, valid
    // until the next call). False for frames that cannot be used (corrupt
    // JPEG, short buffer).
    bool ToObs(const Frame& in, obs_source_frame& out);
    // BGRA of the last frame ToObs accepted.
    bool ToBgra(std::vector<uint8_t>& bgra, int& w, int& h);

private:
    AVCodecContext* m_dec = nullptr;
    AVFrame* m_decoded = nullptr;
    AVPacket* m_pkt = nullptr;
    SwsContext* m_sws = nullptr;
    // Source of the last accepted frame, for ToBgra.
    int m_lastFormat = -1;  // AVPixelFormat
    bool m_lastFull = false;
    const uint8_t* m_lastData[4] = {};
    int m_lastLines[4] = {};
    int m_lastW = 0, m_lastH = 0;
};

}  // namespace ombrilo::capture_v4l2
