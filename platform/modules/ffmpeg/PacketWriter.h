#pragma once
// How an encoder hands its packets to the muxer of its file.

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <obs-defs.h>

#include <functional>

#include "platform/modules/ffmpeg/OutputError.h"

namespace ombrilo::capture_ffmpeg {

// Takes one encoded packet (in the encoder's time base); false stops encoding.
using PacketWriter = std::function<bool(AVPacket*)>;

// Hands every packet the encoder has ready to write (pkt is scratch space).
inline bool DrainEncoder(AVCodecContext* ctx, AVPacket* pkt, const PacketWriter& write, OutputError& error) {
    for (;;) {
        const int ret = avcodec_receive_packet(ctx, pkt);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return true;
        if (ret < 0) return error.Set(OBS_OUTPUT_ENCODE_ERROR, "Encoding failed", ret);
        const bool ok = write(pkt);
        av_packet_unref(pkt);
        if (!ok) return false;
    }
}

}  // namespace ombrilo::capture_ffmpeg
