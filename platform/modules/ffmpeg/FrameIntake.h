#pragma once
// Frame intake and timing of "ffmpeg_output": libobs's threads hand over
// video frames and audio blocks; the writer takes them back one at a time,
// in timestamp order, from the moment capture began until the stop time.

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <media-io/audio-io.h>
#include <media-io/video-io.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/modules/ffmpeg/Guarded.h"

struct AVBufferPool;

namespace ombrilo::capture_ffmpeg {

struct VideoItem {
    AVFrame* frame = nullptr;  // owned by whoever holds the item
    uint64_t rawTs = 0;        // libobs time
    uint64_t ts = 0;           // libobs time minus the pause offset
};

struct AudioItem {
    std::vector<uint8_t> data;  // planes one after another
    uint32_t frames = 0;
    uint64_t rawTs = 0;
    uint64_t ts = 0;
};

class FrameIntake {
public:
    // What the recording takes in; fixed before capture begins.
    struct Format {
        bool video = false;
        bool audio = false;
        AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
        int width = 0, height = 0;
        size_t maxQueuedFrames = 60;
        int sampleRate = 48000;
        int audioBytesPerSample = 0;  // per plane
        int audioPlanes = 1;
    };
    enum class Take {
        Video,  // v holds the next frame
        Audio,  // a holds the next block
        Idle,   // nothing yet: waited a little, ask again
        Stop,   // everything up to the stop time was taken
        Force,  // stop at once
        Abort,  // capture never began: nothing is to be written
    };

    FrameIntake() = default;
    ~FrameIntake();
    FrameIntake(const FrameIntake&) = delete;
    FrameIntake& operator=(const FrameIntake&) = delete;

    // Before a start: forgets the last recording. Not while capturing.
    void Reset();
    void Configure(const Format& format);

    // libobs's threads. offset: the output's pause offset now.
    void PushVideo(const video_data* frame, uint64_t offset);
    void PushAudio(const audio_data* frames, uint64_t offset);
    int Dropped() const { return m_dropped.load(); }

    // Start and stop requests (any thread).
    void Open();  // accepts frames again; capture begins with Begin()
    // Marks the beginning of the recording once; false if it already began.
    bool Begin();
    void Abort();
    // ts 0: at once. False when no recording is being written.
    bool RequestStop(uint64_t ts, uint64_t now);
    // The writer has finished: later frames are refused.
    void Close();
    bool Closed();

    // Writer thread.
    // Waits up to a second for Begin(); false if it did not come.
    bool WaitBegin();
    Take Next(VideoItem& v, AudioItem& a);
    // Timestamp at which the recording starts (valid once an item was taken).
    uint64_t Base() const { return m_base; }
    bool Forced();
    void Clear();

private:
    struct State {
        std::deque<VideoItem> video;
        std::deque<AudioItem> audio;
        bool open = false;  // a recording is being written
        bool stopRequested = false;
        bool force = false;
        bool abort = false;
        bool beginPending = false;
        uint64_t beginTs = 0;
        uint64_t stopTs = 0;
        uint64_t stopRequestedAt = 0;
        bool videoSeen = false;
        uint64_t lastVideoRawTs = 0;
        uint64_t audioEndRawTs = 0;  // end of the last audio block received
        uint64_t audioEndTs = 0;
    };
    static void ClearQueues(State& s);
    bool StopReached(const State& s) const;
    bool NextItem(State& s, VideoItem& v, AudioItem& a, bool& isVideo);

    Guarded<State> m_state;
    std::atomic<int> m_dropped{0};
    // Set before capture begins, read by libobs's threads afterwards.
    Format m_format;
    AVBufferPool* m_pool = nullptr;
    // Writer thread only.
    bool m_haveBase = false;
    uint64_t m_base = 0;
};

}  // namespace ombrilo::capture_ffmpeg
