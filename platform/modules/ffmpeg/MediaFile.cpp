#include "platform/modules/ffmpeg/MediaFile.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/avutil.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <obs-defs.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace ombrilo::capture_ffmpeg {
namespace {

bool Supports(const AVPixelFormat* list, AVPixelFormat f) {
    if (!list) return true;  // the encoder takes anything
    for (; *list != AV_PIX_FMT_NONE; ++list)
        if (*list == f) return true;
    return false;
}

AVPixelFormat ChooseEncoderFormat(const AVCodec* codec, bool nv12Allowed) {
    // GIF gets a palette of its own for every frame (see OpenPaletteFilter).
    if (codec->id == AV_CODEC_ID_GIF && Supports(codec->pix_fmts, AV_PIX_FMT_PAL8)) return AV_PIX_FMT_PAL8;
    if (nv12Allowed && codec->pix_fmts && Supports(codec->pix_fmts, AV_PIX_FMT_NV12)) return AV_PIX_FMT_NV12;
    if (Supports(codec->pix_fmts, AV_PIX_FMT_YUV420P)) return AV_PIX_FMT_YUV420P;
    // GIF and other palette encoders: keep colour rather than falling to grey.
    if (Supports(codec->pix_fmts, AV_PIX_FMT_RGB8)) return AV_PIX_FMT_RGB8;
    return avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, AV_PIX_FMT_YUV420P, 0, nullptr);
}

int NearestRate(const int* list, int wanted) {
    if (!list || !*list) return wanted;
    int best = list[0];
    for (; *list; ++list)
        if (std::abs(*list - wanted) < std::abs(best - wanted)) best = *list;
    return best;
}

// Codecs whose bitstream carries the colour matrix and range. For the others
// players guess as common players do: BT.709 for HD sizes, BT.601 below, and
// limited range; the frames are made to match that guess.
bool SignalsColour(AVCodecID id) {
    switch (id) {
        case AV_CODEC_ID_H264:
        case AV_CODEC_ID_HEVC:
        case AV_CODEC_ID_MPEG2VIDEO:
        case AV_CODEC_ID_VP9:
        case AV_CODEC_ID_AV1: return true;
        default: return false;
    }
}

bool IsMovFamily(const AVOutputFormat* f) {
    const std::string n = f->name;
    return n.find("mp4") != std::string::npos || n.find("mov") != std::string::npos ||
           n.find("ipod") != std::string::npos;
}

int CodeForIoError(int averr) {
    if (averr == AVERROR(ENOSPC) || averr == AVERROR(EDQUOT)) return OBS_OUTPUT_NO_SPACE;
    return OBS_OUTPUT_ERROR;
}

}  // namespace

audio_format ObsAudioFormat(AVSampleFormat f) {
    switch (f) {
        case AV_SAMPLE_FMT_U8: return AUDIO_FORMAT_U8BIT;
        case AV_SAMPLE_FMT_S16: return AUDIO_FORMAT_16BIT;
        case AV_SAMPLE_FMT_S32: return AUDIO_FORMAT_32BIT;
        case AV_SAMPLE_FMT_FLT: return AUDIO_FORMAT_FLOAT;
        case AV_SAMPLE_FMT_U8P: return AUDIO_FORMAT_U8BIT_PLANAR;
        case AV_SAMPLE_FMT_S16P: return AUDIO_FORMAT_16BIT_PLANAR;
        case AV_SAMPLE_FMT_S32P: return AUDIO_FORMAT_32BIT_PLANAR;
        case AV_SAMPLE_FMT_FLTP: return AUDIO_FORMAT_FLOAT_PLANAR;
        default: return AUDIO_FORMAT_UNKNOWN;
    }
}

