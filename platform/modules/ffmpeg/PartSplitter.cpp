#include "platform/modules/ffmpeg/PartSplitter.h"

namespace ombrilo::capture_ffmpeg {
namespace {

constexpr uint64_t kNsPerMs = 1000000ULL;
constexpr int64_t kMiB = 1048576;

}  // namespace

void PartSplitter::Begin(uint64_t base) {
    m_part = 1;
    m_base = m_partStartTs = base;
    m_splitPending = false;
}

PartSplitter::Step PartSplitter::BeforeFrame(uint64_t ts) const {
    if (ts < m_partStartTs) return Step::Skip;
    if (m_s->limitDurationMs > 0 && ts - m_base >= static_cast<uint64_t>(m_s->limitDurationMs) * kNsPerMs)
        return Step::Limit;
    if (m_splitPending || (m_s->subsectionDurationMs > 0 &&
                           ts - m_partStartTs >= static_cast<uint64_t>(m_s->subsectionDurationMs) * kNsPerMs))
        return Step::Split;
    return Step::Write;
}

PartSplitter::Step PartSplitter::BeforeAudio(int64_t nextPos, int64_t partStart, int rate) const {
    // Audio-only recordings split and stop at block boundaries.
    if (m_s->limitDurationMs > 0 && nextPos >= LimitPos(rate)) return Step::Limit;
    if (m_splitPending ||
        (m_s->subsectionDurationMs > 0 && nextPos - partStart >= m_s->subsectionDurationMs * rate / 1000))
        return Step::Split;
    return Step::Write;
}

bool PartSplitter::AfterWrite(int64_t partBytes, uint64_t totalBytes) {
    if (m_s->subsectionFileSizeMiB > 0 && partBytes >= m_s->subsectionFileSizeMiB * kMiB) m_splitPending = true;
    return m_s->limitFileSizeMiB > 0 && totalBytes >= static_cast<uint64_t>(m_s->limitFileSizeMiB) * kMiB;
}

void PartSplitter::NextPart(uint64_t ts) {
    ++m_part;
    m_partStartTs = ts;
    m_splitPending = false;
}

}  // namespace ombrilo::capture_ffmpeg
