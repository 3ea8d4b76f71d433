#include "engine/media/MCCodecCaps.h"

#include "common/Log.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <set>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace {

const std::vector<int32_t> kDefaultRates = {8000,  11025, 16000,  22050,  44100,  48000,
                                            88200, 96000, 176400, 192000, 352800, 384000};

bool IsPcmOrFlac(AVCodecID id) {
    return (id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT) || id == AV_CODEC_ID_FLAC;
}

double ToDouble(AVRational r) { return r.den == 0 ? NAN : static_cast<double>(r.num) / r.den; }

// Without a known rate on either side there is nothing to orient by; swapping
// would put a zero into the denominator or turn a good guess upside down.
AVRational SwapLikeRealRate(const AVStream* stream, AVRational rate) {
    if (rate.num == 0 || rate.den == 0 || !stream) return rate;
    if (stream->r_frame_rate.num == 0 || stream->r_frame_rate.den == 0) return rate;
    double g = ToDouble(rate), r = ToDouble(stream->r_frame_rate);
    if ((g < 1 && r < 1) || (g > 1 && r > 1)) return rate;
    return AVRational{rate.den, rate.num};
}

}  // namespace

std::vector<int32_t> GetEncoderSampleRates(const std::string& encoderName) {
    return GetEncoderSampleRates(avcodec_find_encoder_by_name(encoderName.c_str()));
}

std::vector<int32_t> GetEncoderSampleRates(const AVCodec* encoder) {
    if (!encoder) return {};
    static const std::vector<std::pair<std::string, std::vector<int32_t>>> kFixed = {
        {"libopencore_amrnb", {8000}},
        {"ac3", {32000, 44100, 48000}},
        {"wmav2", {8000, 11025, 16000, 22050, 44100, 48000}},
        {"mp2", {16000, 22050, 24000, 32000, 44100, 48000}},
        {"aac", {16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000}},
        {"libvorbis", {8000, 11025, 16000, 22050, 24000, 44100, 48000, 88200, 96000, 176400, 192000}},
    };
    std::vector<int32_t> rates;
    const std::string name = encoder->name ? encoder->name : "";
    auto fixed = std::find_if(kFixed.begin(), kFixed.end(), [&](const auto& row) { return row.first == name; });
    if (fixed != kFixed.end()) {
        rates = fixed->second;
    } else if (IsPcmOrFlac(encoder->id)) {
        rates = kDefaultRates;
    } else if (encoder->supported_samplerates) {
        for (const int* r = encoder->supported_samplerates; *r; ++r) rates.push_back(*r);
    } else {
        rates.assign(kDefaultRates.begin(), kDefaultRates.begin() + 8);
    }
    std::sort(rates.begin(), rates.end());
    return rates;
}

std::vector<int32_t> GetEncoderChannels(const std::string& encoderName) {
    return GetEncoderChannels(avcodec_find_encoder_by_name(encoderName.c_str()));
}

std::vector<int32_t> GetEncoderChannels(const AVCodec* encoder) {
    if (!encoder) return {};
    const std::string name = encoder->name ? encoder->name : "";
    if (name == "libopencore_amrnb") return {1};
    if (name == "libopus") return {1, 2, 5, 6, 7, 8};
    if (IsPcmOrFlac(encoder->id)) return {1, 2, 3, 4, 5, 6, 7, 8};
    if (!encoder->ch_layouts) return {1, 2};
    std::set<int32_t> counts;
    for (const AVChannelLayout* l = encoder->ch_layouts; l->nb_channels; ++l)
        if (l->nb_channels >= 1 && l->nb_channels <= 8) counts.insert(l->nb_channels);
    return {counts.begin(), counts.end()};
}

std::vector<std::string> GetHardwareEncoders(AVCodecID codecId) {
    switch (codecId) {
        case AV_CODEC_ID_H264:
            if (IsAmfRuntimeUsable()) return {"h264_nvenc", "h264_amf", "h264_qsv"};
            return {"h264_nvenc", "h264_qsv"};
        case AV_CODEC_ID_VP9: return {"vp9_qsv"};
        case AV_CODEC_ID_HEVC:
            if (IsAmfRuntimeUsable()) return {"hevc_nvenc", "hevc_amf", "hevc_qsv"};
            return {"hevc_nvenc", "hevc_qsv"};
        default: return {};
    }
}

