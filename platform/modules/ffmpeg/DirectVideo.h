#pragma once
// The video a recording runs on when the canvas shows nothing but one
// capture source as it is (platform/modules/DirectFrames.h): a private libobs
// video at the recording's size and pixel format, fed by a thread that asks
// the source's frame tap for a frame at every slot of the frame rate. The
// tap converts straight into the video's frame, so the canvas is neither
// composited for the recording nor read back. The output connects to this
// video as it would to the canvas, so libobs's pause and audio work as on
// the canvas.
//
// The scene is watched, not the output channel, which is left empty while
// nothing needs the canvas. When it stops qualifying during a recording (a
// picture added, the source moved or resized, another picture put on a
// channel) the video switches to the canvas: the output asks for the scene
// to be put on its channel, the canvas's converted frames are copied into
// the video from then on, and the tap grabs until the first of them has
// arrived, so the recording has no gap. The switch is one way for the rest
// of the recording.

#include <media-io/video-io.h>
#include <obs.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

struct AVFrame;

#include "platform/modules/DirectFrames.h"

namespace ombrilo::capture_ffmpeg {

class DirectVideo {
public:
    struct Format {
        int width = 0, height = 0;
        AVPixelFormat pixelFormat = AV_PIX_FMT_NV12;  // NV12 or YUV420P
        video_colorspace colorspace = VIDEO_CS_709;
        video_range_type range = VIDEO_RANGE_PARTIAL;
        uint32_t fpsNum = 30, fpsDen = 1;
        bool operator==(const Format&) const = default;
    };
    struct Stats {
        int directFrames = 0;  // frames the tap filled
        int canvasFrames = 0;  // frames copied from the canvas after a switch
        int missedFrames = 0;  // slots that repeat the last picture (grab late or failed)
    };

    DirectVideo() = default;
    ~DirectVideo();
    DirectVideo(const DirectVideo&) = delete;
    DirectVideo& operator=(const DirectVideo&) = delete;

    // Opens the tap on the source the scene shows; false when the source
    // offers none. Not while running.
    bool Open(obs_source_t* scene, obs_source_t* source, const direct::Crop& crop);
    // Then the video for this format (again if it changed).
    bool OpenVideo(const Format& format);
    video_t* Video() const { return m_video; }
    video_scale_info Conversion() const;

    // Frames flow from Start until Stop; Stop closes the tap. needCanvas is
    // called (on the video's thread) when the recording moves to the canvas,
    // before its frames are taken.
    void Start(void (*needCanvas)(void*), void* param);
    void Stop();
    Stats GetStats() const;
    void ResetStats();

private:
    void Run();
    bool StillQualifies();
    void SwitchToCanvas();
    static void CanvasFrame(void* param, video_data* frame);
    // Grabs and converts into m_last.
    bool Grab();
    // Hands m_last to the video, shown `count` times from ts on.
    void PutFrame(uint64_t ts, uint32_t count);

    video_t* m_video = nullptr;
    Format m_format;
    obs_source_t* m_scene = nullptr;   // own reference while a tap is open
    obs_source_t* m_source = nullptr;  // likewise
    direct::Crop m_crop;
    direct::FrameTap* m_tap = nullptr;
    AVFrame* m_last = nullptr;  // the last picture, in the video's format
    bool m_haveLast = false;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_canvasHooked = false;
    void (*m_needCanvas)(void*) = nullptr;
    void* m_needCanvasParam = nullptr;
    uint64_t m_switchTs = 0;  // set before the canvas callback is added
    std::atomic<bool> m_canvasArrived{false};
    std::atomic<int> m_direct{0}, m_canvas{0}, m_missed{0};
};

}  // namespace ombrilo::capture_ffmpeg
