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
    uint64_t TotalBytes() const { return totalBytes_.load(); }
    int DroppedFrames() const { return dropped_.load(); }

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

    obs_output_t* output_;

    // Shared between libobs's threads and the writer.
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<VideoItem> video_;
    std::deque<AudioItem> audio_;
    bool stopRequested_ = false;
    bool force_ = false;
    bool abort_ = false;
    bool beginPending_ = false;
    bool startingHooked_ = false;
    uint32_t captureFlags_ = 0;
    uint64_t beginTs_ = 0;
    uint64_t stopTs_ = 0;
    uint64_t stopRequestedAt_ = 0;
    bool videoSeen_ = false;
    uint64_t lastVideoRawTs_ = 0;
    uint64_t audioEndRawTs_ = 0;  // end of the last audio block received
    uint64_t audioEndTs_ = 0;
    size_t maxQueuedFrames_ = 60;
    std::thread writer_;
    std::atomic<bool> writerDone_{true};
    std::atomic<uint64_t> totalBytes_{0};
    std::atomic<int> dropped_{0};
    AVBufferPool* pool_ = nullptr;
    int poolFrameSize_ = 0;
    int audioBytesPerSample_ = 0;
    int audioPlanes_ = 1;
    bool wantVideo_ = false;
    AVPixelFormat srcFormat_ = AV_PIX_FMT_NONE;
    int srcWidth_ = 0, srcHeight_ = 0;
    int audioRate_ = 48000;

    // Writer thread only.
    MediaPlan plan_;
    MediaFile file_;
    int part_ = 1;
    uint64_t finishedBytes_ = 0;
    bool haveBase_ = false;
    uint64_t base_ = 0;
    uint64_t partStartTs_ = 0;
    uint64_t frameNs_ = 33333333;
    uint64_t lastVideoTs_ = 0;
    bool videoProcessed_ = false;
    int64_t lastPts_ = -1;
    bool splitPending_ = false;
    End end_ = End::None;
    int64_t cutPos_ = INT64_MAX;  // audio ends here when a limit stops the recording
    AVAudioFifo* fifo_ = nullptr;
    int64_t fifoStartPos_ = 0;  // timeline position of the fifo's first sample
    int64_t audioNextPos_ = 0;  // position of the next sample to append
    int64_t partAudioStart_ = 0;
};

}  // namespace ombrilo::capture_ffmpeg