bool PreparePlan(MediaPlan& plan, int obsSampleRate, int obsChannels, std::string& error) {
    const OutputSettings& s = plan.settings;
    if (s.url.empty()) {
        error = "No output file set";
        return false;
    }
    plan.format = s.formatName.empty() ? nullptr : av_guess_format(nullptr, ("x." + s.formatName).c_str(), nullptr);
    if (!plan.format && !s.formatName.empty()) plan.format = av_guess_format(s.formatName.c_str(), nullptr, nullptr);
    if (!plan.format) {
        error = "Unknown container format \"" + s.formatName + "\"";
        return false;
    }

    plan.video = s.needVideo && (!s.videoEncoderName.empty() || s.videoEncoderId != 0);
    if (plan.video && s.videoEncoderName.empty()) {
        plan.videoCodec = avcodec_find_encoder(static_cast<AVCodecID>(s.videoEncoderId));
        if (!plan.videoCodec) {
            error =
                std::string("No encoder for video codec ") + avcodec_get_name(static_cast<AVCodecID>(s.videoEncoderId));
            return false;
        }
    }

    plan.audio = s.needAudio && s.audioEncoderId != 0;
    if (plan.audio) {
        const AVCodecID id = static_cast<AVCodecID>(s.audioEncoderId);
        plan.audioCodec = avcodec_find_encoder(id);
        if (!plan.audioCodec) {
            error = std::string("No encoder for audio codec ") + avcodec_get_name(id);
            return false;
        }
        if (avformat_query_codec(plan.format, id, FF_COMPLIANCE_NORMAL) == 0) {
            error =
                std::string("The ") + plan.format->name + " container cannot hold " + avcodec_get_name(id) + " audio";
            return false;
        }
        int rate = s.audioSampleRate > 0 ? s.audioSampleRate : obsSampleRate;
        rate = NearestRate(plan.audioCodec->supported_samplerates, rate);
        // FLV's header can only say 44.1, 22.05 or 11.025 kHz for MP3 and PCM.
        if (std::strcmp(plan.format->name, "flv") == 0 && id != AV_CODEC_ID_AAC) {
            static const int flvRates[] = {44100, 22050, 11025, 0};
            rate = NearestRate(flvRates, rate);
        }
        plan.sampleRate = rate;

        int channels = s.audioChannels > 0 ? s.audioChannels : obsChannels;
        if (channels < 1) channels = 2;
        if (plan.audioCodec->ch_layouts) {
            bool ok = false;
            for (const AVChannelLayout* l = plan.audioCodec->ch_layouts; l->nb_channels; ++l)
                if (l->nb_channels == channels) ok = true;
            if (!ok) channels = std::min(channels, 2);
        }
        plan.channels = channels;

        // libobs converts to the encoder's sample format itself when it can.
        plan.sampleFormat = AV_SAMPLE_FMT_NONE;
        if (plan.audioCodec->sample_fmts) {
            for (const AVSampleFormat* f = plan.audioCodec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) {
                if (*f == AV_SAMPLE_FMT_FLTP) {
                    plan.sampleFormat = *f;
                    break;
                }
                if (plan.sampleFormat == AV_SAMPLE_FMT_NONE && ObsAudioFormat(*f) != AUDIO_FORMAT_UNKNOWN)
                    plan.sampleFormat = *f;
            }
        } else {
            plan.sampleFormat = AV_SAMPLE_FMT_FLTP;
        }
        if (plan.sampleFormat == AV_SAMPLE_FMT_NONE) {
            error = std::string("No usable sample format for ") + plan.audioCodec->name;
            return false;
        }
    }

    if (!plan.video && !plan.audio) {
        error = "Neither video nor audio is to be recorded";
        return false;
    }
    return true;
}

MediaFile::~MediaFile() { Close(); }

bool MediaFile::Fail(int obsCode, const std::string& text, int averr) {
    if (m_errorCode == 0) {
        m_errorCode = obsCode;
        m_errorText = averr ? text + ": " + AvErrorText(averr) : text;
    }
    return false;
}

bool MediaFile::CheckIo(int ret, const char* what) {
    if (ret >= 0 && m_oc->pb && m_oc->pb->error < 0) ret = m_oc->pb->error;
    if (ret >= 0) return true;
    if (ret == AVERROR(ENOSPC) || ret == AVERROR(EDQUOT))
        return Fail(OBS_OUTPUT_NO_SPACE, "Disk full while writing " + m_path, ret);
    return Fail(CodeForIoError(ret), std::string(what) + " " + m_path, ret);
}

