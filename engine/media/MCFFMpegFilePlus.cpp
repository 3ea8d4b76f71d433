#include "engine/media/MCFFMpegFilePlus.h"

#include "engine/media/MCCodecCaps.h"
#include "engine/media/MCMediaInfoQuery.h"

#include <cmath>
#include <cstdio>
#include <cwctype>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mathematics.h>
}

namespace {

std::map<std::string, std::string> Entries(const AVDictionary* dict) {
    std::map<std::string, std::string> out;
    const AVDictionaryEntry* e = nullptr;
    while ((e = av_dict_get(dict, "", e, AV_DICT_IGNORE_SUFFIX))) out[e->key] = e->value;
    return out;
}

// bit/s of a kbit/s value, truncated, without overflowing on absurd headers.
int64_t KbpsToBits(double kbps) {
    double bits = kbps * 1000;
    if (!(bits < 9.2e18)) return INT64_MAX;
    if (!(bits > -9.2e18)) return INT64_MIN;
    return static_cast<int64_t>(bits);
}

double StreamSeconds(const AVStream* st) {
    double ms = static_cast<double>(av_rescale_q(st->duration, st->time_base, AVRational{1, 1000}));
    return ms < 0 ? 0.0 : ms / 1000.0;
}

}  // namespace

MCFFMpegFilePlus::~MCFFMpegFilePlus() { Close(); }

void MCFFMpegFilePlus::Close() {
    delete m_demuxer;
    m_demuxer = nullptr;
}

AVStream* MCFFMpegFilePlus::StreamAt(int index) const {
    if (!m_demuxer || index < 0) return nullptr;
    AVFormatContext* ctx = m_demuxer->FormatContext();
    if (!ctx || static_cast<unsigned>(index) >= ctx->nb_streams) return nullptr;
    return ctx->streams[index];
}

AVStream* MCFFMpegFilePlus::GetVideoStream() const { return m_demuxer ? StreamAt(m_demuxer->VideoIndex()) : nullptr; }
AVStream* MCFFMpegFilePlus::GetAudioStream() const { return m_demuxer ? StreamAt(m_demuxer->AudioIndex()) : nullptr; }
AVStream* MCFFMpegFilePlus::GetSubtitleStream() const {
    return m_demuxer ? StreamAt(m_demuxer->SubtitleIndex()) : nullptr;
}

std::unique_ptr<MCMediaInfo> MCFFMpegFilePlus::Open(const char* utf8Path) {
    Close();
    m_demuxer = new MCDeMuxerBase(&m_running);
    if (!utf8Path) return nullptr;
    m_path = Utf8ToWide(utf8Path);
    if (m_demuxer->InitDeMuxer(utf8Path, nullptr) < 0) return nullptr;
    return Probe();
}

