#include "platform/modules/ffmpeg/DirectVideo.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include <media-io/video-frame.h>
#include <util/platform.h>
#include <util/threading.h>
#include <util/util_uint64.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace ombrilo::capture_ffmpeg {
namespace {

// How often the thread checks that the canvas still shows only the source.
constexpr uint64_t kCheckNs = 250'000'000;

AVColorSpace AvSpace(video_colorspace cs) {
    switch (cs) {
        case VIDEO_CS_601: return AVCOL_SPC_SMPTE170M;
        case VIDEO_CS_2100_PQ:
        case VIDEO_CS_2100_HLG: return AVCOL_SPC_BT2020_NCL;
        default: return AVCOL_SPC_BT709;
    }
}

video_format ObsFormat(AVPixelFormat f) { return f == AV_PIX_FMT_NV12 ? VIDEO_FORMAT_NV12 : VIDEO_FORMAT_I420; }

}  // namespace

DirectVideo::~DirectVideo() {
    Stop();
    if (m_video) video_output_close(m_video);
    av_frame_free(&m_last);
}

bool DirectVideo::Open(obs_source_t* scene, obs_source_t* source, const direct::Crop& crop) {
    Stop();
    if (!source || !scene) return false;
    m_tap = direct::OpenFrameTap(source, crop);
    if (!m_tap) return false;
    m_scene = obs_source_get_ref(scene);
    m_source = obs_source_get_ref(source);
    m_crop = crop;
    return true;
}

bool DirectVideo::OpenVideo(const Format& format) {
    if (m_video && !(format == m_format)) {
        video_output_close(m_video);
        m_video = nullptr;
    }
    if (!m_video) {
        video_output_info info = {};
        info.name = "ffmpeg_output direct";
        info.format = ObsFormat(format.pixelFormat);
        info.fps_num = format.fpsNum;
        info.fps_den = format.fpsDen;
        info.width = static_cast<uint32_t>(format.width);
        info.height = static_cast<uint32_t>(format.height);
        info.cache_size = 6;
        info.colorspace = format.colorspace;
        info.range = format.range;
        if (video_output_open(&m_video, &info) != VIDEO_OUTPUT_SUCCESS) {
            m_video = nullptr;
            return false;
        }
        m_format = format;
    }
    return true;
}

video_scale_info DirectVideo::Conversion() const {
    video_scale_info conv = {};
    conv.format = ObsFormat(m_format.pixelFormat);
    conv.width = static_cast<uint32_t>(m_format.width);
    conv.height = static_cast<uint32_t>(m_format.height);
    conv.colorspace = m_format.colorspace;
    conv.range = m_format.range;
    return conv;
}

void DirectVideo::Start(void (*needCanvas)(void*), void* param) {
    if (m_thread.joinable() || !m_tap || !m_video) return;
    m_needCanvas = needCanvas;
    m_needCanvasParam = param;
    // The first grab sets up shared memory and the scaler's threads: done
    // here, so that the recording's first slots are not late.
    av_frame_free(&m_last);
    Grab();
    m_stop = false;
    m_canvasArrived = false;
    ResetStats();
    m_thread = std::thread(&DirectVideo::Run, this);
}

void DirectVideo::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    if (m_canvasHooked) {
        // No callback runs once this has returned.
        obs_remove_raw_video_callback(CanvasFrame, this);
        m_canvasHooked = false;
    }
    direct::CloseFrameTap(m_tap);
    m_tap = nullptr;
    if (m_source) obs_source_release(m_source);
    m_source = nullptr;
    if (m_scene) obs_source_release(m_scene);
    m_scene = nullptr;
}

void DirectVideo::ResetStats() { m_direct = m_canvas = m_missed = 0; }

DirectVideo::Stats DirectVideo::GetStats() const { return Stats{m_direct.load(), m_canvas.load(), m_missed.load()}; }

bool DirectVideo::StillQualifies() {
    direct::Crop crop;
    obs_source_t* now = direct::ChannelsShowOnly(m_scene) ? direct::DirectSourceOfScene(m_scene, crop) : nullptr;
    const bool same = now == m_source && crop == m_crop;
    if (now) obs_source_release(now);
    return same;
}

void DirectVideo::SwitchToCanvas() {
    // The capture was not drawn while the tap fed the recording: its texture
    // holds an old picture (or none) until it grabs again.
    proc_handler_t* ph = obs_source_get_proc_handler(m_source);
    if (ph) {
        calldata_t cd;
        calldata_init(&cd);
        proc_handler_call(ph, direct::kProcRefreshCapture, &cd);
        calldata_free(&cd);
    }
    // The scene goes on its channel before the first frame taken from the canvas is rendered.
    if (m_needCanvas) m_needCanvas(m_needCanvasParam);
    const video_scale_info conv = Conversion();
    m_switchTs = os_gettime_ns();
    obs_add_raw_video_callback(&conv, CanvasFrame, this);
    m_canvasHooked = true;
    blog(LOG_INFO, "ffmpeg_output: the scene changed; the recording goes on from the canvas");
}

