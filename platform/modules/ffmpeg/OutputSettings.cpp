#include "platform/modules/ffmpeg/OutputSettings.h"

#include <obs-data.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace ombrilo::ffmpegout {
namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string ExtensionOf(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

}  // namespace

void SetDefaults(obs_data_t* s) {
    obs_data_set_default_bool(s, "needVideo", true);
    obs_data_set_default_bool(s, "needAudio", true);
    obs_data_set_default_bool(s, "video_encoder", true);
    obs_data_set_default_bool(s, "audio_encoder", true);
    obs_data_set_default_int(s, "gop_size", 20);
    obs_data_set_default_string(s, "video_encode_mode", "vbr");
    obs_data_set_default_int(s, "video_bframe", -1);
    obs_data_set_default_int(s, "scale_width", -2);
    obs_data_set_default_int(s, "scale_height", -2);
    obs_data_set_default_int(s, "audio_channel", -1);
    obs_data_set_default_int(s, "audio_samplerate", -1);
}

OutputSettings ReadSettings(obs_data_t* d) {
    OutputSettings s;
    s.url = obs_data_get_string(d, "url");
    s.formatName = Lower(obs_data_get_string(d, "format_name"));
    if (s.formatName.empty()) s.formatName = Lower(ExtensionOf(s.url));

    s.needVideo = obs_data_get_bool(d, "needVideo");
    s.needAudio = obs_data_get_bool(d, "needAudio");
    obs_data_item_t* item = obs_data_item_byname(d, "video_encoder");
    if (item) {
        if (obs_data_item_gettype(item) == OBS_DATA_STRING) s.videoEncoderName = obs_data_item_get_string(item);
        obs_data_item_release(&item);
    }
    s.videoEncoderId = static_cast<int>(obs_data_get_int(d, "video_encoder_id"));
    s.audioEncoderId = static_cast<int>(obs_data_get_int(d, "audio_encoder_id"));

    s.gopSize = static_cast<int>(obs_data_get_int(d, "gop_size"));
    s.rateControl = Lower(obs_data_get_string(d, "video_encode_mode"));
    s.videoBitrateKbps = obs_data_get_int(d, "video_bitrate");
    s.videoQuality = static_cast<int>(obs_data_get_int(d, "video_quality"));
    s.videoQmin = static_cast<int>(obs_data_get_int(d, "video_qmin"));
    s.videoQmax = static_cast<int>(obs_data_get_int(d, "video_qmax"));
    s.videoBframes = static_cast<int>(obs_data_get_int(d, "video_bframe"));
    s.scaleWidth = static_cast<int>(obs_data_get_int(d, "scale_width"));
    s.scaleHeight = static_cast<int>(obs_data_get_int(d, "scale_height"));

    s.audioBitrateKbps = obs_data_get_int(d, "audio_bitrate");
    s.audioCompressLevel = static_cast<int>(obs_data_get_int(d, "audio_compresslevel"));
    s.audioGlobalQuality = static_cast<int>(obs_data_get_int(d, "audio_grobalQuality"));
    s.audioChannels = static_cast<int>(obs_data_get_int(d, "audio_channel"));
    s.audioSampleRate = static_cast<int>(obs_data_get_int(d, "audio_samplerate"));

    s.subsectionDir = obs_data_get_string(d, "subsection_dir");
    s.subsectionFileName = obs_data_get_string(d, "subsection_fileName");
    s.subsectionDurationMs = std::max<int64_t>(0, obs_data_get_int(d, "subsection_duration"));
    s.subsectionFileSizeMiB = std::max<int64_t>(0, obs_data_get_int(d, "subsection_file_size"));
    s.limitDurationMs = std::max<int64_t>(0, obs_data_get_int(d, "limit_duration"));
    s.limitFileSizeMiB = std::max<int64_t>(0, obs_data_get_int(d, "limit_file_size"));
    return s;
}

std::string PartPath(const OutputSettings& s, int part) {
    if (part <= 1) return s.url;
    namespace fs = std::filesystem;
    const fs::path url(s.url);
    std::string dir = s.subsectionDir;
    std::string base = s.subsectionFileName;
    if (dir.empty()) dir = url.parent_path().string();
    if (base.empty()) {
        base = url.stem().string();
        if (base.size() > 2 && base.compare(base.size() - 2, 2, "_1") == 0) base.resize(base.size() - 2);
    }
    std::string ext = s.formatName.empty() ? Lower(ExtensionOf(s.url)) : s.formatName;
    std::string name = base + "_" + std::to_string(part);
    if (!ext.empty()) name += "." + ext;
    return (fs::path(dir) / name).string();
}

int EvenDown(int v) { return std::max(2, v & ~1); }

}  // namespace ombrilo::ffmpegout
