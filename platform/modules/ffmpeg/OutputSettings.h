#pragma once
// The settings of one recording of "ffmpeg_output", read once at start from
// the output's libobs settings (the engine writes one key at a time).

#include <cstdint>
#include <string>

struct obs_data;
typedef struct obs_data obs_data_t;

namespace ombrilo::capture_ffmpeg {

struct OutputSettings {
    std::string url;
    std::string formatName;  // lower-cased extension: "mp4", "mkv", ...

    bool needVideo = true;
    bool needAudio = true;
    // "video_encoder" is either a boolean (no encoder chosen) or a name.
    std::string videoEncoderName;
    int videoEncoderId = 0;
    int audioEncoderId = 0;

    int gopSize = 0;
    std::string rateControl = "vbr";  // "vbr", "abr" or "cqp"
    int64_t videoBitrateKbps = 0;
    int videoQuality = 0;
    int videoQmin = 0;
    int videoQmax = 0;
    int videoBframes = -1;  // -1 = encoder default
    int scaleWidth = -2;    // <= 0: the libobs output size
    int scaleHeight = -2;

    int64_t audioBitrateKbps = 0;
    int audioCompressLevel = 0;
    int audioGlobalQuality = 0;
    int audioChannels = -1;    // -1: the libobs layout
    int audioSampleRate = -1;  // -1: the libobs rate

    std::string subsectionDir;
    std::string subsectionFileName;
    int64_t subsectionDurationMs = 0;  // 0 = no split by time
    int64_t subsectionFileSizeMiB = 0;
    int64_t limitDurationMs = 0;
    int64_t limitFileSizeMiB = 0;
};

OutputSettings ReadSettings(obs_data_t* settings);
void SetDefaults(obs_data_t* settings);

// Part k (1-based) of a recording: part 1 is the url itself, later parts are
// <subsection_dir>/<subsection_fileName>_<k>.<format>. Without the folder or
// base name, both come from the url (a trailing "_1" of its name dropped).
std::string PartPath(const OutputSettings& s, int part);

// Largest even value not above v, at least 2: 4:2:0 encoders need even sizes.
int EvenDown(int v);

}  // namespace ombrilo::capture_ffmpeg
