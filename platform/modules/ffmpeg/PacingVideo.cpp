#include "platform/modules/ffmpeg/PacingVideo.h"

#include <cstring>

namespace ombrilo::capture_ffmpeg {
namespace {

constexpr uint32_t kSide = 2;  // the smallest picture I420 allows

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
    obs_add_tick_callback(Tick, this);
    m_ticking = true;
}

void PacingVideo::Stop() {
    if (!m_ticking) return;
    // libobs runs tick callbacks under the lock this takes: none runs after it.
    obs_remove_tick_callback(Tick, this);
    m_ticking = false;
}

void PacingVideo::Tick(void* param, float) {
    auto* self = static_cast<PacingVideo*>(param);
    video_frame frame = {};
    // Stamped like a canvas frame, so pauses end where libobs expects them.
    if (!video_output_lock_frame(self->m_video, &frame, 1, obs_get_video_frame_time())) return;
    std::memset(frame.data[0], 16, static_cast<size_t>(frame.linesize[0]) * kSide);
    std::memset(frame.data[1], 128, static_cast<size_t>(frame.linesize[1]) * kSide / 2);
    std::memset(frame.data[2], 128, static_cast<size_t>(frame.linesize[2]) * kSide / 2);
    video_output_unlock_frame(self->m_video);
}

}  // namespace ombrilo::capture_ffmpeg
