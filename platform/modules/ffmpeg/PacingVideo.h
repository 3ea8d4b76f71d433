#pragma once
// The video an audio-only recording runs on. libobs 29 hands raw audio to an
// output only after that output has seen a video frame, and it ends pauses on
// video frames too. Connected to the canvas, an audio-only recording would
// make libobs convert and read back every frame only for it to be ignored;
// connected to this tiny video, fed one blank frame per rendered frame from
// libobs's tick, it costs next to nothing and the canvas is not read back.
// Its video lies outside libobs's video mixes, so libobs's count of raw
// video users stays balanced.
// Its frames follow the audio libobs has handed out, not the canvas clock:
// libobs ends a pause on the first frame at the pause's end, and audio comes
// later than frames by libobs's audio buffering (hundreds of milliseconds on a
// loaded machine). A frame ahead of the audio would end the pause before the
// paused audio had been dropped, and that audio would be recorded.

#include <media-io/video-frame.h>
#include <media-io/video-io.h>
#include <obs.h>

#include <atomic>
#include <cstdint>

namespace ombrilo::capture_ffmpeg {

class PacingVideo {
public:
    PacingVideo() = default;
    ~PacingVideo();
    PacingVideo(const PacingVideo&) = delete;
    PacingVideo& operator=(const PacingVideo&) = delete;

    // Opens the video at this frame rate (again if the rate changed). Not
    // while an output is connected to it.
    bool Open(uint32_t fpsNum, uint32_t fpsDen);
    video_t* Video() const { return m_video; }
    // The conversion that leaves its frames as they are (no scaler).
    video_scale_info Conversion() const;

    // Frames flow from Start until Stop; both may be called more than once.
    void Start();
    void Stop();

private:
    static void Tick(void* param, float seconds);
    static void AudioHeard(void* param, size_t mix, audio_data* data);

    video_t* m_video = nullptr;
    uint32_t m_fpsNum = 0, m_fpsDen = 0;
    bool m_ticking = false;
    bool m_listening = false;
    // Start time of the last audio block libobs's audio thread handed out: all
    // audio before it has reached every output. 0: none since Start.
    std::atomic<uint64_t> m_audioHeard{0};
    uint64_t m_nextTs = 0;  // time of the next frame (graphics thread)
};

}  // namespace ombrilo::capture_ffmpeg
