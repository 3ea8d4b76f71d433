#pragma once
// The video an audio-only recording runs on. libobs 29 hands raw audio to an
// output only after that output has seen a video frame, and it ends pauses on
// video frames too. Connected to the canvas, an audio-only recording would
// make libobs convert and read back every frame only for it to be ignored;
// connected to this tiny video, fed blank frames by a thread of its own, it
// costs next to nothing: the canvas is not read back, and libobs's video may
// idle at its low rate while only sound is recorded. Its video lies outside
// libobs's video mixes, so libobs's count of raw video users stays balanced.
// Its frames follow the audio libobs has handed out: libobs ends a pause on
// the first frame at the pause's end, and audio comes later than frames by
// libobs's audio buffering (hundreds of milliseconds on a loaded machine). A
// frame ahead of the audio would end the pause before the paused audio had
// been dropped, and that audio would be recorded.
// Every frame of its grid is handed out, none skipped: libobs ends a pause
// only on a frame stamped exactly at the pause's end, which it places on this
// grid when its own frame interval equals this video's (the engine holds
// libobs's full rate while it pauses or resumes a recording of sound).

#include <media-io/video-frame.h>
#include <media-io/video-io.h>
#include <obs.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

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
    void Run();
    // Hands out the frames the audio has caught up with.
    void HandOut(uint64_t interval);
    static void AudioHeard(void* param, size_t mix, audio_data* data);

    video_t* m_video = nullptr;
    uint32_t m_fpsNum = 0, m_fpsDen = 0;
    bool m_listening = false;
    // Start time of the last audio block libobs's audio thread handed out: all
    // audio before it has reached every output. 0: none since Start.
    std::atomic<uint64_t> m_audioHeard{0};
    uint64_t m_nextTs = 0;  // time of the next frame (pacing thread)
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
};

}  // namespace ombrilo::capture_ffmpeg