void DirectVideo::CanvasFrame(void* param, video_data* frame) {
    auto* self = static_cast<DirectVideo*>(param);
    // The canvas's pipeline may still hold frames from before the switch,
    // rendered for nobody; only fresh ones follow the tap's last frame.
    if (frame->timestamp < self->m_switchTs) return;
    video_frame out = {};
    if (!video_output_lock_frame(self->m_video, &out, 1, frame->timestamp)) {
        ++self->m_missed;
        return;
    }
    const int planes = self->m_format.pixelFormat == AV_PIX_FMT_NV12 ? 2 : 3;
    for (int p = 0; p < planes; ++p) {
        const int rows = p == 0 ? self->m_format.height : (self->m_format.height + 1) / 2;
        const uint32_t bytes = std::min(out.linesize[p], frame->linesize[p]);
        for (int y = 0; y < rows; ++y)
            std::memcpy(out.data[p] + static_cast<size_t>(y) * out.linesize[p],
                        frame->data[p] + static_cast<size_t>(y) * frame->linesize[p], bytes);
    }
    video_output_unlock_frame(self->m_video);
    ++self->m_canvas;
    self->m_canvasArrived = true;
}

void DirectVideo::PutFrame(uint64_t ts, uint32_t count) {
    video_frame out = {};
    // False when the encoder is behind and the video's cache is full; libobs
    // then repeats its last frame for these slots itself.
    if (!video_output_lock_frame(m_video, &out, static_cast<int>(count), ts)) return;
    uint8_t* dst[4] = {out.data[0], out.data[1], out.data[2], nullptr};
    int dstLines[4] = {static_cast<int>(out.linesize[0]), static_cast<int>(out.linesize[1]),
                       static_cast<int>(out.linesize[2]), 0};
    av_image_copy(dst, dstLines, const_cast<const uint8_t**>(m_last->data), m_last->linesize, m_format.pixelFormat,
                  m_format.width, m_format.height);
    video_output_unlock_frame(m_video);
}

bool DirectVideo::Grab() {
    if (!m_last) {
        m_last = av_frame_alloc();
        if (!m_last) return false;
        m_last->format = m_format.pixelFormat;
        m_last->width = m_format.width;
        m_last->height = m_format.height;
        m_last->colorspace = AvSpace(m_format.colorspace);
        m_last->color_range = m_format.range == VIDEO_RANGE_FULL ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
        if (av_frame_get_buffer(m_last, 32) < 0) {
            av_frame_free(&m_last);
            return false;
        }
        m_haveLast = false;
    }
    if (!m_tap->grab(m_tap->opaque) || !m_tap->convert(m_tap->opaque, m_last)) return false;
    m_haveLast = true;
    return true;
}

void DirectVideo::Run() {
    os_set_thread_name("direct-video");
    const uint64_t interval = util_mul_div64(1000000000ULL, m_format.fpsDen, m_format.fpsNum);
    uint64_t next = os_gettime_ns();
    uint64_t uncovered = next;  // the first slot no frame covers yet
    uint64_t lastCheck = next;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            const uint64_t now = os_gettime_ns();
            if (!m_stop && next > now)
                m_wake.wait_for(lock, std::chrono::nanoseconds(next - now), [this] { return m_stop; });
            if (m_stop) break;
        }
        if (m_canvasArrived) break;  // the canvas has taken over
        if (!m_canvasHooked && next - lastCheck >= kCheckNs) {
            lastCheck = next;
            if (!StillQualifies()) SwitchToCanvas();
        }
        // A grab is stamped with the slot nearest to when it happens: a thread
        // that wakes late on a loaded machine must not show a later picture
        // at an earlier time (the sound would lag it).
        const uint64_t now = os_gettime_ns();
        const uint64_t slot = now > next ? next + (now - next + interval / 2) / interval * interval : next;
        // Slots that went by without a frame (a late or failed grab) show the
        // last picture, as the canvas repeats a frame when it falls behind.
        const uint64_t gap = slot > uncovered ? (slot - uncovered) / interval : 0;
        if (gap > 0 && m_haveLast) {
            m_missed += static_cast<int>(gap);
            PutFrame(uncovered, static_cast<uint32_t>(gap));
            uncovered += gap * interval;
        }
        if (Grab()) {
            // The very first picture also covers the slots before it.
            const uint32_t count = static_cast<uint32_t>((slot - uncovered) / interval) + 1;
            PutFrame(uncovered, count);
            ++m_direct;
            uncovered = slot + interval;
        }
        next = slot + interval;
    }
}

}  // namespace ombrilo::capture_ffmpeg
