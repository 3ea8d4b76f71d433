#include "platform/modules/ffmpeg/AudioTimeline.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <vector>

#include "platform/modules/ffmpeg/MediaFile.h"

namespace ombrilo::capture_ffmpeg {

AudioTimeline::~AudioTimeline() { Close(); }

bool AudioTimeline::Open(const MediaPlan& plan) {
    Close();
    m_plan = &plan;
    const bool planar = av_sample_fmt_is_planar(plan.sampleFormat);
    m_planes = planar ? plan.channels : 1;
    m_bytesPerSample = av_get_bytes_per_sample(plan.sampleFormat) * (planar ? 1 : plan.channels);
    m_fifo = av_audio_fifo_alloc(plan.sampleFormat, plan.channels, 4096);
    return m_fifo != nullptr;
}

void AudioTimeline::Close() {
    if (m_fifo) av_audio_fifo_free(m_fifo);
    m_fifo = nullptr;
    m_fifoStartPos = m_nextPos = m_partStart = 0;
}

bool AudioTimeline::Append(const AudioItem& item, int64_t pos) {
    const MediaPlan& plan = *m_plan;
    const int rate = plan.sampleRate;
    int64_t skip = 0;
    const int64_t tolerance = rate / 1000;  // libobs's own rounding stays inside this
    const int64_t delta = pos - m_nextPos;
    if (delta > tolerance) {
        // A hole in the audio: fill it so that later samples keep their time.
        std::vector<uint8_t> silence(static_cast<size_t>(std::min<int64_t>(delta, rate)) * m_bytesPerSample * m_planes);
        int64_t left = delta;
        while (left > 0) {
            const int n = static_cast<int>(std::min<int64_t>(left, rate));
            std::vector<void*> planes(m_planes);
            for (int p = 0; p < m_planes; ++p)
                planes[p] = silence.data() + static_cast<size_t>(p) * n * m_bytesPerSample;
            av_samples_set_silence(reinterpret_cast<uint8_t**>(planes.data()), 0, n, plan.channels, plan.sampleFormat);
            if (av_audio_fifo_write(m_fifo, planes.data(), n) < n) return false;
            m_nextPos += n;
            left -= n;
        }
    } else if (delta < -tolerance) {
        skip = -delta;  // overlap with what is already there
    }
    if (skip < item.frames) {
        const int n = static_cast<int>(item.frames - skip);
        const size_t planeBytes = static_cast<size_t>(item.frames) * m_bytesPerSample;
        std::vector<void*> planes(m_planes);
        for (int p = 0; p < m_planes; ++p)
            planes[p] =
                const_cast<uint8_t*>(item.data.data()) + p * planeBytes + static_cast<size_t>(skip) * m_bytesPerSample;
        if (av_audio_fifo_write(m_fifo, planes.data(), n) < n) return false;
        m_nextPos += n;
    }
    return true;
}

bool AudioTimeline::EncodeUntil(MediaFile& file, int64_t untilPos, bool final) {
    const MediaPlan& plan = *m_plan;
    const int frameSize = file.AudioFrameSize();
    const bool smallLast =
        plan.audioCodec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    for (;;) {
        const int64_t end = std::min<int64_t>(m_fifoStartPos + av_audio_fifo_size(m_fifo), untilPos);
        const int64_t avail = end - m_fifoStartPos;
        int n;
        if (avail >= frameSize)
            n = frameSize;
        else if (final && avail > 0)
            n = static_cast<int>(avail);
        else
            break;
        AVFrame* f = av_frame_alloc();
        if (!f) return false;
        f->format = plan.sampleFormat;
        f->sample_rate = plan.sampleRate;
        av_channel_layout_default(&f->ch_layout, plan.channels);
        f->nb_samples = (n < frameSize && !smallLast) ? frameSize : n;
        if (av_frame_get_buffer(f, 0) < 0) {
            av_frame_free(&f);
            return false;
        }
        if (f->nb_samples > n) av_samples_set_silence(f->data, 0, f->nb_samples, plan.channels, plan.sampleFormat);
        av_audio_fifo_read(m_fifo, reinterpret_cast<void**>(f->data), n);
        f->pts = m_fifoStartPos - m_partStart;
        m_fifoStartPos += n;
        const bool ok = file.WriteAudio(f);
        av_frame_free(&f);
        if (!ok) return false;
    }
    return true;
}

void AudioTimeline::StartPart(int64_t cut) { m_partStart = std::max(cut, m_fifoStartPos); }

}  // namespace ombrilo::capture_ffmpeg
