#pragma once
// Output side of the media library: an FFmpeg output wrapper with per-container
// rules for new streams, the codecs each container accepts, and helpers that
// judge a file by its extension.

#include "engine/media/MCHelpers.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/rational.h>
}

struct AVCodecContext;
struct AVCodecParameters;
struct AVDictionary;
struct AVFormatContext;
struct AVPacket;
struct AVStream;
struct MCMediaInfo;

class MCMuxerBase {
public:
    MCMuxerBase() = default;
    virtual ~MCMuxerBase();
    MCMuxerBase(const MCMuxerBase&) = delete;
    MCMuxerBase& operator=(const MCMuxerBase&) = delete;

    virtual int InitOutputFmt(const char* path, const char* formatName);
    // The new stream's index or a negative code; both arguments are updated
    // with what the container made of them.
    virtual int AddStream(AVCodecParameters* parameters, AVRational* timeBase);
    virtual int WritePacket(AVPacket* packet);
    // Takes and frees options.
    virtual int WriteHead(AVDictionary* options);
    virtual int WriteTrailer();

    AVFormatContext* FormatContext() const { return m_formatContext; }
    const MCErrorInfo& ErrorInfo() const { return m_errorInfo; }

protected:
    MCErrorInfo m_errorInfo;
    AVFormatContext* m_formatContext = nullptr;
    std::string m_path;
};

struct MCDefaultCodecs {
    AVCodecID video = AV_CODEC_ID_NONE;
    AVCodecID audio = AV_CODEC_ID_NONE;
    AVCodecID textSubtitle = AV_CODEC_ID_NONE;
    AVCodecID bitmapSubtitle = AV_CODEC_ID_NONE;
};
MCDefaultCodecs GetDefaultCodecs(const AVFormatContext* output);

bool HasFormatSuffix(const MCMediaInfo& info);
// kind < 0: audio stream's time base, else the video stream's.
int64_t MsToStreamTime(const MCMediaInfo& info, int64_t milliseconds, int kind);
bool ExtensionNotAc3Mp2Amr(const std::wstring& path);
bool ExtensionNotWavAac(const std::wstring& path);
bool SupportsVideoCodec(AVCodecID codecId, const std::string& extension);
bool SupportsAudioCodec(AVCodecID codecId, const std::string& extension);
std::vector<AVCodecID> GetContainerVideoCodecs(const std::string& extension);
std::vector<AVCodecID> GetContainerAudioCodecs(const std::string& extension);
bool CanHoldCoverPicture(const AVFormatContext* output);
bool IsVideoContainerName(const std::string& extension);
// Stream parameters and time base from an opened encoder.
int SetStreamFromEncoder(AVStream* stream, const AVCodecContext* encoder);
