#pragma once
// One entry of the output-format catalogue, with the resolution choices of a
// video format and the bit-rate choices of an audio format.
#include <cstdint>
#include <array>
#include <string>
#include <vector>

#include "platform/soui/SString.h"

// Format kinds.
enum : int32_t {
    FORMAT_KIND_ANY = -999999,  // filter only
    FORMAT_KIND_AUDIO = -999998,
    FORMAT_KIND_VIDEO = -999997,
    FORMAT_KIND_IMAGE = -999996,
};

struct CResolutionInfo {
    int32_t id = 0;
    SOUI::SStringW name;
    SOUI::SStringW sizeText;
    int32_t width = 0;
    int32_t height = 0;
};

struct CAudioBitrateInfo {
    int32_t formatId = 0;
    SOUI::SStringW label;
    double value = 0;  // kbit/s; Vorbis quality for OGG, compression level for FLAC
};

struct CFormatInfo {
    static constexpr int kMaxEntries = 100;

    CFormatInfo() = default;
    CFormatInfo(const CFormatInfo& other) = default;
    // Assignment copies only the first `count` list entries; the rest of the
    // target's lists is left as it was.
    CFormatInfo& operator=(const CFormatInfo& other);

    int32_t id = 0;
    SOUI::SStringW name;
    int32_t kind = 0;
    bool supported = false;
    bool selectable = false;
    int32_t count = 0;
    std::array<CResolutionInfo, kMaxEntries> resolutions;  // the first `count` are valid (video)
    std::array<CAudioBitrateInfo, kMaxEntries> bitrates;   // the first `count` are valid (audio)
};

// The first catalogue entry whose name contains `name` upper-cased; an empty
// record when none does.
CFormatInfo GetFormatInfo(const std::wstring& name);
// Sample rates the audio format's encoder accepts; empty without an encoder.
std::vector<int32_t> GetFormatSampleRates(int32_t formatId);
// True when the file name's extension names a catalogue format.
bool IsCatalogueFileExt(const std::wstring& path);
