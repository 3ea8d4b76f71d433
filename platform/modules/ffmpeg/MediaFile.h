#pragma once
// One output file: the FFmpeg muxer, the file it writes and the encoders of
// its streams. A split recording opens one MediaFile per part with the same
// plan.

#include <cstdint>
#include <string>

#include "platform/modules/ffmpeg/AudioEncoder.h"
#include "platform/modules/ffmpeg/FileSink.h"
#include "platform/modules/ffmpeg/MediaPlan.h"
#include "platform/modules/ffmpeg/OutputError.h"
#include "platform/modules/ffmpeg/VideoEncoder.h"

namespace ombrilo::capture_ffmpeg {

class MediaFile {
public:
    MediaFile();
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
    int AudioFrameSize() const { return m_audio.FrameSize(); }

    // Flushes the encoders and writes the trailer. False if anything failed;
    // the file is closed either way. After a full disk the trailer is still
    // written where it fits, else the file ends at its last whole piece.
    bool Finish();
    // Closes without flushing (after a write error the muxer may be unusable).
    void Close();
    // Closes and removes the file if this object created it (failed start).
    void Discard();

    // The file the muxer writes for path: path itself, or a crash-safe
    // file beside it that Finish converts (see kCrashSafeSuffix).
    static std::string WrittenPath(const MediaPlan& plan, const std::string& path);

    // The finished file (the crash-safe one when its conversion failed).
    const std::string& Path() const { return m_path; }
    int64_t Bytes() const { return m_bytes; }
    bool Opened() const { return m_oc != nullptr; }
    bool WrotePackets() const { return m_packets > 0; }
    int64_t FramesSent() const { return m_framesSent; }
    // The libobs stop code of the last failure and its text.
    int ErrorCode() const { return m_error.code; }
    const std::string& ErrorText() const { return m_error.text; }

private:
    bool OpenFile(MediaPlan& plan, const std::string& path);
    AVStream* AddStream(AVCodecContext* ctx);
    bool WritePacket(AVPacket* pkt, AVCodecContext* ctx, AVStream* st);
    bool CheckIo(int ret, const char* what);
    bool CheckSpace();
    bool ConvertWritten();
    void UpdateBytes();

    std::string m_path;
    std::string m_written;  // differs from m_path while recording through a crash-safe file
    AVFormatContext* m_oc = nullptr;
    FileSink m_sink;
    VideoEncoder m_video;
    AudioEncoder m_audio;
    AVStream* m_vst = nullptr;
    AVStream* m_ast = nullptr;
    PacketWriter m_writeVideo;
    PacketWriter m_writeAudio;
    bool m_headerWritten = false;
    bool m_createdFile = false;
    bool m_finishing = false;
    int64_t m_packets = 0;
    int64_t m_framesSent = 0;
    int64_t m_bytes = 0;
    int64_t m_muxedBytes = 0;
    int64_t m_headerBytes = 0;
    OutputError m_error;
};

}  // namespace ombrilo::capture_ffmpeg
