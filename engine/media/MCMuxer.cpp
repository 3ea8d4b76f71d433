#include "engine/media/MCMuxer.h"

#include "engine/media/MCCodecCaps.h"
#include "engine/media/MCFFMpegFilePlus.h"

#include <algorithm>
#include <cstring>
#include <map>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

namespace {

using CodecTable = std::map<std::string, std::vector<AVCodecID>>;

const CodecTable& VideoCodecTable() {
    static const CodecTable table = {
        {"webm", {AV_CODEC_ID_VP9, AV_CODEC_ID_VP8, AV_CODEC_ID_AV1}},
        {"f4v", {AV_CODEC_ID_H264, AV_CODEC_ID_MPEG4}},
        {"ogv", {AV_CODEC_ID_VP8, AV_CODEC_ID_THEORA}},
        {"3gp", {AV_CODEC_ID_H263, AV_CODEC_ID_H264, AV_CODEC_ID_MPEG4}},
        {"avi", {AV_CODEC_ID_H264, AV_CODEC_ID_MPEG4, AV_CODEC_ID_MJPEG, AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_HEVC}},
        {"flv", {AV_CODEC_ID_H264, AV_CODEC_ID_FLV1}},
        {"mkv",
         {AV_CODEC_ID_H264, AV_CODEC_ID_HEVC, AV_CODEC_ID_VP8, AV_CODEC_ID_VP9, AV_CODEC_ID_AV1, AV_CODEC_ID_MPEG4,
          AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MJPEG, AV_CODEC_ID_THEORA}},
        {"mov", {AV_CODEC_ID_H264, AV_CODEC_ID_HEVC, AV_CODEC_ID_MPEG4, AV_CODEC_ID_MJPEG, AV_CODEC_ID_PRORES}},
        {"mp4", {AV_CODEC_ID_H264, AV_CODEC_ID_HEVC, AV_CODEC_ID_MPEG4, AV_CODEC_ID_AV1, AV_CODEC_ID_VP9}},
        {"vob", {AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MPEG2VIDEO}},
        {"mpg", {AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MPEG2VIDEO}},
        {"swf", {AV_CODEC_ID_FLV1}},
        {"wmv", {AV_CODEC_ID_WMV2, AV_CODEC_ID_MPEG4}},
        {"wtv", {AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_H264}},
        {"mpegts", {AV_CODEC_ID_H264, AV_CODEC_ID_HEVC, AV_CODEC_ID_MPEG2VIDEO}},
        {"mxf", {AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_H264, AV_CODEC_ID_DNXHD}},
    };
    return table;
}

const CodecTable& AudioCodecTable() {
    static const CodecTable table = {
        {"webm", {AV_CODEC_ID_VORBIS, AV_CODEC_ID_OPUS}},
        {"f4v", {AV_CODEC_ID_AAC, AV_CODEC_ID_MP3}},
        {"ogv", {AV_CODEC_ID_VORBIS, AV_CODEC_ID_FLAC, AV_CODEC_ID_OPUS}},
        {"3gp", {AV_CODEC_ID_AAC, AV_CODEC_ID_AMR_NB}},
        {"avi", {AV_CODEC_ID_MP3, AV_CODEC_ID_AC3, AV_CODEC_ID_PCM_S16LE, AV_CODEC_ID_AAC}},
        {"flv", {AV_CODEC_ID_MP3, AV_CODEC_ID_AAC}},
        {"mkv",
         {AV_CODEC_ID_AAC, AV_CODEC_ID_MP3, AV_CODEC_ID_AC3, AV_CODEC_ID_OPUS, AV_CODEC_ID_VORBIS, AV_CODEC_ID_FLAC,
          AV_CODEC_ID_PCM_S16LE}},
        {"mov", {AV_CODEC_ID_AAC, AV_CODEC_ID_MP3, AV_CODEC_ID_ALAC, AV_CODEC_ID_PCM_S16LE}},
        {"mp4",
         {AV_CODEC_ID_AAC, AV_CODEC_ID_MP3, AV_CODEC_ID_AC3, AV_CODEC_ID_ALAC, AV_CODEC_ID_OPUS, AV_CODEC_ID_FLAC}},
        {"mpg", {AV_CODEC_ID_MP2, AV_CODEC_ID_MP3}},
        {"swf", {AV_CODEC_ID_MP3}},
        {"wmv", {AV_CODEC_ID_WMAV2, AV_CODEC_ID_MP3}},
        {"wtv", {AV_CODEC_ID_MP2, AV_CODEC_ID_AC3, AV_CODEC_ID_AAC}},
        {"mpegts", {AV_CODEC_ID_MP3, AV_CODEC_ID_AAC, AV_CODEC_ID_AC3}},
    };
    return table;
}

std::vector<AVCodecID> Lookup(const CodecTable& table, const std::string& extension) {
    auto it = table.find(ExtensionToFormatName(extension));
    return it == table.end() ? std::vector<AVCodecID>{} : it->second;
}

bool OutputIs(const AVFormatContext* ctx, const char* name) {
    return ctx && ctx->oformat && ctx->oformat->name && std::strcmp(ctx->oformat->name, name) == 0;
}

bool OutputPathIsWma(const AVFormatContext* ctx) {
    return ctx && ctx->url && GetPathExtension(std::string(ctx->url)) == "wma";
}

int FrameRateOf(AVRational tb) { return tb.num == 0 ? 0 : tb.den / tb.num; }

void ApplyVideoRules(AVFormatContext* ctx, AVStream* st) {
    if (OutputIs(ctx, "mxf")) {
        int fps = FrameRateOf(st->time_base) <= 30 ? 30 : 60;
        st->time_base = AVRational{1, fps};
    } else if (OutputIs(ctx, "mp3") || OutputIs(ctx, "flac")) {
        st->disposition |= AV_DISPOSITION_ATTACHED_PIC;
    } else if (OutputIs(ctx, "asf")) {
        if (OutputPathIsWma(ctx)) st->disposition |= AV_DISPOSITION_ATTACHED_PIC;
    } else if (OutputIs(ctx, "gif")) {
        if (st->time_base.num != 0) {
            int fps = std::min(FrameRateOf(st->time_base), 100);
            if (fps > 0) st->time_base = AVRational{1, fps};
        }
    }
}

void ApplyAudioRules(AVFormatContext* ctx, AVCodecParameters* par) {
    if (OutputIs(ctx, "flv") || OutputIs(ctx, "swf")) {
        if (par->sample_rate != 11025 && par->sample_rate != 22050 && par->sample_rate != 44100)
            par->sample_rate = 44100;
        if (par->ch_layout.nb_channels > 2) {
            av_channel_layout_uninit(&par->ch_layout);
            av_channel_layout_default(&par->ch_layout, 2);
        }
    } else if (OutputIs(ctx, "mxf")) {
        par->sample_rate = 48000;
    } else if (OutputIs(ctx, "wtv")) {
        if (par->sample_rate < 44100) par->sample_rate = 44100;
    }
}

}  // namespace

