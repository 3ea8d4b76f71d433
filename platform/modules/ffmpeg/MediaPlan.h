#pragma once
// What libobs gives a recording and what its settings ask for, filled at
// start; every part of a split recording is opened with the same plan.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

#include <media-io/audio-io.h>

#include <string>

#include "platform/modules/ffmpeg/OutputSettings.h"

namespace ombrilo::capture_ffmpeg {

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

// MP4, MOV and their kin: fragmented on writing, no B-frames by default.
bool IsMovFamily(const AVOutputFormat* f);

// libobs's name for an FFmpeg sample format; AUDIO_FORMAT_UNKNOWN if none.
audio_format ObsAudioFormat(AVSampleFormat f);

// The x264 preset: keeps 1080p30 in real time on two cores with room to
// spare (bench/x264-presets); OMBRILO_X264_PRESET overrides it.
inline constexpr const char* kX264Preset = "veryfast";

}  // namespace ombrilo::capture_ffmpeg