bool MediaFile::OpenVideo(MediaPlan& plan) {
    const OutputSettings& s = plan.settings;
    std::vector<const AVCodec*> candidates;
    if (plan.videoCodec) {
        candidates.push_back(plan.videoCodec);
    } else {
        if (const AVCodec* c = avcodec_find_encoder_by_name(s.videoEncoderName.c_str())) candidates.push_back(c);
        // The id is the fallback when the named (often hardware) encoder fails.
        if (s.videoEncoderId != 0)
            if (const AVCodec* c = avcodec_find_encoder(static_cast<AVCodecID>(s.videoEncoderId)))
                if (candidates.empty() || candidates[0] != c) candidates.push_back(c);
    }
    if (candidates.empty())
        return Fail(OBS_OUTPUT_ENCODE_ERROR, "Video encoder \"" + s.videoEncoderName + "\" not found");

    std::string tried;
    for (const AVCodec* codec : candidates) {
        if (avformat_query_codec(plan.format, codec->id, FF_COMPLIANCE_NORMAL) == 0) {
            tried +=
                std::string(tried.empty() ? "" : ", ") + codec->name + " (not allowed in " + plan.format->name + ")";
            continue;
        }
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        if (!ctx) return Fail(OBS_OUTPUT_ERROR, "Out of memory");
        const AVPixelFormat encFormat = plan.encFormat != AV_PIX_FMT_NONE && plan.videoCodec
                                            ? plan.encFormat
                                            : ChooseEncoderFormat(codec, plan.srcNv12Allowed);
        ctx->width = plan.width;
        ctx->height = plan.height;
        ctx->time_base = plan.timeBase;
        ctx->framerate = av_inv_q(plan.timeBase);
        ctx->pix_fmt = encFormat;
        ctx->thread_count = 0;
        if (s.gopSize > 0) ctx->gop_size = s.gopSize;
        if (s.videoBframes >= 0) {
            ctx->max_b_frames = s.videoBframes;
        } else if (IsMovFamily(plan.format)) {
            // Fragmented MP4 has no edit list to hide the B-frame delay: video
            // would start frames after the audio. Without B-frames it cannot.
            ctx->max_b_frames = 0;
        }
        if (!SignalsColour(codec->id)) {
            const bool hd = plan.width >= 1280 || plan.height > 576;
            plan.colorSpace = hd ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
            plan.colorPrimaries = hd ? AVCOL_PRI_BT709 : AVCOL_PRI_SMPTE170M;
            plan.colorTrc = hd ? AVCOL_TRC_BT709 : AVCOL_TRC_SMPTE170M;
            plan.colorRange = AVCOL_RANGE_MPEG;
        }
        ctx->colorspace = plan.colorSpace;
        ctx->color_primaries = plan.colorPrimaries;
        ctx->color_trc = plan.colorTrc;
        ctx->color_range = plan.colorRange;
        if (plan.format->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (codec->id == AV_CODEC_ID_MPEG2VIDEO) ctx->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;

        AVDictionary* opts = nullptr;
        const bool x264 = std::strcmp(codec->name, "libx264") == 0;
        if (x264) {
            // The override exists for benchmarks that compare presets.
            const char* preset = std::getenv("OMBRILO_X264_PRESET");
            av_dict_set(&opts, "preset", preset && *preset ? preset : kX264Preset, 0);
        }
        if (s.rateControl == "abr") {
            if (s.videoBitrateKbps > 0) ctx->bit_rate = s.videoBitrateKbps * 1000;
        } else if (s.rateControl == "cqp") {
            if (s.videoQuality > 0) {
                if (x264) {
                    av_dict_set_int(&opts, "qp", s.videoQuality, 0);
                } else {
                    ctx->flags |= AV_CODEC_FLAG_QSCALE;
                    ctx->global_quality = s.videoQuality * FF_QP2LAMBDA;
                }
            }
        } else {  // vbr: a quantiser range; x264 aims at the middle of it
            if (s.videoQmin > 0) ctx->qmin = s.videoQmin;
            if (s.videoQmax > 0) ctx->qmax = s.videoQmax;
            if (x264 && s.videoQmin > 0 && s.videoQmax >= s.videoQmin)
                av_dict_set_int(&opts, "crf", (s.videoQmin + s.videoQmax) / 2, 0);
            else if (!x264 && s.videoQmin > 0 && s.videoQmax >= s.videoQmin) {
                ctx->flags |= AV_CODEC_FLAG_QSCALE;
                ctx->global_quality = (s.videoQmin + s.videoQmax) / 2 * FF_QP2LAMBDA;
            }
        }
        const int ret = avcodec_open2(ctx, codec, &opts);
        av_dict_free(&opts);
        if (ret < 0) {
            tried += std::string(tried.empty() ? "" : ", ") + codec->name + " (" + AvErrorText(ret) + ")";
            avcodec_free_context(&ctx);
            continue;
        }
        m_vctx = ctx;
        plan.videoCodec = codec;
        plan.encFormat = encFormat;
        plan.srcFormat =
            (encFormat == AV_PIX_FMT_NV12 || encFormat == AV_PIX_FMT_YUV420P) ? encFormat : AV_PIX_FMT_YUV420P;
        break;
    }
    if (!m_vctx) return Fail(OBS_OUTPUT_ENCODE_ERROR, "Cannot open a video encoder: " + tried);

    if (plan.encFormat == AV_PIX_FMT_PAL8) {
        if (!OpenPaletteFilter(plan)) return false;
    } else if (plan.srcFormat != plan.encFormat) {
        m_sws = sws_getContext(plan.width, plan.height, plan.srcFormat, plan.width, plan.height, plan.encFormat,
                               SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!m_sws) return Fail(OBS_OUTPUT_ERROR, "Cannot convert video for the encoder");
        const int srcCs = plan.colorSpace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
        sws_setColorspaceDetails(m_sws, sws_getCoefficients(srcCs), plan.colorRange == AVCOL_RANGE_JPEG,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        m_conv = av_frame_alloc();
        m_conv->format = plan.encFormat;
        m_conv->width = plan.width;
        m_conv->height = plan.height;
        if (!m_conv || av_frame_get_buffer(m_conv, 0) < 0) return Fail(OBS_OUTPUT_ERROR, "Out of memory");
    }

    m_vst = avformat_new_stream(m_oc, nullptr);
    if (!m_vst || avcodec_parameters_from_context(m_vst->codecpar, m_vctx) < 0)
        return Fail(OBS_OUTPUT_ERROR, "Cannot add the video stream");
    m_vst->time_base = m_vctx->time_base;
    m_vst->avg_frame_rate = m_vctx->framerate;
    return true;
}

// palettegen/paletteuse per frame: far truer colours than a fixed 3-3-2
// palette, at a cost that only GIF recordings pay.
bool MediaFile::OpenPaletteFilter(const MediaPlan& plan) {
    m_graph = avfilter_graph_alloc();
    if (!m_graph) return Fail(OBS_OUTPUT_ERROR, "Out of memory");
    char args[256];
    std::snprintf(args, sizeof(args), "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=1/1", plan.width,
                  plan.height, static_cast<int>(plan.srcFormat), plan.timeBase.num, plan.timeBase.den);
    int ret = avfilter_graph_create_filter(&m_bufferSrc, avfilter_get_by_name("buffer"), "in", args, nullptr, m_graph);
    if (ret >= 0)
        ret = avfilter_graph_create_filter(&m_bufferSink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                           m_graph);
    if (ret < 0) return Fail(OBS_OUTPUT_ERROR, "Cannot set up the GIF palette filter", ret);

    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    if (!outputs || !inputs) {
        avfilter_inout_free(&outputs);
        avfilter_inout_free(&inputs);
        return Fail(OBS_OUTPUT_ERROR, "Out of memory");
    }
    outputs->name = av_strdup("in");
    outputs->filter_ctx = m_bufferSrc;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = m_bufferSink;
    const char* desc =
        "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1:dither=bayer:bayer_scale=3,format=pal8";
    ret = avfilter_graph_parse_ptr(m_graph, desc, &inputs, &outputs, nullptr);
    avfilter_inout_free(&outputs);
    avfilter_inout_free(&inputs);
    if (ret >= 0) ret = avfilter_graph_config(m_graph, nullptr);
    if (ret < 0) return Fail(OBS_OUTPUT_ERROR, "Cannot set up the GIF palette filter", ret);
    m_filtered = av_frame_alloc();
    return m_filtered != nullptr || Fail(OBS_OUTPUT_ERROR, "Out of memory");
}

bool MediaFile::DrainFilter() {
    for (;;) {
        const int ret = av_buffersink_get_frame(m_bufferSink, m_filtered);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return true;
        if (ret < 0) return Fail(OBS_OUTPUT_ENCODE_ERROR, "GIF palette filter failed", ret);
        m_filtered->pict_type = AV_PICTURE_TYPE_NONE;
        const int sent = avcodec_send_frame(m_vctx, m_filtered);
        av_frame_unref(m_filtered);
        if (sent < 0) return Fail(OBS_OUTPUT_ENCODE_ERROR, "Video encoding failed", sent);
        if (!Drain(m_vctx, m_vst)) return false;
    }
}

bool MediaFile::OpenAudio(MediaPlan& plan) {
    const OutputSettings& s = plan.settings;
    AVCodecContext* ctx = avcodec_alloc_context3(plan.audioCodec);
    if (!ctx) return Fail(OBS_OUTPUT_ERROR, "Out of memory");
    m_actx = ctx;
    ctx->sample_fmt = plan.sampleFormat;
    ctx->sample_rate = plan.sampleRate;
    av_channel_layout_default(&ctx->ch_layout, plan.channels);
    ctx->time_base = AVRational{1, plan.sampleRate};
    if (s.audioBitrateKbps > 0) ctx->bit_rate = s.audioBitrateKbps * 1000;
    if (plan.audioCodec->id == AV_CODEC_ID_FLAC) ctx->compression_level = s.audioCompressLevel;
    if (s.audioGlobalQuality > 0) {
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        ctx->global_quality = s.audioGlobalQuality;
    }
    if (plan.format->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int ret = avcodec_open2(ctx, plan.audioCodec, nullptr);
    if (ret < 0)
        return Fail(OBS_OUTPUT_ENCODE_ERROR, std::string("Cannot open the audio encoder ") + plan.audioCodec->name,
                    ret);
    const bool variable = plan.audioCodec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
    m_audioFrameSize = ctx->frame_size > 0 && !variable ? ctx->frame_size : 1024;

    m_ast = avformat_new_stream(m_oc, nullptr);
    if (!m_ast || avcodec_parameters_from_context(m_ast->codecpar, ctx) < 0)
        return Fail(OBS_OUTPUT_ERROR, "Cannot add the audio stream");
    m_ast->time_base = ctx->time_base;
    return true;
}

bool MediaFile::Open(MediaPlan& plan, const std::string& path) {
    if (OpenFile(plan, path)) return true;
    Close();  // keeps the error; removes a file this call created
    return false;
}

bool MediaFile::OpenFile(MediaPlan& plan, const std::string& path) {
    Close();
    m_path = path;
    m_errorCode = 0;
    m_errorText.clear();
    m_packets = 0;
    m_framesSent = 0;
    m_bytes = 0;
    m_muxedBytes = 0;
    m_headerBytes = 0;

    int ret = avformat_alloc_output_context2(&m_oc, plan.format, nullptr, path.c_str());
    if (ret < 0 || !m_oc)
        return Fail(OBS_OUTPUT_ERROR, "Cannot set up the " + std::string(plan.format->name) + " muxer", ret);
    if (plan.video && !OpenVideo(plan)) return false;
    if (plan.audio && !OpenAudio(plan)) return false;

    if (!(plan.format->flags & AVFMT_NOFILE)) {
        std::error_code ec;
        m_createdFile = !std::filesystem::exists(path, ec);
        ret = avio_open(&m_oc->pb, path.c_str(), AVIO_FLAG_WRITE);
        if (ret < 0) {
            m_createdFile = false;
            const int code =
                (ret == AVERROR(ENOSPC) || ret == AVERROR(EDQUOT)) ? OBS_OUTPUT_NO_SPACE : OBS_OUTPUT_BAD_PATH;
            return Fail(code, "Cannot create " + path, ret);
        }
    }
    // Bytes reach the file as they are muxed: the size shown is real and a
    // crash keeps what was recorded.
    m_oc->flush_packets = 1;
    AVDictionary* opts = nullptr;
    if (IsMovFamily(plan.format)) {
        // Fragments of about a second keep a killed recording playable.
        av_dict_set(&opts, "movflags", "+empty_moov+default_base_moof", 0);
        av_dict_set(&opts, "frag_duration", "1000000", 0);
    } else if (std::strcmp(plan.format->name, "matroska") == 0) {
        av_dict_set(&opts, "cluster_time_limit", "1000", 0);  // the same for Matroska
    }
    ret = avformat_write_header(m_oc, &opts);
    av_dict_free(&opts);
    if (ret < 0) return CheckIo(ret, "Cannot write the header of");
    m_headerWritten = true;
    m_pkt = av_packet_alloc();
    m_headerBytes = m_oc->pb ? avio_tell(m_oc->pb) : 0;
    UpdateBytes();
    return m_pkt != nullptr || Fail(OBS_OUTPUT_ERROR, "Out of memory");
}

void MediaFile::UpdateBytes() {
    // Muxers hold back a fragment or cluster in memory; counting what was
    // handed to the muxer keeps the size (and the split and limit checks)
    // close to what the file will hold.
    if (m_oc && m_oc->pb) m_bytes = std::max<int64_t>({m_bytes, avio_tell(m_oc->pb), m_headerBytes + m_muxedBytes});
}

bool MediaFile::Drain(AVCodecContext* ctx, AVStream* st) {
    for (;;) {
        int ret = avcodec_receive_packet(ctx, m_pkt);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return true;
        if (ret < 0) return Fail(OBS_OUTPUT_ENCODE_ERROR, "Encoding failed", ret);
        av_packet_rescale_ts(m_pkt, ctx->time_base, st->time_base);
        m_pkt->stream_index = st->index;
        m_muxedBytes += m_pkt->size;
        ret = av_interleaved_write_frame(m_oc, m_pkt);
        av_packet_unref(m_pkt);
        if (!CheckIo(ret, "Cannot write to")) return false;
        ++m_packets;
        UpdateBytes();
    }
}

bool MediaFile::WriteVideo(AVFrame* frame) {
    if (!m_vctx || m_errorCode) return false;
    AVFrame* in = frame;
    if (m_graph) {
        frame->width = m_vctx->width;
        frame->height = m_vctx->height;
        frame->colorspace = m_vctx->colorspace;
        frame->color_range = m_vctx->color_range;
        const int ret = av_buffersrc_add_frame_flags(m_bufferSrc, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
        if (ret < 0) return Fail(OBS_OUTPUT_ENCODE_ERROR, "GIF palette filter failed", ret);
        ++m_framesSent;
        return DrainFilter();
    }
    if (m_sws) {
        if (av_frame_make_writable(m_conv) < 0) return Fail(OBS_OUTPUT_ERROR, "Out of memory");
        sws_scale(m_sws, frame->data, frame->linesize, 0, m_vctx->height, m_conv->data, m_conv->linesize);
        m_conv->pts = frame->pts;
        in = m_conv;
    } else {
        // Odd libobs sizes are cropped to the even encoder size.
        frame->width = m_vctx->width;
        frame->height = m_vctx->height;
    }
    const int ret = avcodec_send_frame(m_vctx, in);
    if (ret < 0) return Fail(OBS_OUTPUT_ENCODE_ERROR, "Video encoding failed", ret);
    ++m_framesSent;
    return Drain(m_vctx, m_vst);
}

bool MediaFile::WriteAudio(AVFrame* frame) {
    if (!m_actx || m_errorCode) return false;
    const int ret = avcodec_send_frame(m_actx, frame);
    if (ret < 0) return Fail(OBS_OUTPUT_ENCODE_ERROR, "Audio encoding failed", ret);
    ++m_framesSent;
    return Drain(m_actx, m_ast);
}

bool MediaFile::Finish() {
    if (!m_oc) return false;
    bool ok = m_errorCode == 0;
    if (m_headerWritten && ok) {
        if (m_graph && av_buffersrc_add_frame(m_bufferSrc, nullptr) >= 0) ok = DrainFilter() && ok;
        if (m_vctx && ok && avcodec_send_frame(m_vctx, nullptr) >= 0) ok = Drain(m_vctx, m_vst) && ok;
        if (m_actx && ok && avcodec_send_frame(m_actx, nullptr) >= 0) ok = Drain(m_actx, m_ast) && ok;
    }
    if (m_headerWritten) {
        // Even after a failed write the trailer is tried: it may still fit.
        const int ret = av_write_trailer(m_oc);
        if (!CheckIo(ret, "Cannot finish")) ok = false;
    }
    Close();
    return ok;
}

void MediaFile::Discard() {
    m_headerWritten = false;  // nothing of it is worth keeping: Close removes it
    Close();
}

void MediaFile::Close() {
    if (m_oc && m_oc->pb) {
        avio_flush(m_oc->pb);
        const int64_t size = avio_size(m_oc->pb);
        if (size >= 0)
            m_bytes = size;  // the real size replaces the estimate
        else
            UpdateBytes();
    }
    if (m_oc && !(m_oc->oformat->flags & AVFMT_NOFILE)) avio_closep(&m_oc->pb);
    if (m_oc && !m_headerWritten && m_createdFile) {
        std::error_code ec;
        std::filesystem::remove(m_path, ec);  // our own broken file, never a user's
    }
    avformat_free_context(m_oc);
    m_oc = nullptr;
    avcodec_free_context(&m_vctx);
    avcodec_free_context(&m_actx);
    m_vst = m_ast = nullptr;
    sws_freeContext(m_sws);
    m_sws = nullptr;
    avfilter_graph_free(&m_graph);
    m_bufferSrc = m_bufferSink = nullptr;
    av_frame_free(&m_filtered);
    av_frame_free(&m_conv);
    av_packet_free(&m_pkt);
    m_headerWritten = false;
    m_createdFile = false;
}

}  // namespace ombrilo::capture_ffmpeg
