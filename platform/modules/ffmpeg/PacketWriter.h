#pragma once
// How an encoder hands its packets to the muxer of its file.

#include <functional>

struct AVPacket;

namespace ombrilo::capture_ffmpeg {

// Takes one encoded packet (in the encoder's time base); false stops encoding.
using PacketWriter = std::function<bool(AVPacket*)>;

}  // namespace ombrilo::capture_ffmpeg
