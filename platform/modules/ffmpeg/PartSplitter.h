#pragma once
// Splitting and limits: decides when a recording moves on to its next part
// (by time or by size) and when it stops by itself (by time or by total size).

#include <cstdint>

#include "platform/modules/ffmpeg/OutputSettings.h"

namespace ombrilo::capture_ffmpeg {

class PartSplitter {
public:
    enum class Step { Write, Skip, Split, Limit };

    explicit PartSplitter(const OutputSettings& settings) : m_s(&settings) {}

    // The recording (and its first part) starts at base.
    void Begin(uint64_t base);
    // For a video frame at ts.
    Step BeforeFrame(uint64_t ts) const;
    // For audio of an audio-only recording: nextPos is the next sample's
    // position, partStart where the part began (both in samples at rate).
    Step BeforeAudio(int64_t nextPos, int64_t partStart, int rate) const;
    // After writing: the part's and the whole recording's bytes so far.
    // True when the size limit is reached.
    bool AfterWrite(int64_t partBytes, uint64_t totalBytes);
    // The next part begins at ts.
    void NextPart(uint64_t ts);

    // Where an audio-only recording's duration limit cuts it, in samples.
    int64_t LimitPos(int rate) const { return m_s->limitDurationMs * rate / 1000; }

    int Part() const { return m_part; }
    uint64_t PartStartTs() const { return m_partStartTs; }
    uint64_t Base() const { return m_base; }

private:
    const OutputSettings* m_s;
    int m_part = 1;
    uint64_t m_base = 0;
    uint64_t m_partStartTs = 0;
    bool m_splitPending = false;
};

}  // namespace ombrilo::capture_ffmpeg