MCMuxerBase::~MCMuxerBase() {
    if (!m_formatContext) return;
    if (m_formatContext->oformat && !(m_formatContext->oformat->flags & AVFMT_NOFILE))
        avio_closep(&m_formatContext->pb);
    avformat_free_context(m_formatContext);
}

int MCMuxerBase::InitOutputFmt(const char* path, const char* formatName) {
    if (!path) {
        m_errorInfo.Set(AVERROR(EINVAL), "MCMuxerBase::InitOutputFmt");
        return AVERROR(EINVAL);
    }
    AVFormatContext* ctx = nullptr;
    int ret = avformat_alloc_output_context2(&ctx, nullptr, formatName, path);
    if (ret < 0 || !ctx) {
        if (ret >= 0) ret = AVERROR_MUXER_NOT_FOUND;
        m_errorInfo.Set(ret, "MCMuxerBase::InitOutputFmt");
        return ret;
    }
    if (m_formatContext) avformat_free_context(m_formatContext);
    m_formatContext = ctx;
    m_path = path;
    return 0;
}

int MCMuxerBase::AddStream(AVCodecParameters* parameters, AVRational* timeBase) {
    if (!m_formatContext || !parameters || !timeBase) {
        m_errorInfo.Set(AVERROR(EINVAL), "MCMuxerBase::AddStream");
        return AVERROR(EINVAL);
    }
    const AVCodec* encoder = avcodec_find_encoder(parameters->codec_id);
    AVStream* st = avformat_new_stream(m_formatContext, encoder);
    if (!st) {
        m_errorInfo.Set(AVERROR(ENOMEM), "MCMuxerBase::AddStream");
        return AVERROR(ENOMEM);
    }
    const uint32_t tag = st->codecpar->codec_tag;
    int ret = avcodec_parameters_copy(st->codecpar, parameters);
    if (ret < 0) {
        m_errorInfo.Set(ret, "MCMuxerBase::AddStream");
        return ret;
    }
    st->codecpar->codec_tag = tag;  // let the container choose its own tag
    st->time_base = *timeBase;
    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
        ApplyVideoRules(m_formatContext, st);
    else if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
        ApplyAudioRules(m_formatContext, st->codecpar);
    *timeBase = st->time_base;
    ret = avcodec_parameters_copy(parameters, st->codecpar);
    if (ret < 0) {
        m_errorInfo.Set(ret, "MCMuxerBase::AddStream");
        return ret;
    }
    return st->index;
}

