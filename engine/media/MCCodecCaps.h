#pragma once
// What FFmpeg's encoders accept, with fixed lists where FFmpeg's own are
// incomplete, and the frame-rate and rotation rules of the probe.

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/hwcontext.h>
#include <libavutil/log.h>
#include <libavutil/rational.h>
#include <libavutil/samplefmt.h>
}

struct AVCodec;
struct AVCodecContext;
struct AVStream;

// Ascending; empty when FFmpeg has no encoder of that name.
std::vector<int32_t> GetEncoderSampleRates(const std::string& encoderName);
std::vector<int32_t> GetEncoderSampleRates(const AVCodec* encoder);
std::vector<int32_t> GetEncoderChannels(const std::string& encoderName);
std::vector<int32_t> GetEncoderChannels(const AVCodec* encoder);

std::vector<std::string> GetHardwareEncoders(AVCodecID codecId);
// Whether AMD's encoder runtime is present in version 1.4.4 or later.
bool IsAmfRuntimeUsable();
std::vector<std::string> GetHardwareDecoders(AVCodecID codecId);
bool IsHwDeviceAvailable(AVHWDeviceType type);

// Brings bit rate (bit/s), sample rate and channels into the encoder's range.
void FitAudioParams(AVCodecID codecId, int64_t& bitRate, int32_t& sampleRate, int32_t& channels);
// list ends with AV_SAMPLE_FMT_NONE.
AVSampleFormat ChooseSampleFormat(const AVSampleFormat* list, AVSampleFormat wanted);
AVRational FindNearestFrameRate(const AVCodec* encoder, AVRational rate);

// Orients rate like the stream's real base rate (swapping num/den when one is
// below 1 and the other not); above 240 fps gives 30/1. When either rate is
// unknown (a zero part) the rate is returned as it is.
AVRational GuessFrameRate(const AVStream* stream, AVRational rate);
// Same swap rule on the codec context's frame rate, without the 240 limit.
AVRational GuessFrameRate(const AVStream* stream, const AVCodecContext* codecContext);
// duration x rate, truncated; 0 for a rate with a zero or negative part.
uint64_t FrameCountOf(double durationSeconds, AVRational rate);

// Clockwise rotation in [-0.9, 359.1) degrees from the display matrix; 0 without one.
double GetStreamRotation(const AVStream* stream);
bool IsAttachedPicStream(const AVStream* stream);
bool IsTextSubtitleCodec(AVCodecID codecId);
AVCodecID EncoderIdByName(const std::string& name);
AVCodecID DecoderIdByName(const std::string& name);

void SetMediaLogCallback(void (*callback)(void*, int, const char*, va_list));
// FFmpeg's own messages go to the program's log (area "ffmpeg") instead of
// stderr; the start-up installs it.
void InstallMediaLog();
int BytesPerSample(AVSampleFormat format);
int MediaLibraryInit();
