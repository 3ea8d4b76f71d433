#include "FrameConvert.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace ombrilo::capture_v4l2 {

FrameConvert::FrameConvert() {}

FrameConvert::~FrameConvert() {
    if (sws_) sws_freeContext(sws_);
    av_packet_free(&pkt_);
    av_frame_free(&decoded_);
    avcodec_free_context(&dec_);
}

namespace {

void SetColor(obs_source_frame& out, video_format fmt, bool full) {
    out.format = fmt;
    out.full_range = full;
    video_format_get_parameters(VIDEO_CS_601, full ? VIDEO_RANGE_FULL : VIDEO_RANGE_PARTIAL, out.color_matrix,
                                out.color_range_min, out.color_range_max);
}

}  // namespace

bool FrameConvert::ToObs(const Frame& in, obs_source_frame& out) {
    std::memset(&out, 0, sizeof(out));
    out.width = in.width;
    out.height = in.height;
    out.timestamp = in.timestampNs;
    lastFormat_ = -1;
    if (in.fourcc == kYUYV || in.fourcc == kNV12) {
        uint32_t stride = in.stride ? in.stride : (in.fourcc == kYUYV ? in.width * 2 : in.width);
        size_t need = in.fourcc == kYUYV ? (size_t)stride * in.height : (size_t)stride * in.height * 3 / 2;
        if (in.size < need) return false;  // short buffer from the driver
        out.data[0] = const_cast<uint8_t*>(in.data);
        out.linesize[0] = stride;
        lastData_[0] = in.data;
        lastLines_[0] = (int)stride;
        if (in.fourcc == kNV12) {
            out.data[1] = out.data[0] + (size_t)stride * in.height;
            out.linesize[1] = stride;
            lastData_[1] = out.data[1];
            lastLines_[1] = (int)stride;
        }
        SetColor(out, in.fourcc == kYUYV ? VIDEO_FORMAT_YUY2 : VIDEO_FORMAT_NV12, false);
        lastFull_ = false;
        lastFormat_ = in.fourcc == kYUYV ? AV_PIX_FMT_YUYV422 : AV_PIX_FMT_NV12;
        lastW_ = (int)in.width;
        lastH_ = (int)in.height;
        return true;
    }
    if (in.fourcc != kMJPG) return false;
    if (!dec_) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        if (!codec) return false;
        dec_ = avcodec_alloc_context3(codec);
        decoded_ = av_frame_alloc();
        pkt_ = av_packet_alloc();
        if (!dec_ || !decoded_ || !pkt_ || avcodec_open2(dec_, codec, nullptr) < 0) {
            avcodec_free_context(&dec_);
            return false;
        }
    }
    pkt_->data = const_cast<uint8_t*>(in.data);
    pkt_->size = (int)in.size;
    if (avcodec_send_packet(dec_, pkt_) < 0) return false;
    if (avcodec_receive_frame(dec_, decoded_) < 0) return false;
    video_format fmt;
    bool full = true;
    switch (decoded_->format) {
        case AV_PIX_FMT_YUVJ420P: fmt = VIDEO_FORMAT_I420; break;
        case AV_PIX_FMT_YUVJ422P: fmt = VIDEO_FORMAT_I422; break;
        case AV_PIX_FMT_YUVJ444P: fmt = VIDEO_FORMAT_I444; break;
        case AV_PIX_FMT_YUV420P:
            fmt = VIDEO_FORMAT_I420;
            full = decoded_->color_range == AVCOL_RANGE_JPEG;
            break;
        case AV_PIX_FMT_YUV422P:
            fmt = VIDEO_FORMAT_I422;
            full = decoded_->color_range == AVCOL_RANGE_JPEG;
            break;
        case AV_PIX_FMT_YUV444P:
            fmt = VIDEO_FORMAT_I444;
            full = decoded_->color_range == AVCOL_RANGE_JPEG;
            break;
        default: return false;
    }
    out.width = (uint32_t)decoded_->width;
    out.height = (uint32_t)decoded_->height;
    for (int i = 0; i < 3; ++i) {
        out.data[i] = decoded_->data[i];
        out.linesize[i] = (uint32_t)decoded_->linesize[i];
        lastData_[i] = decoded_->data[i];
        lastLines_[i] = decoded_->linesize[i];
    }
    SetColor(out, fmt, full);
    lastFull_ = full;
    lastFormat_ = decoded_->format;
    lastW_ = decoded_->width;
    lastH_ = decoded_->height;
    return true;
}

bool FrameConvert::ToBgra(std::vector<uint8_t>& bgra, int& w, int& h) {
    if (lastFormat_ < 0 || lastW_ <= 0 || lastH_ <= 0) return false;
    // swscale wants the plain formats with the range given separately.
    AVPixelFormat fmt = (AVPixelFormat)lastFormat_;
    bool full = false;
    switch (fmt) {
        case AV_PIX_FMT_YUVJ420P:
            fmt = AV_PIX_FMT_YUV420P;
            full = true;
            break;
        case AV_PIX_FMT_YUVJ422P:
            fmt = AV_PIX_FMT_YUV422P;
            full = true;
            break;
        case AV_PIX_FMT_YUVJ444P:
            fmt = AV_PIX_FMT_YUV444P;
            full = true;
            break;
        default: full = lastFull_; break;
    }
    sws_ = sws_getCachedContext(sws_, lastW_, lastH_, fmt, lastW_, lastH_, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
                                nullptr, nullptr);
    if (!sws_) return false;
    const int* coeffs = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(sws_, coeffs, full ? 1 : 0, coeffs, 1, 0, 1 << 16, 1 << 16);
    w = lastW_;
    h = lastH_;
    bgra.resize((size_t)w * h * 4);
    uint8_t* dst[4] = {bgra.data(), nullptr, nullptr, nullptr};
    int dstLines[4] = {w * 4, 0, 0, 0};
    return sws_scale(sws_, lastData_, lastLines_, 0, lastH_, dst, dstLines) == lastH_;
}

}  // namespace ombrilo::capture_v4l2