bool IsAmfRuntimeUsable() {
    // The runtime reports its version itself: major.minor.release.build in 16-bit parts.
    void* lib = dlopen("libamfrt64.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    using FnQuery = int (*)(uint64_t*);
    auto query = reinterpret_cast<FnQuery>(dlsym(lib, "AMFQueryVersion"));
    uint64_t version = 0;
    bool usable = false;
    if (query && query(&version) == 0) {
        auto major = static_cast<int16_t>(version >> 48), minor = static_cast<int16_t>(version >> 32),
             release = static_cast<int16_t>(version >> 16);
        usable = major >= 1 && minor >= 4 && release >= 4;
    }
    dlclose(lib);
    return usable;
}

bool IsHwDeviceAvailable(AVHWDeviceType type) {
    AVBufferRef* device = nullptr;
    if (av_hwdevice_ctx_create(&device, type, nullptr, nullptr, 0) < 0) return false;
    av_buffer_unref(&device);
    return true;
}

std::vector<std::string> GetHardwareDecoders(AVCodecID codecId) {
    const AVCodec* decoder = avcodec_find_decoder(codecId);
    if (!decoder) return {};
    std::vector<std::string> names;
    const std::pair<AVHWDeviceType, const char*> kinds[] = {{AV_HWDEVICE_TYPE_QSV, "_qsv"},
                                                            {AV_HWDEVICE_TYPE_CUDA, "_cuvid"}};
    for (const auto& [type, ending] : kinds) {
        std::string name = std::string(decoder->name) + ending;
        if (IsHwDeviceAvailable(type) && avcodec_find_decoder_by_name(name.c_str())) names.push_back(name);
    }
    names.push_back(decoder->name);
    return names;
}

void FitAudioParams(AVCodecID codecId, int64_t& bitRate, int32_t& sampleRate, int32_t& channels) {
    switch (codecId) {
        case AV_CODEC_ID_AMR_NB:
            channels = 1;
            sampleRate = 8000;
            break;
        case AV_CODEC_ID_MP2: {
            static const std::vector<int64_t> kMpeg1 = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
            static const std::vector<int64_t> kMpeg2 = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
            bitRate = std::min<int64_t>(bitRate, 384000);
            const int64_t kbps = bitRate / 1000;
            bool mpeg1First = sampleRate >= 32000;
            const auto& first = mpeg1First ? kMpeg1 : kMpeg2;
            const auto& other = mpeg1First ? kMpeg2 : kMpeg1;
            auto has = [kbps](const std::vector<int64_t>& t) { return std::find(t.begin(), t.end(), kbps) != t.end(); };
            bool useMpeg1;
            if (has(first)) {
                useMpeg1 = mpeg1First;
            } else if (has(other)) {
                useMpeg1 = !mpeg1First;
            } else {
                auto up = std::lower_bound(other.begin(), other.end(), kbps);
                if (up != other.end()) {
                    useMpeg1 = !mpeg1First;
                    bitRate = *up * 1000;
                } else {
                    // Above every MPEG-2 rate: the next MPEG-1 rate keeps the sample rate.
                    useMpeg1 = mpeg1First;
                    bitRate = *std::lower_bound(first.begin(), first.end(), kbps) * 1000;
                }
            }
            if (useMpeg1 && (sampleRate < 32000 || sampleRate > 48000)) sampleRate = 48000;
            if (!useMpeg1 && (sampleRate < 16000 || sampleRate > 24000)) sampleRate = 24000;
            break;
        }
        case AV_CODEC_ID_MP3:
            if (bitRate == 144000)
                sampleRate = std::min(sampleRate, 24000);
            else if (bitRate < 32000)
                sampleRate = std::min(sampleRate, 8000);
            else if (bitRate < 64000)
                sampleRate = std::min(sampleRate, 32000);
            else if (bitRate == 64000) {
            } else if (bitRate <= 160000)
                sampleRate = std::max(sampleRate, 16000);
            else
                sampleRate = std::max(sampleRate, 32000);
            break;
        case AV_CODEC_ID_AC3:
            if (sampleRate >= bitRate) {
                auto rates = GetEncoderSampleRates("ac3");
                if (!rates.empty()) sampleRate = rates.front();
            }
            if (bitRate <= 32000) channels = std::min(channels, 4);
            break;
        default: break;
    }
}

AVSampleFormat ChooseSampleFormat(const AVSampleFormat* list, AVSampleFormat wanted) {
    if (!list || *list == AV_SAMPLE_FMT_NONE) return wanted;
    for (const AVSampleFormat* f = list; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == wanted) return wanted;
    const int want = av_get_bytes_per_sample(wanted);
    AVSampleFormat candidate = AV_SAMPLE_FMT_NONE;
    for (const AVSampleFormat* f = list; *f != AV_SAMPLE_FMT_NONE; ++f) {
        int bytes = av_get_bytes_per_sample(*f);
        if (bytes == want) return *f;
        if (bytes > want) candidate = *f;
    }
    return candidate != AV_SAMPLE_FMT_NONE ? candidate : list[0];
}

AVRational FindNearestFrameRate(const AVCodec* encoder, AVRational rate) {
    if (!encoder || !encoder->supported_framerates) return rate;
    const AVRational* list = encoder->supported_framerates;
    if (list[0].num == 0 && list[0].den == 0) return AVRational{0, 1};
    const double want = ToDouble(rate);
    const AVRational* lower = nullptr;
    const AVRational* upper = nullptr;
    for (const AVRational* r = list; r->num || r->den; ++r) {
        if (r->num == rate.num && r->den == rate.den) return rate;
        double v = ToDouble(*r);
        if (v < want) {
            if (!lower || v > ToDouble(*lower)) lower = r;
        } else if (!upper || v < ToDouble(*upper)) {
            upper = r;
        }
    }
    if (!upper || (lower && want - ToDouble(*lower) < ToDouble(*upper) - want)) return lower ? *lower : rate;
    return *upper;
}

AVRational GuessFrameRate(const AVStream* stream, AVRational rate) {
    if (rate.den != 0 && ToDouble(rate) > 240) return AVRational{30, 1};
    return SwapLikeRealRate(stream, rate);
}

AVRational GuessFrameRate(const AVStream* stream, const AVCodecContext* codecContext) {
    if (!codecContext) return AVRational{0, 1};
    return SwapLikeRealRate(stream, codecContext->framerate);
}

uint64_t FrameCountOf(double durationSeconds, AVRational rate) {
    if (rate.num <= 0 || rate.den <= 0 || !(durationSeconds > 0)) return 0;
    double frames = durationSeconds / rate.den * rate.num;
    if (!(frames < 1.8e19)) return 0;
    return static_cast<uint64_t>(frames);
}

double GetStreamRotation(const AVStream* stream) {
    if (!stream) return 0;
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix || size < 9 * sizeof(int32_t)) return 0;
    double theta = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (std::isnan(theta)) return 0;
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    if (std::fabs(theta - 90 * std::round(theta / 90)) > 2)
        av_log(nullptr, AV_LOG_WARNING,
               "Odd rotation angle.\n"
               "If you want to help, upload a sample of this file to https://streams.videolan.org/upload/ "
               "and contact the ffmpeg-devel mailing list. (ffmpeg-devel@ffmpeg.org)\n");
    return theta;
}