int MCMuxerBase::WritePacket(AVPacket* packet) {
    if (!m_formatContext || !packet) {
        m_errorInfo.Set(AVERROR(EINVAL), "MCMuxerBase::WritePacket");
        return AVERROR(EINVAL);
    }
    if (packet->size > 0x40000000) {
        m_errorInfo.Set(AVERROR(ENOSPC), "MCMuxerBase::WritePacket");
        return AVERROR(ENOSPC);
    }
    int ret = av_interleaved_write_frame(m_formatContext, packet);
    if (ret < 0) m_errorInfo.Set(ret, "MCMuxerBase::WritePacket");
    return ret;
}

int MCMuxerBase::WriteHead(AVDictionary* options) {
    if (!m_formatContext) {
        av_dict_free(&options);
        m_errorInfo.Set(AVERROR(EINVAL), "MCMuxerBase::WriteHead");
        return AVERROR(EINVAL);
    }
    if (OutputIs(m_formatContext, "mp3")) av_dict_set(&options, "id3v2_version", "3", 0);
    if (!(m_formatContext->oformat->flags & AVFMT_NOFILE) && !m_formatContext->pb) {
        int ret = avio_open(&m_formatContext->pb, m_path.c_str(), AVIO_FLAG_WRITE);
        if (ret < 0) {
            av_dict_free(&options);
            m_errorInfo.Set(ret, "MCMuxerBase::WriteHead");
            return ret;
        }
    }
    int ret = avformat_write_header(m_formatContext, &options);
    av_dict_free(&options);
    if (ret < 0) m_errorInfo.Set(ret, "MCMuxerBase::WriteHead");
    return ret;
}

int MCMuxerBase::WriteTrailer() {
    if (!m_formatContext) {
        m_errorInfo.Set(AVERROR(EINVAL), "MCMuxerBase::WriteTrailer");
        return AVERROR(EINVAL);
    }
    int ret = av_write_trailer(m_formatContext);
    if (ret < 0) m_errorInfo.Set(ret, "MCMuxerBase::WriteTrailer");
    return ret;
}

MCDefaultCodecs GetDefaultCodecs(const AVFormatContext* output) {
    MCDefaultCodecs c;
    if (!output || !output->oformat) return c;
    const AVOutputFormat* f = output->oformat;
    c.video = f->video_codec;
    c.audio = f->audio_codec;
    if (IsTextSubtitleCodec(f->subtitle_codec))
        c.textSubtitle = f->subtitle_codec;
    else
        c.bitmapSubtitle = f->subtitle_codec;
    const std::string ext = f->extensions ? f->extensions : "";
    static const std::map<std::string, AVCodecID> kVideo = {
        {"avi", AV_CODEC_ID_H264},   {"flv", AV_CODEC_ID_H264},
        {"wtv", AV_CODEC_ID_H264},   {"ts,m2t,m2ts,mts", AV_CODEC_ID_H264},
        {"rm,ra", AV_CODEC_ID_RV20}, {"webm", AV_CODEC_ID_VP8},
        {"ogv", AV_CODEC_ID_VP8},    {"asf,wmv,wma", AV_CODEC_ID_MPEG4}};
    static const std::map<std::string, AVCodecID> kText = {{"mp4", AV_CODEC_ID_MOV_TEXT},
                                                           {"mov", AV_CODEC_ID_MOV_TEXT},
                                                           {"3gp", AV_CODEC_ID_MOV_TEXT},
                                                           {"mkv", AV_CODEC_ID_ASS},
                                                           {"webm", AV_CODEC_ID_WEBVTT}};
    static const std::map<std::string, AVCodecID> kBitmap = {{"mp4", AV_CODEC_ID_DVD_SUBTITLE},
                                                             {"mkv", AV_CODEC_ID_DVD_SUBTITLE}};
    static const std::map<std::string, AVCodecID> kAudio = {{"mkv", AV_CODEC_ID_AAC}, {"webm", AV_CODEC_ID_VORBIS}};
    if (auto it = kVideo.find(ext); it != kVideo.end()) c.video = it->second;
    if (auto it = kText.find(ext); it != kText.end()) c.textSubtitle = it->second;
    if (auto it = kBitmap.find(ext); it != kBitmap.end()) c.bitmapSubtitle = it->second;
    if (auto it = kAudio.find(ext); it != kAudio.end()) c.audio = it->second;
    return c;
}

