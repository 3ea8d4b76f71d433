#include "platform/modules/ffmpeg/PacingVideo.h"

#include <util/util_uint64.h>

#include <cstring>

namespace ombrilo::capture_ffmpeg {
namespace {

constexpr uint32_t kSide = 2;  // the smallest picture I420 allows
// Frames one tick may hand over when the audio has moved on by several (the
// video's cache holds four); beyond that the pacing skips ahead.
constexpr int kMaxFramesPerTick = 3;

}  // namespace

PacingVideo::~PacingVideo() {
    Stop();
    if (m_video) video_output_close(m_video);
}

bool PacingVideo::Open(uint32_t fpsNum, uint32_t fpsDen) {
    if (m_video && fpsNum == m_fpsNum && fpsDen == m_fpsDen) return true;
    Stop();
    if (m_video) video_output_close(m_video);
    m_video = nullptr;
    video_output_info info = {};
    info.name = "ffmpeg_output pacing";
    info.format = VIDEO_FORMAT_I420;
    info.fps_num = fpsNum;
    info.fps_den = fpsDen;
    info.width = kSide;
    info.height = kSide;
    info.cache_size = 4;
    info.colorspace = VIDEO_CS_709;
    info.range = VIDEO_RANGE_PARTIAL;
    if (video_output_open(&m_video, &info) != VIDEO_OUTPUT_SUCCESS) {
        m_video = nullptr;
        return false;
    }
    m_fpsNum = fpsNum;
    m_fpsDen = fpsDen;
    return true;
}

video_scale_info PacingVideo::Conversion() const {
    video_scale_info conv = {};
    conv.format = VIDEO_FORMAT_I420;
    conv.width = kSide;
    conv.height = kSide;
    conv.colorspace = VIDEO_CS_709;
    conv.range = VIDEO_RANGE_PARTIAL;
    return conv;
}

void PacingVideo::Start() {
    if (m_ticking || !m_video) return;
    m_audioHeard = 0;
    m_nextTs = 0;
    audio_t* audio = obs_get_audio();
    m_listening = audio && audio_output_connect(audio, 0, nullptr, AudioHeard, this);
    obs_add_tick_callback(Tick, this);
    m_ticking = true;
}

void PacingVideo::Stop() {
    if (!m_ticking) return;
    // libobs runs tick callbacks under the lock this takes: none runs after it.
    obs_remove_tick_callback(Tick, this);
    if (m_listening) audio_output_disconnect(obs_get_audio(), 0, AudioHeard, this);
    m_listening = false;
    m_ticking = false;
}

void PacingVideo::AudioHeard(void* param, size_t, audio_data* data) {
    // libobs's one audio thread serves every connection block by block: when
    // this block arrives, the outputs have had all blocks before it.
    static_cast<PacingVideo*>(param)->m_audioHeard = data->timestamp;
}

void PacingVideo::Tick(void* param, float) {
    auto* self = static_cast<PacingVideo*>(param);
    const uint64_t now = obs_get_video_frame_time();
    // Without audio to follow, frames follow the canvas clock.
    const uint64_t heard = self->m_listening ? self->m_audioHeard.load() : now;
    if (heard == 0) return;
    // Stamped on the canvas's frame times, so a pause ends on one of them.
    if (self->m_nextTs == 0) self->m_nextTs = now;
    const uint64_t interval = util_mul_div64(1000000000ULL, self->m_fpsDen, self->m_fpsNum);
    if (heard > self->m_nextTs + kMaxFramesPerTick * interval)
        self->m_nextTs += (heard - self->m_nextTs) / interval * interval - (kMaxFramesPerTick - 1) * interval;
    for (int i = 0; i < kMaxFramesPerTick && self->m_nextTs <= heard; ++i) {
        video_frame frame = {};
        if (!video_output_lock_frame(self->m_video, &frame, 1, self->m_nextTs)) return;
        std::memset(frame.data[0], 16, static_cast<size_t>(frame.linesize[0]) * kSide);
        std::memset(frame.data[1], 128, static_cast<size_t>(frame.linesize[1]) * kSide / 2);
        std::memset(frame.data[2], 128, static_cast<size_t>(frame.linesize[2]) * kSide / 2);
        video_output_unlock_frame(self->m_video);
        self->m_nextTs += interval;
    }
}

}  // namespace ombrilo::capture_ffmpeg
