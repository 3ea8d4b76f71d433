#include "platform/modules/ffmpeg/FrameIntake.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
}

#include <util/platform.h>

#include <chrono>
#include <cstring>

namespace ombrilo::capture_ffmpeg {
namespace {

constexpr uint64_t kNsPerSec = 1000000000ULL;
// How long a stop waits for libobs to deliver the frames up to the stop time.
constexpr uint64_t kStopWaitNs = 3 * kNsPerSec;
// Audio kept while the writer is behind; beyond it the oldest block goes
// (the timeline fills the hole with silence, so sync survives).
constexpr size_t kMaxAudioBlocks = 1500;

}  // namespace

FrameIntake::~FrameIntake() {
    Clear();
    av_buffer_pool_uninit(&m_pool);
}

void FrameIntake::ClearQueues(State& s) {
    for (VideoItem& v : s.video) av_frame_free(&v.frame);
    s.video.clear();
    s.audio.clear();
}

void FrameIntake::Clear() {
    auto s = m_state.Lock();
    ClearQueues(*s);
}

void FrameIntake::Reset() {
    {
        auto s = m_state.Lock();
        ClearQueues(*s);
        s->stopRequested = s->force = s->abort = s->beginPending = false;
        s->stopTs = s->stopRequestedAt = 0;
        s->videoSeen = false;
        s->lastVideoRawTs = s->audioEndRawTs = s->audioEndTs = 0;
    }
    m_dropped = 0;
    m_haveBase = false;
    m_base = 0;
    av_buffer_pool_uninit(&m_pool);
}

void FrameIntake::Configure(const Format& format) {
    m_format = format;
    if (format.video) {
        const int size = av_image_get_buffer_size(format.pixelFormat, format.width, format.height, 32);
        m_pool = av_buffer_pool_init(static_cast<size_t>(size), av_buffer_alloc);
    }
}

void FrameIntake::Open() {
    auto s = m_state.Lock();
    s->open = true;
    s->beginPending = true;
}

bool FrameIntake::Begin() {
    {
        auto s = m_state.Lock();
        if (!s->beginPending) return false;
        s->beginPending = false;
        // The recording starts now: libobs also hands over a few frames rendered
        // earlier and, when its audio buffering has grown, up to about a second
        // of older audio.
        s->beginTs = os_gettime_ns();
    }
    m_state.NotifyAll();
    return true;
}

void FrameIntake::Abort() {
    m_state.Lock()->abort = true;
    m_state.NotifyAll();
}

bool FrameIntake::RequestStop(uint64_t ts, uint64_t now) {
    {
        auto s = m_state.Lock();
        if (!s->open) return false;
        s->stopRequested = true;
        s->stopRequestedAt = now;
        if (ts == 0)
            s->force = true;
        else
            s->stopTs = ts;
    }
    m_state.NotifyAll();
    return true;
}

void FrameIntake::Close() { m_state.Lock()->open = false; }

bool FrameIntake::Closed() { return !m_state.Lock()->open; }

bool FrameIntake::Forced() { return m_state.Lock()->force; }

void FrameIntake::PushVideo(const video_data* frame, uint64_t offset) {
    if (!m_format.video) return;
    const Format& fmt = m_format;
    AVFrame* f = av_frame_alloc();
    if (!f) return;
    f->format = fmt.pixelFormat;
    f->width = fmt.width;
    f->height = fmt.height;
    f->buf[0] = av_buffer_pool_get(m_pool);
    if (!f->buf[0]) {
        av_frame_free(&f);
        ++m_dropped;
        return;
    }
    av_image_fill_arrays(f->data, f->linesize, f->buf[0]->data, fmt.pixelFormat, fmt.width, fmt.height, 32);
    const uint8_t* src[4] = {frame->data[0], frame->data[1], frame->data[2], frame->data[3]};
    const int srcLines[4] = {static_cast<int>(frame->linesize[0]), static_cast<int>(frame->linesize[1]),
                             static_cast<int>(frame->linesize[2]), static_cast<int>(frame->linesize[3])};
    av_image_copy(f->data, f->linesize, src, srcLines, fmt.pixelFormat, fmt.width, fmt.height);

    {
        auto s = m_state.Lock();
        s->lastVideoRawTs = frame->timestamp;
        s->videoSeen = true;
        if ((s->stopRequested && frame->timestamp >= s->stopTs) || !s->open) {
            av_frame_free(&f);
        } else if (s->video.size() >= fmt.maxQueuedFrames) {
            // The writer is behind: drop rather than grow without bound.
            av_frame_free(&f);
            ++m_dropped;
        } else {
            s->video.push_back(VideoItem{f, frame->timestamp, frame->timestamp - offset});
        }
    }
    m_state.NotifyOne();
}

void FrameIntake::PushAudio(const audio_data* frames, uint64_t offset) {
    const Format& fmt = m_format;
    AudioItem item;
    item.frames = frames->frames;
    item.rawTs = frames->timestamp;
    item.ts = frames->timestamp - offset;
    const size_t planeBytes = static_cast<size_t>(frames->frames) * fmt.audioBytesPerSample;
    item.data.resize(planeBytes * fmt.audioPlanes);
    for (int p = 0; p < fmt.audioPlanes; ++p) {
        if (frames->data[p]) std::memcpy(item.data.data() + p * planeBytes, frames->data[p], planeBytes);
    }
    const uint64_t dur = static_cast<uint64_t>(frames->frames) * kNsPerSec / static_cast<uint64_t>(fmt.sampleRate);
    {
        auto s = m_state.Lock();
        s->audioEndRawTs = item.rawTs + dur;
        s->audioEndTs = item.ts + dur;
        if (!s->open) return;
        if (s->audio.size() >= kMaxAudioBlocks) s->audio.pop_front();
        s->audio.push_back(std::move(item));
    }
    m_state.NotifyOne();
}

bool FrameIntake::StopReached(const State& s) const {
    const bool videoDone = !m_format.video || (s.videoSeen && s.lastVideoRawTs >= s.stopTs && s.video.empty());
    const bool audioDone = !m_format.audio || (s.audioEndRawTs >= s.stopTs && s.audio.empty());
    return videoDone && audioDone;
}

bool FrameIntake::NextItem(State& s, VideoItem& v, AudioItem& a, bool& isVideo) {
    bool draining = false;
    if (s.stopRequested) {
        while (!s.video.empty() && s.video.front().rawTs >= s.stopTs) {
            av_frame_free(&s.video.front().frame);
            s.video.pop_front();
        }
        while (!s.audio.empty() && s.audio.front().rawTs >= s.stopTs) s.audio.pop_front();
        draining = StopReached(s) || os_gettime_ns() - s.stopRequestedAt > kStopWaitNs;
    }
    if (!m_haveBase) {
        // The recording starts when capture began. libobs also hands over a few
        // frames rendered before that, and, once its audio buffering has grown,
        // older audio: both are left out. Audio that starts late is placed by its
        // timestamps (silence before it), so it stays in sync.
        if (m_format.video) {
            while (!s.video.empty() && s.video.front().ts < s.beginTs) {
                av_frame_free(&s.video.front().frame);
                s.video.pop_front();
            }
            if (!s.video.empty()) {
                m_base = s.video.front().ts;
                m_haveBase = true;
            } else if (draining) {
                m_base = s.beginTs;
                m_haveBase = true;
            } else {
                return false;
            }
        } else {
            m_base = s.beginTs;
            m_haveBase = true;
        }
    }
    const bool hv = !s.video.empty();
    const bool ha = !s.audio.empty();
    if (!hv && !ha) return false;

    bool takeVideo;
    if (m_format.video && m_format.audio) {
        if (hv && ha) {
            takeVideo = s.video.front().ts <= s.audio.front().ts;
        } else if (hv) {
            // A frame waits until the audio before it is in, so a split lands
            // between the right samples; unless audio has stalled.
            takeVideo =
                draining || s.audioEndTs >= s.video.front().ts || s.video.size() >= m_format.maxQueuedFrames / 2;
            if (!takeVideo) return false;
        } else {
            takeVideo = false;
        }
    } else {
        takeVideo = hv;
    }

    if (takeVideo) {
        v = s.video.front();
        s.video.pop_front();
        isVideo = true;
    } else {
        a = std::move(s.audio.front());
        s.audio.pop_front();
        isVideo = false;
        if (s.stopRequested && !s.force) {
            // The block that spans the stop time keeps only what came before it.
            const uint64_t end = a.rawTs + static_cast<uint64_t>(a.frames) * kNsPerSec / m_format.sampleRate;
            if (end > s.stopTs)
                a.frames = static_cast<uint32_t>((s.stopTs - a.rawTs) * m_format.sampleRate / kNsPerSec);
        }
    }
    return true;
}

bool FrameIntake::WaitBegin() {
    auto s = m_state.Lock();
    return s.WaitFor(std::chrono::seconds(1), [](const State& st) { return !st.beginPending || st.abort; });
}

FrameIntake::Take FrameIntake::Next(VideoItem& v, AudioItem& a) {
    auto s = m_state.Lock();
    if (s->abort) {
        ClearQueues(*s);
        return Take::Abort;
    }
    if (s->force) return Take::Force;
    bool isVideo = false;
    if (NextItem(*s, v, a, isVideo)) return isVideo ? Take::Video : Take::Audio;
    if (s->stopRequested && (StopReached(*s) || os_gettime_ns() - s->stopRequestedAt > kStopWaitNs)) return Take::Stop;
    s.WaitFor(std::chrono::milliseconds(50));
    return Take::Idle;
}

}  // namespace ombrilo::capture_ffmpeg
