#pragma once
// Draws text into a BGRA image with FreeType, fonts found through
// fontconfig (with per-character fallback, so CJK text shows whatever face
// was asked for).
#include <cstdint>
#include <string>
#include <vector>

namespace ombrilo::capture_basic {

struct TextStyle {
    std::string face;  // family name; empty = the default sans face
    int size = 32;     // pixel height of the em box
    bool bold = false, italic = false, underline = false, strikeOut = false;
    uint32_t color = 0xFFFFFFFF;  // 0xAABBGGRR, alpha 0 taken as opaque
    uint32_t bkColor = 0;         // 0xAABBGGRR, alpha 0 = no background
    bool outline = false;
    int outlineSize = 2;
    int wrapWidth = 0;  // > 0: break lines longer than this many pixels
};

struct TextImage {
    int width = 0, height = 0;
    std::vector<uint8_t> bgra;  // straight alpha, rows of width * 4 bytes
};

// An empty text gives a 0 x 0 image. Thread-safe.
TextImage RenderText(const std::string& utf8, const TextStyle& style);

}  // namespace ombrilo::capture_basic
