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
    AVCodecContext* dec_ = nullptr;
    AVFrame* decoded_ = nullptr;
    AVPacket* pkt_ = nullptr;
    SwsContext* sws_ = nullptr;
    // Source of the last accepted frame, for ToBgra.
    int lastFormat_ = -1;  // AVPixelFormat
    bool lastFull_ = false;
    const uint8_t* lastData_[4] = {};
    int lastLines_[4] = {};
    int lastW_ = 0, lastH_ = 0;
};

}  // namespace ombrilo::capture_v4l2
