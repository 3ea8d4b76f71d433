#pragma once
// The video encoder of one output file: picks and opens the encoder (the
// named one, often a hardware one, then the codec id as fallback), brings
// libobs's frames to the encoder's format (converted, through the GIF palette
// filter, or uploaded to VA-API surfaces) and hands the packets it produces
// to the muxer.

#include "platform/modules/ffmpeg/MediaPlan.h"
#include "platform/modules/ffmpeg/OutputError.h"
#include "platform/modules/ffmpeg/PacketWriter.h"

struct SwsContext;
struct AVFilterGraph;
struct AVFilterContext;

namespace ombrilo::capture_ffmpeg {

class VideoEncoder {
public:
    VideoEncoder() = default;
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // On the first part the plan's video codec and formats are fixed.
    bool Open(MediaPlan& plan, OutputError& error);
    // frame: plan.srcFormat at plan.srcWidth x srcHeight, pts in plan.timeBase.
    bool Send(AVFrame* frame, const PacketWriter& write);
    // Sends what the encoder (and filter) still hold.
    bool Flush(const PacketWriter& write);
    void Close();

    AVCodecContext* Context() const { return m_ctx; }
    bool Opened() const { return m_ctx != nullptr; }

private:
    bool OpenPaletteFilter(const MediaPlan& plan);
    bool DrainFilter(const PacketWriter& write);
    bool Drain(const PacketWriter& write);

    OutputError* m_error = nullptr;
    AVCodecContext* m_ctx = nullptr;
    SwsContext* m_sws = nullptr;
    AVFrame* m_conv = nullptr;
    AVFrame* m_upload = nullptr;  // GPU surface for VA-API encoders
    AVFilterGraph* m_graph = nullptr;
    AVFilterContext* m_bufferSrc = nullptr;
    AVFilterContext* m_bufferSink = nullptr;
    AVFrame* m_filtered = nullptr;
    AVPacket* m_pkt = nullptr;
};

}  // namespace ombrilo::capture_ffmpeg
