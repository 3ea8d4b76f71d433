#include "platform/modules/ffmpeg/OutputSettings.h"

#include <obs-data.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/modules/ModuleKeys.h"

namespace ombrilo::capture_ffmpeg {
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
    obs_data_set_default_bool(s, keys::kNeedVideo, true);
    obs_data_set_default_bool(s, keys::kNeedAudio, true);
    obs_data_set_default_bool(s, keys::kVideoEncoder, true);
    obs_data_set_default_bool(s, keys::kAudioEncoder, true);
    obs_data_set_default_int(s, keys::kGopSize, 20);
    obs_data_set_default_string(s, keys::kVideoEncodeMode, "vbr");
    obs_data_set_default_int(s, keys::kVideoBframe, -1);
    obs_data_set_default_int(s, keys::kScaleWidth, -2);
    obs_data_set_default_int(s, keys::kScaleHeight, -2);
    obs_data_set_default_int(s, keys::kAudioChannel, -1);
    obs_data_set_default_int(s, keys::kAudioSamplerate, -1);
}

OutputSettings ReadSettings(obs_data_t* d) {
    OutputSettings s;
    s.url = obs_data_get_string(d, keys::kUrl);
    s.formatName = Lower(obs_data_get_string(d, keys::kFormatName));
    if (s.formatName.empty()) s.formatName = Lower(ExtensionOf(s.url));

    s.needVideo = obs_data_get_bool(d, keys::kNeedVideo);
    s.needAudio = obs_data_get_bool(d, keys::kNeedAudio);
    obs_data_item_t* item = obs_data_item_byname(d, keys::kVideoEncoder);
    if (item) {
        if (obs_data_item_gettype(item) == OBS_DATA_STRING) s.videoEncoderName = obs_data_item_get_string(item);
        obs_data_item_release(&item);
    }
    s.videoEncoderId = static_cast<int>(obs_data_get_int(d, keys::kVideoEncoderId));
    s.audioEncoderId = static_cast<int>(obs_data_get_int(d, keys::kAudioEncoderId));

    s.gopSize = static_cast<int>(obs_data_get_int(d, keys::kGopSize));
    s.rateControl = Lower(obs_data_get_string(d, keys::kVideoEncodeMode));
    s.videoBitrateKbps = obs_data_get_int(d, keys::kVideoBitrate);
    s.videoQuality = static_cast<int>(obs_data_get_int(d, keys::kVideoQuality));
    s.videoQmin = static_cast<int>(obs_data_get_int(d, keys::kVideoQmin));
    s.videoQmax = static_cast<int>(obs_data_get_int(d, keys::kVideoQmax));
    s.videoBframes = static_cast<int>(obs_data_get_int(d, keys::kVideoBframe));
    s.scaleWidth = static_cast<int>(obs_data_get_int(d, keys::kScaleWidth));
    s.scaleHeight = static_cast<int>(obs_data_get_int(d, keys::kScaleHeight));

    s.audioBitrateKbps = obs_data_get_int(d, keys::kAudioBitrate);
    s.audioCompressLevel = static_cast<int>(obs_data_get_int(d, keys::kAudioCompresslevel));
    s.audioGlobalQuality = static_cast<int>(obs_data_get_int(d, keys::kAudioGrobalQuality));
    s.audioChannels = static_cast<int>(obs_data_get_int(d, keys::kAudioChannel));
    s.audioSampleRate = static_cast<int>(obs_data_get_int(d, keys::kAudioSamplerate));

    s.subsectionDir = obs_data_get_string(d, keys::kSubsectionDir);
    s.subsectionFileName = obs_data_get_string(d, keys::kSubsectionFileName);
    s.subsectionDurationMs = std::max<int64_t>(0, obs_data_get_int(d, keys::kSubsectionDuration));
    s.subsectionFileSizeMiB = std::max<int64_t>(0, obs_data_get_int(d, keys::kSubsectionFileSize));
    s.limitDurationMs = std::max<int64_t>(0, obs_data_get_int(d, keys::kLimitDuration));
    s.limitFileSizeMiB = std::max<int64_t>(0, obs_data_get_int(d, keys::kLimitFileSize));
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

}  // namespace ombrilo::capture_ffmpeg
