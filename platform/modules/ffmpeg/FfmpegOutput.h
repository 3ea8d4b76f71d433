#pragma once
// "ffmpeg_output": a raw libobs output that encodes and muxes on its own
// writer thread. libobs hands frames to RawVideo/RawAudio; the writer orders
// them by timestamp, splits parts, applies the limits and finishes files.

#include <obs-module.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/modules/ffmpeg/MediaFile.h"
#include "platform/modules/ModuleKeys.h"

struct AVAudioFifo;
struct AVBufferPool;

namespace ombrilo::capture_ffmpeg {

using keys::kOutputId;

class FfmpegOutput {
public:
    explicit FfmpegOutput(obs_output_t* output);
    ~FfmpegOutput();

    bool Start();
    void Stop(uint64_t ts);
    void RawVideo(video_data* frame);
    void RawAudio(audio_data* frames);
    uint64_t TotalBytes() const { return m_totalBytes.load(); }
    int DroppedFrames() const { return m_dropped.load(); }

private:
    struct VideoItem {
        AVFrame* frame = nullptr;
        uint64_t rawTs = 0;  // libobs time
        uint64_t ts = 0;     // libobs time minus the pause offset
    };
    struct AudioItem {
        std::vector<uint8_t> data;  // planes one after another
        uint32_t frames = 0;
        uint64_t rawTs = 0;
        uint64_t ts = 0;
    };
    enum class End { None, Stop, Force, Limit, Error };

    static void OnStarting(void* data, calldata_t* cd);
    void BeginCapture();
    void WriterMain();
    bool NextItem(std::unique_lock<std::mutex>& lock, VideoItem& v, AudioItem& a, bool& isVideo);
    bool StopReached() const;
    bool ProcessVideo(VideoItem& item);
    bool ProcessAudio(AudioItem& item);
    bool EncodeAudio(int64_t untilPos, bool final);
    bool SplitAt(uint64_t ts);
    bool FinishPart();
    bool OpenPart();
    void Emit(const char* signal, const std::string& file);
    void ClearQueues();
    int64_t PosOf(uint64_t ts) const;
    uint64_t CurrentBytes() const;

    obs_output_t* m_output;

    // Shared between libobs's threads and the writer.
    std::mutex m_m;
    std::condition_variable m_cv;
    std::deque<VideoItem> m_video;
    std::deque<AudioItem> m_audio;
    bool m_stopRequested = false;
    bool m_force = false;
    bool m_abort = false;
    bool m_beginPending = false;
    bool m_startingHooked = false;
    uint32_t m_captureFlags = 0;
    uint64_t m_beginTs = 0;
    uint64_t m_stopTs = 0;
    uint64_t m_stopRequestedAt = 0;
    bool m_videoSeen = false;
    uint64_t m_lastVideoRawTs = 0;
    uint64_t m_audioEndRawTs = 0;  // end of the last audio block received
    uint64_t m_audioEndTs = 0;
    size_t m_maxQueuedFrames = 60;
    std::thread m_writer;
    std::atomic<bool> m_writerDone{true};
    std::atomic<uint64_t> m_totalBytes{0};
    std::atomic<int> m_dropped{0};
    AVBufferPool* m_pool = nullptr;
    int m_poolFrameSize = 0;
    int m_audioBytesPerSample = 0;
    int m_audioPlanes = 1;
    bool m_wantVideo = false;
    AVPixelFormat m_srcFormat = AV_PIX_FMT_NONE;
    int m_srcWidth = 0, m_srcHeight = 0;
    int m_audioRate = 48000;

    // Writer thread only.
    MediaPlan m_plan;
    MediaFile m_file;
    int m_part = 1;
    uint64_t m_finishedBytes = 0;
    bool m_haveBase = false;
    uint64_t m_base = 0;
    uint64_t m_partStartTs = 0;
    uint64_t m_frameNs = 33333333;
    uint64_t m_lastVideoTs = 0;
    bool m_videoProcessed = false;
    int64_t m_lastPts = -1;
    bool m_splitPending = false;
    End m_end = End::None;
    int64_t m_cutPos = INT64_MAX;  // audio ends here when a limit stops the recording
    AVAudioFifo* m_fifo = nullptr;
    int64_t m_fifoStartPos = 0;  // timeline position of the fifo's first sample
    int64_t m_audioNextPos = 0;  // position of the next sample to append
    int64_t m_partAudioStart = 0;
};

}  // namespace ombrilo::capture_ffmpeg
