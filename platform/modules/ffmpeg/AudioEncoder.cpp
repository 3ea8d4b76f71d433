#include "platform/modules/ffmpeg/AudioEncoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <obs-defs.h>

#include <string>

namespace ombrilo::capture_ffmpeg {

AudioEncoder::~AudioEncoder() { Close(); }

bool AudioEncoder::Open(const MediaPlan& plan, OutputError& error) {
    Close();
    m_error = &error;
    const OutputSettings& s = plan.settings;
    m_ctx = avcodec_alloc_context3(plan.audioCodec);
    if (!m_ctx) return error.Set(OBS_OUTPUT_ERROR, "Out of memory");
    m_ctx->sample_fmt = plan.sampleFormat;
    m_ctx->sample_rate = plan.sampleRate;
    av_channel_layout_default(&m_ctx->ch_layout, plan.channels);
    m_ctx->time_base = AVRational{1, plan.sampleRate};
    if (s.audioBitrateKbps > 0) m_ctx->bit_rate = s.audioBitrateKbps * 1000;
    if (plan.audioCodec->id == AV_CODEC_ID_FLAC) m_ctx->compression_level = s.audioCompressLevel;
    if (s.audioGlobalQuality > 0) {
        m_ctx->flags |= AV_CODEC_FLAG_QSCALE;
        m_ctx->global_quality = s.audioGlobalQuality;
    }
    if (plan.format->flags & AVFMT_GLOBALHEADER) m_ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int ret = avcodec_open2(m_ctx, plan.audioCodec, nullptr);
    if (ret < 0)
        return error.Set(OBS_OUTPUT_ENCODE_ERROR, std::string("Cannot open the audio encoder ") + plan.audioCodec->name,
                         ret);
    const bool variable = plan.audioCodec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
    m_frameSize = m_ctx->frame_size > 0 && !variable ? m_ctx->frame_size : 1024;
    m_pkt = av_packet_alloc();
    return m_pkt != nullptr || error.Set(OBS_OUTPUT_ERROR, "Out of memory");
}

bool AudioEncoder::Drain(const PacketWriter& write) { return DrainEncoder(m_ctx, m_pkt, write, *m_error); }

bool AudioEncoder::Send(AVFrame* frame, const PacketWriter& write) {
    if (!m_ctx) return false;
    const int ret = avcodec_send_frame(m_ctx, frame);
    if (ret < 0) return m_error->Set(OBS_OUTPUT_ENCODE_ERROR, "Audio encoding failed", ret);
    return Drain(write);
}

bool AudioEncoder::Flush(const PacketWriter& write) {
    if (!m_ctx) return true;
    return avcodec_send_frame(m_ctx, nullptr) < 0 || Drain(write);
}

void AudioEncoder::Close() {
    avcodec_free_context(&m_ctx);
    av_packet_free(&m_pkt);
    m_frameSize = 1024;
}

}  // namespace ombrilo::capture_ffmpeg