bool HasFormatSuffix(const MCMediaInfo& info) {
    std::wstring ext = GetPathExtension(info.path);
    for (wchar_t& c : ext)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (ext == L"m4r")
        ext = L"m4a";
    else if (ext == L"wma")
        ext = L"asf";
    else if (ext == L"aifc")
        ext = L"aiff";
    else if (ext == L"mp2")
        ext = L"mp3";
    return std::find(info.formatNameList.begin(), info.formatNameList.end(), ext) != info.formatNameList.end();
}

int64_t MsToStreamTime(const MCMediaInfo& info, int64_t milliseconds, int kind) {
    AVRational tb = kind < 0 ? AVRational{info.audio.timeBaseNum, info.audio.timeBaseDen}
                             : AVRational{info.video.timeBaseNum, info.video.timeBaseDen};
    if (tb.num == 0 || tb.den == 0) return 0;  // no such stream
    return av_rescale_q(milliseconds, AVRational{1, 1000}, tb);
}

bool ExtensionNotAc3Mp2Amr(const std::wstring& path) {
    std::wstring ext = GetPathExtension(path);
    return !(ext.empty() || ext == L"ac3" || ext == L"mp2" || ext == L"amr");
}

bool ExtensionNotWavAac(const std::wstring& path) {
    std::wstring ext = GetPathExtension(path);
    return !(ext == L"wav" || ext == L"aac");
}

bool SupportsVideoCodec(AVCodecID codecId, const std::string& extension) {
    auto ids = Lookup(VideoCodecTable(), extension);
    return std::find(ids.begin(), ids.end(), codecId) != ids.end();
}

bool SupportsAudioCodec(AVCodecID codecId, const std::string& extension) {
    auto ids = Lookup(AudioCodecTable(), extension);
    return std::find(ids.begin(), ids.end(), codecId) != ids.end();
}

std::vector<AVCodecID> GetContainerVideoCodecs(const std::string& extension) {
    return Lookup(VideoCodecTable(), extension);
}

std::vector<AVCodecID> GetContainerAudioCodecs(const std::string& extension) {
    return Lookup(AudioCodecTable(), extension);
}

bool CanHoldCoverPicture(const AVFormatContext* output) {
    return OutputIs(output, "mp3") || OutputIs(output, "flac") || (OutputIs(output, "asf") && OutputPathIsWma(output));
}

bool IsVideoContainerName(const std::string& extension) {
    MCMuxerBase muxer;
    std::string name = "1." + extension;
    if (muxer.InitOutputFmt(name.c_str(), nullptr) < 0) return false;
    static const AVCodecID kVideo[] = {AV_CODEC_ID_VP8,        AV_CODEC_ID_VP9,       AV_CODEC_ID_H264,
                                       AV_CODEC_ID_HEVC,       AV_CODEC_ID_MPEG4,     AV_CODEC_ID_FLV1,
                                       AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MPEG2VIDEO};
    AVCodecID video = GetDefaultCodecs(muxer.FormatContext()).video;
    return std::find(std::begin(kVideo), std::end(kVideo), video) != std::end(kVideo);
}

int SetStreamFromEncoder(AVStream* stream, const AVCodecContext* encoder) {
    if (!stream || !encoder) return AVERROR(EINVAL);
    for (int i = 0; i < encoder->nb_coded_side_data; ++i) {
        const AVPacketSideData& sd = encoder->coded_side_data[i];
        uint8_t* dst = av_stream_new_side_data(stream, sd.type, sd.size);
        if (!dst) return AVERROR(ENOMEM);
        std::memcpy(dst, sd.data, sd.size);
    }
    int ret = avcodec_parameters_from_context(stream->codecpar, encoder);
    if (ret < 0) return ret;
    stream->time_base = encoder->time_base;
    if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
        stream->avg_frame_rate = av_inv_q(encoder->time_base);
        stream->r_frame_rate = stream->avg_frame_rate;
        // The stream's legacy codec context is gone from this FFmpeg; MPEG-1/2's
        // bit rate travels in the codec parameters filled above.
    }
    return 0;
}
