#include "engine/media/MCDeMuxer.h"

#include "engine/media/MCMediaInfoQuery.h"

#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mathematics.h>
}

namespace {

constexpr const char* kInitTag = "MCDeMuxerBase::InitDeMuxer";
constexpr int kAdtsHeaderSize = 7;

bool IsTransportStreamPath(const std::string& path) {
    std::string ext = GetPathExtension(path);
    return ExtensionToFormatName(ext) == "mpegts" || ext == "ykv";
}

uint32_t FourCC(const char* s) {
    return static_cast<uint8_t>(s[0]) | (static_cast<uint8_t>(s[1]) << 8) | (static_cast<uint8_t>(s[2]) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24);
}

// Video streams some muxers leave without a codec id although their tag names it.
void RepairCodecTags(AVFormatContext* ctx) {
    static const uint32_t kH264 = FourCC("H264");
    static const uint32_t kHevc[] = {FourCC("H265"), FourCC("X265"), FourCC("x265"), FourCC("HEVC")};
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        AVCodecParameters* par = ctx->streams[i]->codecpar;
        if (par->codec_type != AVMEDIA_TYPE_VIDEO || par->codec_tag == 0 || par->codec_id != AV_CODEC_ID_NONE) continue;
        if (par->codec_tag == kH264) {
            par->codec_id = AV_CODEC_ID_H264;
            continue;
        }
        for (uint32_t tag : kHevc)
            if (par->codec_tag == tag) par->codec_id = AV_CODEC_ID_HEVC;
    }
}

FILE* OpenContextFile(AVFormatContext* ctx) {
    if (!ctx->url || !*ctx->url) return nullptr;
    return std::fopen(ctx->url, "rb");
}

}  // namespace

MCDeMuxerBase::MCDeMuxerBase(const std::atomic<bool>* ownerRunning) : m_ownerRunning(ownerRunning) {}

MCDeMuxerBase::~MCDeMuxerBase() {
    if (m_formatContext) avformat_close_input(&m_formatContext);
}

int MCDeMuxerBase::DeMuxerInterruptCallback(void* opaque) {
    auto* self = static_cast<MCDeMuxerBase*>(opaque);
    if (!self) return 0;
    if (self->m_ownerRunning && !self->m_ownerRunning->load()) return 1;
    return self->m_abortRequested.load() ? 1 : 0;
}

void MCDeMuxerBase::Abort() { m_abortRequested = true; }

int MCDeMuxerBase::InitDeMuxer(const char* path, AVDictionary** options) {
    AVDictionary* opts = nullptr;
    if (options) {
        opts = *options;
        *options = nullptr;
    }
    if (!path) {
        av_dict_free(&opts);
        m_errorInfo.Set(AVERROR(EINVAL), kInitTag);
        return AVERROR(EINVAL);
    }
    m_path = path;

    auto newContext = [this]() {
        AVFormatContext* c = avformat_alloc_context();
        if (c) {
            c->interrupt_callback.callback = &MCDeMuxerBase::DeMuxerInterruptCallback;
            c->interrupt_callback.opaque = this;
        }
        return c;
    };

    AVFormatContext* ctx = newContext();
    if (!ctx) {
        av_dict_free(&opts);
        m_errorInfo.Set(AVERROR(ENOMEM), kInitTag);
        return AVERROR(ENOMEM);
    }
    if (!av_dict_get(opts, "scan_all_pmts", nullptr, AV_DICT_MATCH_CASE))
        av_dict_set(&opts, "scan_all_pmts", "1", AV_DICT_DONT_OVERWRITE);
    if (!av_dict_get(opts, "probesize", nullptr, AV_DICT_MATCH_CASE))
        av_dict_set(&opts, "probesize", "100M", AV_DICT_DONT_OVERWRITE);

    int ret = 0;
    bool probe = true;
    if (IsTransportStreamPath(m_path)) {
        // The forced attempt works on a copy so the probing retry gets the same options.
        AVDictionary* forced = nullptr;
        av_dict_copy(&forced, opts, 0);
        ret = avformat_open_input(&ctx, path, av_find_input_format("mpegts"), &forced);
        av_dict_free(&forced);
        if (ret >= 0 && ctx->nb_streams > 0) {
            probe = false;
        } else {
            if (ret >= 0) avformat_close_input(&ctx);
            // A failed open has already freed the context.
            ctx = newContext();
            if (!ctx) {
                av_dict_free(&opts);
                m_errorInfo.Set(AVERROR(ENOMEM), kInitTag);
                return AVERROR(ENOMEM);
            }
        }
    }
    if (probe) ret = avformat_open_input(&ctx, path, nullptr, &opts);
    av_dict_free(&opts);

    if (ret >= 0) {
        RepairCodecTags(ctx);
        ret = avformat_find_stream_info(ctx, nullptr);
    }
    if (ret < 0) {
        if (ctx) {
            if (ctx->iformat)
                avformat_close_input(&ctx);
            else
                avformat_free_context(ctx);
        }
        m_errorInfo.Set(ret, kInitTag);
        return ret;
    }

    if (ctx->pb) ctx->pb->eof_reached = 0;
    m_videoIndex = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, m_videoIndex, -1, nullptr, 0);
    m_audioIndex = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, m_audioIndex, m_videoIndex, nullptr, 0);
    m_subtitleIndex = av_find_best_stream(ctx, AVMEDIA_TYPE_SUBTITLE, m_subtitleIndex,
                                          m_audioIndex >= 0 ? m_audioIndex : m_videoIndex, nullptr, 0);

    if (ctx->iformat && ctx->iformat->name) {
        if (auto fixer = MCFmtBugfixerFactory().Create(ctx->iformat->name)) fixer->Fix(ctx);
    }

    if (m_formatContext) avformat_close_input(&m_formatContext);
    m_formatContext = ctx;
    return 0;
}

