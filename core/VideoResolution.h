#pragma once
// One output-resolution choice, keyed -1..8 in the resolution table.
#include <cstdint>
#include <map>

#include "platform/soui/SString.h"

struct CVideoResolution {
    int32_t id = 0;
    float scale = 0;  // used only by id 0
    int32_t width = 0;
    int32_t height = 0;
    SOUI::SStringW text;
    SOUI::SStringW key;

    // The output size for a canvas: -1 x -1 keeps the captured size, id 0
    // scales the canvas (each side cut to an integer), others are fixed.
    void OutputSize(int canvasWidth, int canvasHeight, int& outWidth, int& outHeight) const;
};

const std::map<int32_t, CVideoResolution>& GetVideoResolutionTable();
