#include "platform/modules/ffmpeg/PacingVideo.h"

#include <util/platform.h>
#include <util/threading.h>
#include <util/util_uint64.h>

#include <algorithm>
#include <chrono>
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
    if (m_thread.joinable() || !m_video) return;
    m_audioHeard = 0;
    m_nextTs = 0;
    audio_t* audio = obs_get_audio();
    m_listening = audio && audio_output_connect(audio, 0, nullptr, AudioHeard, this);
    m_stop = false;
    m_thread = std::thread(&PacingVideo::Run, this);
}

void PacingVideo::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    if (m_listening) audio_output_disconnect(obs_get_audio(), 0, AudioHeard, this);
    m_listening = false;
}

void PacingVideo::AudioHeard(void* param, size_t, audio_data* data) {
    // libobs's one audio thread serves every connection block by block: when
    // this block arrives, the outputs have had all blocks before it.
    static_cast<PacingVideo*>(param)->m_audioHeard = data->timestamp;
}

void PacingVideo::Run() {
    os_set_thread_name("ffmpeg-pacing");
    const uint64_t interval = util_mul_div64(1000000000ULL, m_fpsDen, m_fpsNum);
    uint64_t wake = os_gettime_ns();
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_stop) {
        const uint64_t now = os_gettime_ns();
        if (wake > now) {
            m_wake.wait_for(lock, std::chrono::nanoseconds(wake - now));
            continue;
        }
        HandOut(interval);
        // A late wake is not caught up by waking more often: the next hand-out
        // covers every frame due by then.
        wake = std::max(wake + interval, now + interval / 2);
    }
}

void PacingVideo::HandOut(uint64_t interval) {
    // Without audio to follow, frames follow the clock.
    const uint64_t heard = m_listening ? m_audioHeard.load() : os_gettime_ns();
    if (heard == 0) return;
    // The first frame is stamped with the first audio heard, which libobs then
    // records from.
    if (m_nextTs == 0) m_nextTs = heard;
    if (m_nextTs > heard) return;
    // Every frame due is handed out at once: libobs's video thread gives the
    // output one per grid time from this one on.
    const uint64_t due = (heard - m_nextTs) / interval + 1;
    video_frame frame = {};
    // False when libobs's video thread is behind and its cache is full: it
    // then repeats its last frame for these grid times itself.
    if (video_output_lock_frame(m_video, &frame, static_cast<int>(due), m_nextTs)) {
        std::memset(frame.data[0], 16, static_cast<size_t>(frame.linesize[0]) * kSide);
        std::memset(frame.data[1], 128, static_cast<size_t>(frame.linesize[1]) * kSide / 2);
        std::memset(frame.data[2], 128, static_cast<size_t>(frame.linesize[2]) * kSide / 2);
        video_output_unlock_frame(m_video);
    }
    m_nextTs += due * interval;
}

}  // namespace ombrilo::capture_ffmpeg
