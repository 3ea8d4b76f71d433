#include "FrameConvert.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace ombrilo::capture_v4l2 {

FrameConvert::FrameConvert() {}

FrameConvert::~FrameConvert() {
    if (m_sws) sws_freeContext(m_sws);
    av_packet_free(&m_pkt);
    av_frame_free(&m_decoded);
    avcodec_free_context(&m_dec);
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
    m_lastFormat = -1;
    if (in.fourcc == kYUYV || in.fourcc == kNV12) {
        uint32_t stride = in.stride ? in.stride : (in.fourcc == kYUYV ? in.width * 2 : in.width);
        size_t need = in.fourcc == kYUYV ? (size_t)stride * in.height : (size_t)stride * in.height * 3 / 2;
        if (in.size < need) return false;  // short buffer from the driver
        out.data[0] = const_cast<uint8_t*>(in.data);
        out.linesize[0] = stride;
        m_lastData[0] = in.data;
        m_lastLines[0] = (int)stride;
        if (in.fourcc == kNV12) {
            out.data[1] = out.data[0] + (size_t)stride * in.height;
            out.linesize[1] = stride;
            m_lastData[1] = out.data[1];
            m_lastLines[1] = (int)stride;
        }
        SetColor(out, in.fourcc == kYUYV ? VIDEO_FORMAT_YUY2 : VIDEO_FORMAT_NV12, false);
        m_lastFull = false;
        m_lastFormat = in.fourcc == kYUYV ? AV_PIX_FMT_YUYV422 : AV_PIX_FMT_NV12;
        m_lastW = (int)in.width;
        m_lastH = (int)in.height;
        return true;
    }
    if (in.fourcc != kMJPG) return false;
    if (!m_dec) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        if (!codec) return false;
        m_dec = avcodec_alloc_context3(codec);
        m_decoded = av_frame_alloc();
        m_pkt = av_packet_alloc();
        if (!m_dec || !m_decoded || !m_pkt || avcodec_open2(m_dec, codec, nullptr) < 0) {
            avcodec_free_context(&m_dec);
            return false;
        }
    }
    m_pkt->data = const_cast<uint8_t*>(in.data);
    m_pkt->size = (int)in.size;
    if (avcodec_send_packet(m_dec, m_pkt) < 0) return false;
    if (avcodec_receive_frame(m_dec, m_decoded) < 0) return false;
    video_format fmt;
    bool full = true;
    switch (m_decoded->format) {
        case AV_PIX_FMT_YUVJ420P: fmt = VIDEO_FORMAT_I420; break;
        case AV_PIX_FMT_YUVJ422P: fmt = VIDEO_FORMAT_I422; break;
        case AV_PIX_FMT_YUVJ444P: fmt = VIDEO_FORMAT_I444; break;
        case AV_PIX_FMT_YUV420P:
            fmt = VIDEO_FORMAT_I420;
            full = m_decoded->color_range == AVCOL_RANGE_JPEG;
            break;
        case AV_PIX_FMT_YUV422P:
            fmt = VIDEO_FORMAT_I422;
            full = m_decoded->color_range == AVCOL_RANGE_JPEG;
            break;
        case AV_PIX_FMT_YUV444P:
            fmt = VIDEO_FORMAT_I444;
            full = m_decoded->color_range == AVCOL_RANGE_JPEG;
            break;
        default: return false;
    }
    out.width = (uint32_t)m_decoded->width;
    out.height = (uint32_t)m_decoded->height;
    for (int i = 0; i < 3; ++i) {
        out.data[i] = m_decoded->data[i];
        out.linesize[i] = (uint32_t)m_decoded->linesize[i];
        m_lastData[i] = m_decoded->data[i];
        m_lastLines[i] = m_decoded->linesize[i];
    }
    SetColor(out, fmt, full);
    m_lastFull = full;
    m_lastFormat = m_decoded->format;
    m_lastW = m_decoded->width;
    m_lastH = m_decoded->height;
    return true;
}

bool FrameConvert::ToBgra(std::vector<uint8_t>& bgra, int& w, int& h) {
    if (m_lastFormat < 0 || m_lastW <= 0 || m_lastH <= 0) return false;
    // swscale wants the plain formats with the range given separately.
    AVPixelFormat fmt = (AVPixelFormat)m_lastFormat;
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
        default: full = m_lastFull; break;
    }
    m_sws = sws_getCachedContext(m_sws, m_lastW, m_lastH, fmt, m_lastW, m_lastH, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
                                 nullptr, nullptr);
    if (!m_sws) return false;
    const int* coeffs = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(m_sws, coeffs, full ? 1 : 0, coeffs, 1, 0, 1 << 16, 1 << 16);
    w = m_lastW;
    h = m_lastH;
    bgra.resize((size_t)w * h * 4);
    uint8_t* dst[4] = {bgra.data(), nullptr, nullptr, nullptr};
    int dstLines[4] = {w * 4, 0, 0, 0};
    return sws_scale(m_sws, m_lastData, m_lastLines, 0, m_lastH, dst, dstLines) == m_lastH;
}

}  // namespace ombrilo::capture_v4l2
