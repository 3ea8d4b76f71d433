#pragma once
// Plain records exchanged across the capture engine's boundary.
#include <cstdint>
#include <string>

// Width and height of a source, an output or a canvas.
struct CRecSize {
    int width = 0;
    int height = 0;
    bool operator==(const CRecSize&) const = default;
};

struct CRecRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    CRecRect() = default;
    // Argument order is left, right, top, bottom (kept for compatibility).
    CRecRect(int32_t l, int32_t r, int32_t t, int32_t b) : left(l), top(t), right(r), bottom(b) {}
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const CRecRect&) const = default;
};

// Geometry of one scene item: position, rotation (degrees), scale and the
// crop margins in source pixels.
struct CRecItemInfo {
    float posX = 0.0f;
    float posY = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    CRecRect crop;
};

struct CCoreVideoConfig {
    int32_t fpsNum = 30;
    int32_t fpsDen = 1;
    int32_t baseWidth = 1000;
    int32_t baseHeight = 600;
    int32_t adapter = 0;
    int32_t sampleRate = 44100;
    bool operator==(const CCoreVideoConfig&) const = default;
};

// What a recording mode asks of the file output.
struct CRecOutputParams {
    bool needVideo = true;
    bool needAudio = true;
    bool videoAddWtmark = false;
    std::string videoWtmarkPath;
    bool audioAddWtmark = false;
    std::string audioWtmarkPath;
    bool hwEncode = true;
    int32_t quality = 1;
    int32_t scaleWidth = -1;
    int32_t scaleHeight = -1;
    int32_t audioBitrate = 0;
    int32_t flacLevel = 0;
    int32_t oggQuality = 0;
    int32_t channels = 0;
    int32_t sampleRate = 0;
    std::string path;
    std::string subsectionDir;
    std::string subsectionName;
    std::string subsectionExt;
    int32_t subsectionDuration = 0;
    int32_t subsectionFileSize = 0;
    int32_t limitDuration = 0;
    int32_t limitFileSize = 0;
};
