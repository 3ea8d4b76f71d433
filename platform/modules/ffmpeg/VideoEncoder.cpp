#include "platform/modules/ffmpeg/VideoEncoder.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <obs-defs.h>
#include <util/base.h>

#include "platform/media/VaapiFrames.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

// Rate control and preset as the settings ask, in the encoder's own terms.
void ApplyRateControl(const OutputSettings& s, const AVCodec* codec, AVCodecContext* ctx, AVDictionary** opts) {
    const bool x264 = std::strcmp(codec->name, "libx264") == 0;
    if (x264) {
        // The override exists for benchmarks that compare presets.
        const char* preset = std::getenv("OMBRILO_X264_PRESET");
        av_dict_set(opts, "preset", preset && *preset ? preset : kX264Preset, 0);
    }
    if (s.rateControl == "abr") {
        if (s.videoBitrateKbps > 0) ctx->bit_rate = s.videoBitrateKbps * 1000;
    } else if (s.rateControl == "cqp") {
        if (s.videoQuality > 0) {
            // VA-API takes the quantiser itself, not a lambda.
            if (x264 || IsVaapiEncoder(codec)) {
                av_dict_set_int(opts, "qp", s.videoQuality, 0);
            } else {
                ctx->flags |= AV_CODEC_FLAG_QSCALE;
                ctx->global_quality = s.videoQuality * FF_QP2LAMBDA;
            }
        }
    } else {  // vbr: a quantiser range; x264 aims at the middle of it
        if (s.videoQmin > 0) ctx->qmin = s.videoQmin;
        if (s.videoQmax > 0) ctx->qmax = s.videoQmax;
        if (x264 && s.videoQmin > 0 && s.videoQmax >= s.videoQmin)
            av_dict_set_int(opts, "crf", (s.videoQmin + s.videoQmax) / 2, 0);
        else if (!x264 && s.videoQmin > 0 && s.videoQmax >= s.videoQmin) {
            ctx->flags |= AV_CODEC_FLAG_QSCALE;
            ctx->global_quality = (s.videoQmin + s.videoQmax) / 2 * FF_QP2LAMBDA;
        }
    }
}

}  // namespace

VideoEncoder::~VideoEncoder() { Close(); }