std::unique_ptr<MCMediaInfo> MCFFMpegFilePlus::Probe() {
    auto info = std::make_unique<MCMediaInfo>();
    info->path = m_path;
    info->fileSize = GetFileSize(m_path);

    AVFormatContext* ctx = m_demuxer->FormatContext();
    if (!ctx) return nullptr;

    info->duration = static_cast<double>(ctx->duration) / 1000000.0;
    const char* fmtName = ctx->iformat && ctx->iformat->name ? ctx->iformat->name : "";
    info->formatName = Utf8ToWide(fmtName);
    for (wchar_t& c : info->formatName) c = static_cast<wchar_t>(std::towlower(c));
    info->formatNameList = SplitText(info->formatName, L",");
    info->tags.SetFormatNames(fmtName);
    if (ctx->metadata) info->tags.AddTags(ctx->metadata);

    const int chosenVideo = m_demuxer->VideoIndex();
    const int chosenAudio = m_demuxer->AudioIndex();

    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        AVStream* st = ctx->streams[i];
        const AVCodecParameters* par = st->codecpar;
        switch (par->codec_type) {
            case AVMEDIA_TYPE_AUDIO: {
                info->hasAudio = true;
                MCAudioInfo a;
                a.index = static_cast<int32_t>(i);
                a.channels = par->ch_layout.nb_channels;
                a.bitRate = static_cast<double>(par->bit_rate) / 1000.0;
                a.sampleRate = par->sample_rate;
                a.duration = StreamSeconds(st);
                a.timeBaseNum = st->time_base.num;
                a.timeBaseDen = st->time_base.den;
                a.codecId = par->codec_id;
                a.bitsPerRawSample = par->bits_per_raw_sample;
                a.codecName = avcodec_get_name(par->codec_id);
                a.metadata = Entries(st->metadata);
                info->tags.AddTags(st->metadata);
                if (static_cast<int>(i) == chosenAudio) info->audio = a;
                info->audioStreams.push_back(std::move(a));
                break;
            }
            case AVMEDIA_TYPE_VIDEO: {
                info->hasVideo = true;
                MCVideoInfo v;
                v.codecName = Utf8ToWide(avcodec_get_name(par->codec_id));
                v.width = par->width;
                v.height = par->height;
                v.resolution = std::to_wstring(v.width) + L"x" + std::to_wstring(v.height);
                v.sarNum = par->sample_aspect_ratio.num;
                v.sarDen = par->sample_aspect_ratio.den;
                v.duration = StreamSeconds(st);
                AVRational rate = GuessFrameRate(st, av_guess_frame_rate(ctx, st, nullptr));
                v.frameRateNum = rate.num;
                v.frameRateDen = rate.den;
                v.frameCount = FrameCountOf(v.duration, st->r_frame_rate);
                v.bitRate = par->bit_rate / 1000;
                v.timeBaseNum = st->time_base.num;
                v.timeBaseDen = st->time_base.den;
                v.codecId = par->codec_id;
                v.index = static_cast<int32_t>(i);
                v.metadata = Entries(st->metadata);
                double theta = GetStreamRotation(st);
                if (theta != 0) {
                    char text[64];
                    std::snprintf(text, sizeof(text), "%lf", theta);
                    v.metadata["rotate"] = text;
                }
                if (static_cast<int>(i) == chosenVideo) info->video = v;
                info->videoStreams.push_back(std::move(v));
                break;
            }
            case AVMEDIA_TYPE_SUBTITLE: {
                info->hasSubtitle = true;
                MCSubtitleInfo s;
                s.codecName = avcodec_get_name(par->codec_id);
                s.codecId = par->codec_id;
                s.index = static_cast<int32_t>(i);
                s.metadata = Entries(st->metadata);
                info->subtitleStreams.push_back(std::move(s));
                break;
            }
            default: break;
        }
    }

    // Repairs from MediaInfo where FFmpeg lacks a value or claims more than the whole file.
    if (info->audio.bitRate <= 0 || KbpsToBits(info->audio.bitRate) > ctx->bit_rate) {
        double kbps = QueryMediaInfoAudioBitRate(m_path);
        if (kbps > 0) info->audio.bitRate = kbps;
        if (info->audio.bitRate < 0) info->audio.bitRate = 0;
    }
    if (info->video.bitRate <= 0 || info->video.bitRate * 1000 > ctx->bit_rate) {
        info->video.bitRate = QueryMediaInfoVideoBitRate(m_path);
        if (info->video.bitRate <= 0) info->video.bitRate = ctx->bit_rate / 1000;
    }
    if (!(info->duration > 0)) {
        double d = QueryMediaInfoDuration(m_path);
        info->duration = d;
        info->audio.duration = d;
        info->video.duration = d;
    }

    bool usable = (info->hasAudio && info->audio.sampleRate != 0 && info->audio.channels != 0) ||
                  (info->hasVideo && info->video.width != 0 && info->video.height != 0) || info->hasSubtitle;
    if (!usable) return nullptr;
    return info;
}
