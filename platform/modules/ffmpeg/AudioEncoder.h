#pragma once
// The audio encoder of one output file: opens it from the plan and hands the
// packets it produces to the muxer.

#include "platform/modules/ffmpeg/MediaPlan.h"
#include "platform/modules/ffmpeg/OutputError.h"
#include "platform/modules/ffmpeg/PacketWriter.h"

namespace ombrilo::capture_ffmpeg {

class AudioEncoder {
public:
    AudioEncoder() = default;
    ~AudioEncoder();
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;

    bool Open(const MediaPlan& plan, OutputError& error);
    // frame: plan.sampleFormat, FrameSize() samples (fewer at the end),
    // pts in 1/sampleRate.
    bool Send(AVFrame* frame, const PacketWriter& write);
    bool Flush(const PacketWriter& write);
    void Close();

    int FrameSize() const { return m_frameSize; }
    AVCodecContext* Context() const { return m_ctx; }
    bool Opened() const { return m_ctx != nullptr; }

private:
    bool Drain(const PacketWriter& write);

    OutputError* m_error = nullptr;
    AVCodecContext* m_ctx = nullptr;
    AVPacket* m_pkt = nullptr;
    int m_frameSize = 1024;
};

}  // namespace ombrilo::capture_ffmpeg
