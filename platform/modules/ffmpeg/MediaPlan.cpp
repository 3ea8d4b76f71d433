#include "platform/modules/ffmpeg/MediaPlan.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ombrilo::capture_ffmpeg {
namespace {

int NearestRate(const int* list, int wanted) {
    if (!list || !*list) return wanted;
    int best = list[0];
    for (; *list; ++list)
        if (std::abs(*list - wanted) < std::abs(best - wanted)) best = *list;
    return best;
}

}  // namespace

bool IsMovFamily(const AVOutputFormat* f) {
    const std::string n = f->name;
    return n.find("mp4") != std::string::npos || n.find("mov") != std::string::npos ||
           n.find("ipod") != std::string::npos;
}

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

}  // namespace ombrilo::capture_ffmpeg