bool VideoEncoder::Open(MediaPlan& plan, OutputError& error) {
    Close();
    m_error = &error;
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
        return error.Set(OBS_OUTPUT_ENCODE_ERROR, "Video encoder \"" + s.videoEncoderName + "\" not found");

    std::string tried;
    for (const AVCodec* codec : candidates) {
        if (avformat_query_codec(plan.format, codec->id, FF_COMPLIANCE_NORMAL) == 0) {
            tried +=
                std::string(tried.empty() ? "" : ", ") + codec->name + " (not allowed in " + plan.format->name + ")";
            continue;
        }
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        if (!ctx) return error.Set(OBS_OUTPUT_ERROR, "Out of memory");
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

        const bool vaapi = IsVaapiEncoder(codec);
        std::string why;
        if (vaapi && !AttachVaapiFrames(ctx, &why)) {
            tried += std::string(tried.empty() ? "" : ", ") + codec->name + " (" + why + ")";
            avcodec_free_context(&ctx);
            continue;
        }
        AVDictionary* opts = nullptr;
        ApplyRateControl(s, codec, ctx, &opts);
        const int ret = avcodec_open2(ctx, codec, &opts);
        av_dict_free(&opts);
        if (ret < 0) {
            tried += std::string(tried.empty() ? "" : ", ") + codec->name + " (" + AvErrorText(ret) + ")";
            avcodec_free_context(&ctx);
            continue;
        }
        m_ctx = ctx;
        plan.videoCodec = codec;
        plan.encFormat = vaapi ? AV_PIX_FMT_VAAPI : encFormat;
        // VA-API surfaces are NV12: libobs delivers that and the frames are uploaded as they are.
        plan.srcFormat = vaapi                                                               ? AV_PIX_FMT_NV12
                         : (encFormat == AV_PIX_FMT_NV12 || encFormat == AV_PIX_FMT_YUV420P) ? encFormat
                                                                                             : AV_PIX_FMT_YUV420P;
        break;
    }
    if (!m_ctx) return error.Set(OBS_OUTPUT_ENCODE_ERROR, "Cannot open a video encoder: " + tried);
    // The encoder that really writes the file, and what was passed over.
    blog(LOG_INFO, "ffmpeg output: video encoder %s opened, %dx%d%s%s", plan.videoCodec->name, plan.width, plan.height,
         tried.empty() ? "" : "; not opened: ", tried.c_str());

    if (plan.encFormat == AV_PIX_FMT_VAAPI) {
        m_upload = av_frame_alloc();
        if (!m_upload) return error.Set(OBS_OUTPUT_ERROR, "Out of memory");
    } else if (plan.encFormat == AV_PIX_FMT_PAL8) {
        if (!OpenPaletteFilter(plan)) return false;
    } else if (plan.srcFormat != plan.encFormat) {
        m_sws = sws_getContext(plan.width, plan.height, plan.srcFormat, plan.width, plan.height, plan.encFormat,
                               SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!m_sws) return error.Set(OBS_OUTPUT_ERROR, "Cannot convert video for the encoder");
        const int srcCs = plan.colorSpace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
        sws_setColorspaceDetails(m_sws, sws_getCoefficients(srcCs), plan.colorRange == AVCOL_RANGE_JPEG,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        m_conv = av_frame_alloc();
        if (!m_conv) return error.Set(OBS_OUTPUT_ERROR, "Out of memory");
        m_conv->format = plan.encFormat;
        m_conv->width = plan.width;
        m_conv->height = plan.height;
        if (av_frame_get_buffer(m_conv, 0) < 0) return error.Set(OBS_OUTPUT_ERROR, "Out of memory");
    }
    m_pkt = av_packet_alloc();
    return m_pkt != nullptr || error.Set(OBS_OUTPUT_ERROR, "Out of memory");
}

// palettegen/paletteuse per frame: far truer colours than a fixed 3-3-2
// palette, at a cost that only GIF recordings pay.
bool VideoEncoder::OpenPaletteFilter(const MediaPlan& plan) {
    m_graph = avfilter_graph_alloc();
    if (!m_graph) return m_error->Set(OBS_OUTPUT_ERROR, "Out of memory");
    char args[256];
    std::snprintf(args, sizeof(args), "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=1/1", plan.width,
                  plan.height, static_cast<int>(plan.srcFormat), plan.timeBase.num, plan.timeBase.den);
    int ret = avfilter_graph_create_filter(&m_bufferSrc, avfilter_get_by_name("buffer"), "in", args, nullptr, m_graph);
    if (ret >= 0)
        ret = avfilter_graph_create_filter(&m_bufferSink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                           m_graph);
    if (ret < 0) return m_error->Set(OBS_OUTPUT_ERROR, "Cannot set up the GIF palette filter", ret);

    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    if (!outputs || !inputs) {
        avfilter_inout_free(&outputs);
        avfilter_inout_free(&inputs);
        return m_error->Set(OBS_OUTPUT_ERROR, "Out of memory");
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
    if (ret < 0) return m_error->Set(OBS_OUTPUT_ERROR, "Cannot set up the GIF palette filter", ret);
    m_filtered = av_frame_alloc();
    return m_filtered != nullptr || m_error->Set(OBS_OUTPUT_ERROR, "Out of memory");
}

bool VideoEncoder::DrainFilter(const PacketWriter& write) {
    for (;;) {
        const int ret = av_buffersink_get_frame(m_bufferSink, m_filtered);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return true;
        if (ret < 0) return m_error->Set(OBS_OUTPUT_ENCODE_ERROR, "GIF palette filter failed", ret);
        m_filtered->pict_type = AV_PICTURE_TYPE_NONE;
        const int sent = avcodec_send_frame(m_ctx, m_filtered);
        av_frame_unref(m_filtered);
        if (sent < 0) return m_error->Set(OBS_OUTPUT_ENCODE_ERROR, "Video encoding failed", sent);
        if (!Drain(write)) return false;
    }
}

bool VideoEncoder::Drain(const PacketWriter& write) { return DrainEncoder(m_ctx, m_pkt, write, *m_error); }

bool VideoEncoder::Send(AVFrame* frame, const PacketWriter& write) {
    if (!m_ctx) return false;
    if (m_graph) {
        frame->width = m_ctx->width;
        frame->height = m_ctx->height;
        frame->colorspace = m_ctx->colorspace;
        frame->color_range = m_ctx->color_range;
        const int ret = av_buffersrc_add_frame_flags(m_bufferSrc, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
        if (ret < 0) return m_error->Set(OBS_OUTPUT_ENCODE_ERROR, "GIF palette filter failed", ret);
        return DrainFilter(write);
    }
    AVFrame* in = frame;
    if (m_upload) {
        // Into a GPU surface; odd libobs sizes are cropped to the encoder size.
        frame->width = m_ctx->width;
        frame->height = m_ctx->height;
        av_frame_unref(m_upload);
        int ret = av_hwframe_get_buffer(m_ctx->hw_frames_ctx, m_upload, 0);
        if (ret >= 0) ret = av_hwframe_transfer_data(m_upload, frame, 0);
        if (ret >= 0) ret = av_frame_copy_props(m_upload, frame);
        if (ret < 0) return m_error->Set(OBS_OUTPUT_ENCODE_ERROR, "Cannot upload video to the GPU", ret);
        in = m_upload;
    } else if (m_sws) {
        if (av_frame_make_writable(m_conv) < 0) return m_error->Set(OBS_OUTPUT_ERROR, "Out of memory");
        sws_scale(m_sws, frame->data, frame->linesize, 0, m_ctx->height, m_conv->data, m_conv->linesize);
        m_conv->pts = frame->pts;
        in = m_conv;
    } else {
        // Odd libobs sizes are cropped to the even encoder size.
        frame->width = m_ctx->width;
        frame->height = m_ctx->height;
    }
    const int ret = avcodec_send_frame(m_ctx, in);
    if (ret < 0) return m_error->Set(OBS_OUTPUT_ENCODE_ERROR, "Video encoding failed", ret);
    return Drain(write);
}

bool VideoEncoder::Flush(const PacketWriter& write) {
    if (!m_ctx) return true;
    bool ok = true;
    if (m_graph && av_buffersrc_add_frame(m_bufferSrc, nullptr) >= 0) ok = DrainFilter(write);
    if (ok && avcodec_send_frame(m_ctx, nullptr) >= 0) ok = Drain(write);
    return ok;
}

void VideoEncoder::Close() {
    avcodec_free_context(&m_ctx);
    sws_freeContext(m_sws);
    m_sws = nullptr;
    avfilter_graph_free(&m_graph);
    m_bufferSrc = m_bufferSink = nullptr;
    av_frame_free(&m_filtered);
    av_frame_free(&m_conv);
    av_frame_free(&m_upload);
    av_packet_free(&m_pkt);
}

}  // namespace ombrilo::capture_ffmpeg
