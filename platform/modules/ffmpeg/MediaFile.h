#pragma once
// One output file: FFmpeg muxer plus its video and audio encoders. A split
// recording opens one MediaFile per part with the same plan.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

#include <media-io/audio-io.h>

#include <cstdint>
#include <string>

#include "platform/media/AvErrorText.h"
#include "platform/modules/ffmpeg/OutputSettings.h"

struct SwsContext;
struct AVFilterGraph;
struct AVFilterContext;

namespace ombrilo::capture_ffmpeg {

// What libobs gives us and what the settings ask for; filled at start.
struct MediaPlan {
    OutputSettings settings;
    const AVOutputFormat* format = nullptr;

    bool video = false;
    const AVCodec* videoCodec = nullptr;  // fixed once part 1 has opened
    int width = 0, height = 0;            // encoded (even) size
    int srcWidth = 0, srcHeight = 0;      // size of the frames libobs delivers
    AVPixelFormat srcFormat = AV_PIX_FMT_NONE;
    AVPixelFormat encFormat = AV_PIX_FMT_NONE;
    bool srcNv12Allowed = false;  // libobs already renders NV12 at this size
    AVRational timeBase{1, 30};   // one frame
    AVColorSpace colorSpace = AVCOL_SPC_BT709;
    AVColorPrimaries colorPrimaries = AVCOL_PRI_BT709;
    AVColorTransferCharacteristic colorTrc = AVCOL_TRC_BT709;
    AVColorRange colorRange = AVCOL_RANGE_MPEG;

    bool audio = false;
    const AVCodec* audioCodec = nullptr;
    int sampleRate = 48000;
    int channels = 2;
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
};

// Fills the codec and rate choices of the plan that do not need a file.
// False (with a message) when the container or an encoder is unusable.
bool PreparePlan(MediaPlan& plan, int obsSampleRate, int obsChannels, std::string& error);

// The x264 preset: keeps 1080p30 in real time on two cores with room to
// spare (bench/x264-presets); OMBRILO_X264_PRESET overrides it.
inline constexpr const char* kX264Preset = "veryfast";

class MediaFile {
public:
    MediaFile() = default;
    ~MediaFile();
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    // Opens encoders first and only then creates the file, so an encoder that
    // does not open never touches the target path. On the first part the
    // plan's video codec and formats are fixed.
    bool Open(MediaPlan& plan, const std::string& path);

    // frame: srcFormat at srcWidth x srcHeight, pts in plan.timeBase.
    bool WriteVideo(AVFrame* frame);
    // frame: plan.sampleFormat, AudioFrameSize() samples (fewer at the end),
    // pts in 1/sampleRate.
    bool WriteAudio(AVFrame* frame);
    int AudioFrameSize() const { return m_audioFrameSize; }

    // Flushes the encoders and writes the trailer. False if anything failed;
    // the file is closed either way.
    bool Finish();
    // Closes without flushing (after a write error the muxer may be unusable).
    void Close();
    // Closes and removes the file if this object created it (failed start).
    void Discard();

    const std::string& Path() const { return m_path; }
    int64_t Bytes() const { return m_bytes; }
    bool Opened() const { return m_oc != nullptr; }
    bool WrotePackets() const { return m_packets > 0; }
    int64_t FramesSent() const { return m_framesSent; }
    // The libobs stop code of the last failure and its text.
    int ErrorCode() const { return m_errorCode; }
    const std::string& ErrorText() const { return m_errorText; }

private:
    bool OpenFile(MediaPlan& plan, const std::string& path);
    bool OpenVideo(MediaPlan& plan);
    bool OpenAudio(MediaPlan& plan);
    bool OpenPaletteFilter(const MediaPlan& plan);
    bool DrainFilter();
    bool Drain(AVCodecContext* ctx, AVStream* st);
    bool Fail(int obsCode, const std::string& text, int averr = 0);
    bool CheckIo(int ret, const char* what);
    void UpdateBytes();

    std::string m_path;
    AVFormatContext* m_oc = nullptr;
    AVCodecContext* m_vctx = nullptr;
    AVCodecContext* m_actx = nullptr;
    AVStream* m_vst = nullptr;
    AVStream* m_ast = nullptr;
    SwsContext* m_sws = nullptr;
    AVFrame* m_conv = nullptr;
    AVFilterGraph* m_graph = nullptr;
    AVFilterContext* m_bufferSrc = nullptr;
    AVFilterContext* m_bufferSink = nullptr;
    AVFrame* m_filtered = nullptr;
    AVPacket* m_pkt = nullptr;
    int m_audioFrameSize = 1024;
    bool m_headerWritten = false;
    bool m_createdFile = false;
    int64_t m_packets = 0;
    int64_t m_framesSent = 0;
    int64_t m_bytes = 0;
    int64_t m_muxedBytes = 0;
    int64_t m_headerBytes = 0;
    int m_errorCode = 0;
    std::string m_errorText;
};

// libobs's name for an FFmpeg sample format; AUDIO_FORMAT_UNKNOWN if none.
audio_format ObsAudioFormat(AVSampleFormat f);

}  // namespace ombrilo::capture_ffmpeg
