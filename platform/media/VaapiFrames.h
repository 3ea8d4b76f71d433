#pragma once
// VA-API encoders (h264_vaapi, hevc_vaapi) take frames in GPU surfaces: the
// encoder context needs a device and a pool of surfaces before it opens.
// Header-only: the engine's probe and the capture module both use it and share
// no library.
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
}

#include "platform/media/AvErrorText.h"

namespace ombrilo {

// True for encoders that want VA-API surfaces.
inline bool IsVaapiEncoder(const AVCodec* codec) {
    if (!codec || !codec->pix_fmts) return false;
    for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
        if (*f == AV_PIX_FMT_VAAPI) return true;
    return false;
}

// Opens the default VA-API device (the first render node) and gives ctx a
// pool of NV12 surfaces of its size; sets ctx->pix_fmt to VAAPI. False with
// the reason when there is no usable device (no GPU, no driver).
inline bool AttachVaapiFrames(AVCodecContext* ctx, std::string* error) {
    AVBufferRef* device = nullptr;
    int ret = av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0);
    if (ret < 0) {
        if (error) *error = "no VA-API device: " + AvErrorText(ret);
        return false;
    }
    AVBufferRef* frames = av_hwframe_ctx_alloc(device);
    av_buffer_unref(&device);
    if (!frames) {
        if (error) *error = "out of memory";
        return false;
    }
    auto* fc = reinterpret_cast<AVHWFramesContext*>(frames->data);
    fc->format = AV_PIX_FMT_VAAPI;
    fc->sw_format = AV_PIX_FMT_NV12;
    fc->width = ctx->width;
    fc->height = ctx->height;
    fc->initial_pool_size = 20;
    ret = av_hwframe_ctx_init(frames);
    if (ret < 0) {
        av_buffer_unref(&frames);
        if (error) *error = "VA-API surfaces: " + AvErrorText(ret);
        return false;
    }
    ctx->pix_fmt = AV_PIX_FMT_VAAPI;
    ctx->hw_frames_ctx = frames;  // the context owns it now
    return true;
}

}  // namespace ombrilo
