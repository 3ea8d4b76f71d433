#pragma once
// "ffmpeg_output": a raw libobs output that encodes and muxes on its own
// writer thread. The stages: FrameIntake (libobs's frames, in order, with
// their timing), MediaFile (muxer and file, with its VideoEncoder and
// AudioEncoder), AudioTimeline (gapless audio), PartSplitter (parts and
// limits). This class starts and stops them and speaks to libobs.

#include <obs-module.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/modules/ffmpeg/AudioTimeline.h"
#include "platform/modules/ffmpeg/DirectVideo.h"
#include "platform/modules/ffmpeg/FrameIntake.h"
#include "platform/modules/ffmpeg/MediaFile.h"
#include "platform/modules/ffmpeg/PacingVideo.h"
#include "platform/modules/ffmpeg/PartSplitter.h"
#include "platform/modules/ModuleKeys.h"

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
    int DroppedFrames() const { return m_intake.Dropped(); }

private:
    enum class End { None, Stop, Force, Limit, Error };

    static void OnStarting(void* data, calldata_t* cd);
    static void SetDirectSourceProc(void* data, calldata_t* cd);
    static void GetDirectStatsProc(void* data, calldata_t* cd);
    // Opens the direct road's tap when the engine named a source and the
    // scene still shows only it; false: the canvas road.
    bool OpenDirect(obs_source_t* wanted, obs_source_t* scene);
    // Tells the engine that the recording takes the canvas from now on.
    static void EmitNeedCanvas(void* data);
    // Its video, once the encoder has settled the format; connects the output.
    bool OpenDirectVideo(const video_scale_info& conv);
    void StopVideoFeeds();
    void BeginCapture();
    void WriterMain();
    bool ProcessVideo(VideoItem& item);
    bool ProcessAudio(AudioItem& item);
    bool SplitAt(uint64_t ts);
    bool FinishPart();
    void Emit(const char* signal, const std::string& file);
    void EmitLimitReached();
    // Logs the failure with the output's name and hands it to libobs as the
    // output's last error.
    void Fail(const char* text);
    int64_t PosOf(uint64_t ts) const;
    uint64_t CurrentBytes() const;

    obs_output_t* m_output;
    FrameIntake m_intake;
    PacingVideo m_pacing;  // audio-only recordings run on it instead of the canvas
    DirectVideo m_direct;  // simple scenes run on it instead of the canvas
    std::mutex m_directLock;
    obs_source_t* m_directSource = nullptr;  // the engine's choice (own reference), under m_directLock
    obs_source_t* m_directScene = nullptr;   // the scene showing it (own reference), likewise
    bool m_onDirect = false;
    bool m_startingHooked = false;
    uint32_t m_captureFlags = 0;
    std::thread m_writer;
    std::atomic<uint64_t> m_totalBytes{0};

    // Writer thread only (set up by Start before the thread runs).
    MediaPlan m_plan;
    MediaFile m_file;
    AudioTimeline m_timeline;
    PartSplitter m_splitter{m_plan.settings};
    bool m_begun = false;  // the splitter knows the recording's start
    uint64_t m_finishedBytes = 0;
    uint64_t m_frameNs = 33333333;
    uint64_t m_lastVideoTs = 0;
    bool m_videoProcessed = false;
    int64_t m_lastPts = -1;
    End m_end = End::None;
    const char* m_limit = "";      // which limit ended the recording
    int64_t m_cutPos = INT64_MAX;  // audio ends here when a limit stops the recording
};

}  // namespace ombrilo::capture_ffmpeg