int MCDeMuxerBase::GetStreamPacket(AVPacket* packet) {
    if (!packet) return AVERROR(EINVAL);
    av_packet_unref(packet);
    if (!m_formatContext) return 0;
    int ret = av_read_frame(m_formatContext, packet);
    if (ret >= 0) {
        if (packet->pts == AV_NOPTS_VALUE) packet->pts = packet->dts;
        return ret;
    }
    if (ret == AVERROR_EOF || ret == AVERROR(EAGAIN))
        m_errorInfo.SetCode(ret);
    else
        m_errorInfo.Set(ret, "MCDeMuxerBase::GetStreamPacket");
    return ret;
}

int MCDeMuxerBase::GetAttachedPic(AVPacket* packet) {
    if (!packet) return AVERROR(EINVAL);
    av_packet_unref(packet);
    if (!m_formatContext) return 0;
    AVStream* source = nullptr;
    if (m_videoIndex >= 0 && static_cast<unsigned>(m_videoIndex) < m_formatContext->nb_streams &&
        (m_formatContext->streams[m_videoIndex]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        source = m_formatContext->streams[m_videoIndex];
    } else {
        for (unsigned i = 0; i < m_formatContext->nb_streams && !source; ++i)
            if (m_formatContext->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC)
                source = m_formatContext->streams[i];
    }
    if (!source) return 0;
    int ret = av_packet_ref(packet, &source->attached_pic);
    if (ret < 0) m_errorInfo.Set(ret, "MCDeMuxerBase::GetAttachedPic");
    return ret < 0 ? ret : 0;
}

void MCDeMuxerBase::DiscardStream(unsigned index) {
    if (m_formatContext && index < m_formatContext->nb_streams)
        m_formatContext->streams[index]->discard = AVDISCARD_ALL;
}

int MCDeMuxerBase::SeekStream(int streamIndex, int64_t timestamp, bool fromStart) {
    if (!m_formatContext) {
        m_errorInfo.Set(AVERROR(EINVAL), "MCDeMuxerBase::SeekStream");
        return AVERROR(EINVAL);
    }
    int64_t target = timestamp;
    const AVInputFormat* fmt = m_formatContext->iformat;
    if (fromStart && fmt && (fmt->flags & AVFMT_TS_DISCONT) && std::strcmp(fmt->name, "ogg") != 0)
        target = m_formatContext->start_time;
    int ret = avformat_seek_file(m_formatContext, streamIndex, INT64_MIN, target, INT64_MAX, AVSEEK_FLAG_BACKWARD);
    if (ret != 0) m_errorInfo.Set(ret, "MCDeMuxerBase::SeekStream");
    return ret;
}

// --- format fixers ---------------------------------------------------------

namespace {
bool IsAdtsSync(unsigned char a, unsigned char b) { return a == 0xFF && (b & 0xF6) == 0xF0; }
}  // namespace

int64_t FindFirstAdtsSync(FILE* f) {
    if (!f) return 0;
    if (std::fseek(f, 0, SEEK_SET) != 0) return 0;
    unsigned char buf[1 + 1024];
    size_t carried = 0;  // 0 or 1 byte kept from the previous block
    int64_t base = 0;    // file offset of buf[0]
    for (;;) {
        size_t got = std::fread(buf + carried, 1, 1024, f);
        size_t n = carried + got;
        for (size_t i = 0; i + 1 < n; ++i)
            if (IsAdtsSync(buf[i], buf[i + 1])) return base + static_cast<int64_t>(i);
        if (got == 0) return base + static_cast<int64_t>(n);
        buf[0] = buf[n - 1];
        base += static_cast<int64_t>(n - 1);
        carried = 1;
    }
}

bool MCaacFmtBugfixer::Fix(AVFormatContext* ctx) {
    static const int kRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                   22050, 16000, 12000, 11025, 8000,  7350};
    if (!ctx || !ctx->iformat) return false;
    FILE* f = OpenContextFile(ctx);
    if (!f) return false;

    int64_t pos = FindFirstAdtsSync(f);
    unsigned char h[kAdtsHeaderSize];
    int64_t frames = 0;
    int rate = 0;
    bool ok = fseeko(f, pos, SEEK_SET) == 0 && std::fread(h, 1, kAdtsHeaderSize, f) == kAdtsHeaderSize;
    if (!ok) {
        std::fclose(f);
        return false;
    }
    do {
        if (!IsAdtsSync(h[0], h[1])) break;
        int length = ((h[3] & 0x03) << 11) | (h[4] << 3) | (h[5] >> 5);
        // A frame shorter than its own header is corrupt; stepping by it would
        // never leave this header.
        if (length < kAdtsHeaderSize) break;
        ++frames;
        int index = (h[2] >> 2) & 0x0F;
        rate = index < 13 ? kRates[index] : 0;
        pos += length;
    } while (fseeko(f, pos, SEEK_SET) == 0 && std::fread(h, 1, kAdtsHeaderSize, f) == kAdtsHeaderSize);
    std::fclose(f);

    if (rate == 0) return false;
    int64_t frameUs = (static_cast<int64_t>(rate) + 1023999999) / rate;
    int64_t duration = frameUs * frames;
    if (duration < 0) return false;
    ctx->duration = duration;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        AVStream* st = ctx->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            st->duration = av_rescale_q(duration, AVRational{1, 1000000}, st->time_base);
    }
    return true;
}

bool MCswfFmtBugfixer::Fix(AVFormatContext* ctx) {
    if (!ctx || !ctx->iformat) return false;
    double seconds = QueryMediaInfoDuration(Utf8ToWide(ctx->url ? ctx->url : ""));
    // Whole seconds; a nonsense MediaInfo value must not overflow the microseconds.
    if (!(seconds > 0)) seconds = 0;
    if (seconds > 1e12) seconds = 1e12;
    int64_t duration = static_cast<int64_t>(std::trunc(seconds)) * 1000000;
    ctx->duration = duration;
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        ctx->streams[i]->duration = av_rescale_q(duration, AVRational{1, 1000000}, ctx->streams[i]->time_base);
    return true;
}

MCFmtBugfixerFactory::MCFmtBugfixerFactory() {
    m_makers["aac"] = [] { return std::unique_ptr<IFmtBugfixer>(new MCaacFmtBugfixer); };
    m_makers["swf"] = [] { return std::unique_ptr<IFmtBugfixer>(new MCswfFmtBugfixer); };
}

std::unique_ptr<IFmtBugfixer> MCFmtBugfixerFactory::Create(const std::string& formatName) const {
    auto it = m_makers.find(formatName);
    return it == m_makers.end() ? nullptr : it->second();
}