bool IsAttachedPicStream(const AVStream* stream) {
    return stream && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

bool IsTextSubtitleCodec(AVCodecID codecId) {
    const AVCodecDescriptor* d = avcodec_descriptor_get(codecId);
    return d && (d->props & AV_CODEC_PROP_TEXT_SUB);
}

AVCodecID EncoderIdByName(const std::string& name) {
    const AVCodec* c = avcodec_find_encoder_by_name(name.c_str());
    return c ? c->id : AV_CODEC_ID_NONE;
}

AVCodecID DecoderIdByName(const std::string& name) {
    const AVCodec* c = avcodec_find_decoder_by_name(name.c_str());
    return c ? c->id : AV_CODEC_ID_NONE;
}

void SetMediaLogCallback(void (*callback)(void*, int, const char*, va_list)) { av_log_set_callback(callback); }

namespace {

// FFmpeg's lines, also those of the output module, which shares the
// libraries: warnings and errors to the log and stderr, information to the
// log file only, debug output left out. A line may come in pieces.
void MediaLogLine(void* avcl, int level, const char* format, va_list args) {
    if (level > AV_LOG_INFO) return;
    thread_local std::string pending;
    thread_local int prefix = 1;
    char piece[1024];
    av_log_format_line2(avcl, level, format, args, piece, sizeof piece, &prefix);
    pending += piece;
    if (pending.empty() || pending.back() != '\n') return;
    pending.pop_back();
    std::string line;
    line.swap(pending);
    if (line.empty()) return;
    if (level <= AV_LOG_ERROR)
        ombrilo::LogLine(ombrilo::LogLevel::Error, "ffmpeg", line);
    else if (level <= AV_LOG_WARNING)
        ombrilo::LogLine(ombrilo::LogLevel::Warning, "ffmpeg", line);
    else
        ombrilo::LogFileLine(ombrilo::LogLevel::Info, "ffmpeg", line);
}

}  // namespace

void InstallMediaLog() { SetMediaLogCallback(&MediaLogLine); }
int BytesPerSample(AVSampleFormat format) { return av_get_bytes_per_sample(format); }
int MediaLibraryInit() { return 0; }
