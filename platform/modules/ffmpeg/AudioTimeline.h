#pragma once
// The recording's sample timeline: audio blocks are placed by their
// timestamps (holes filled with silence, overlaps cut), and cut into frames of
// the encoder's size up to a given position.

#include <cstdint>

#include "platform/modules/ffmpeg/FrameIntake.h"
#include "platform/modules/ffmpeg/MediaPlan.h"

struct AVAudioFifo;

namespace ombrilo::capture_ffmpeg {

class MediaFile;

class AudioTimeline {
public:
    AudioTimeline() = default;
    ~AudioTimeline();
    AudioTimeline(const AudioTimeline&) = delete;
    AudioTimeline& operator=(const AudioTimeline&) = delete;

    bool Open(const MediaPlan& plan);
    void Close();

    // Adds a block that starts at sample position pos.
    bool Append(const AudioItem& item, int64_t pos);
    // Encodes whole frames up to untilPos into file; final: also the rest,
    // as a short (or silence-padded) last frame.
    bool EncodeUntil(MediaFile& file, int64_t untilPos, bool final);
    // A new part begins at position cut (or where the encoded audio ends).
    void StartPart(int64_t cut);

    int BytesPerSample() const { return m_bytesPerSample; }  // per plane
    int Planes() const { return m_planes; }
    int64_t NextPos() const { return m_nextPos; }
    int64_t PartStart() const { return m_partStart; }

private:
    const MediaPlan* m_plan = nullptr;
    AVAudioFifo* m_fifo = nullptr;
    int m_bytesPerSample = 0;  // per plane
    int m_planes = 1;
    int64_t m_fifoStartPos = 0;  // timeline position of the fifo's first sample
    int64_t m_nextPos = 0;       // position of the next sample to append
    int64_t m_partStart = 0;
};

}  // namespace ombrilo::capture_ffmpeg
