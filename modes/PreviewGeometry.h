#pragma once
// The scene preview's geometry: fitting a scene into a window, the resize
// handle flags under rotation and flips, and the new rectangle of a resize
// that keeps the source's aspect ratio.
#include <cstdint>

#include "engine/EngineTypes.h"

// Handle flags of the preview.
enum : uint32_t {
    kHandleNone = 0,
    kHandleLeft = 1,
    kHandleRight = 2,
    kHandleTop = 4,
    kHandleBottom = 8,
    kHandleMove = 16,
};

// Where a scene of base size is drawn in a window: the top-left corner and
// the scale. The scale is 0 (nothing is drawn) when either size is empty.
struct PreviewFit {
    int x = 0;
    int y = 0;
    float scale = 0.0f;
};
PreviewFit CalcPreviewFit(int baseW, int baseH, int windowW, int windowH);

// The handle flags as seen on the screen for an item rotated by whole
// degrees and flipped; 0 for a rotation that is not a multiple of 90.
uint32_t RotateHandleFlags(uint32_t flags, int rotation, bool flipX, bool flipY);

// Width and height exchanged for a quarter or three-quarter turn.
void SwapSizeForRotation(int rotation, int& w, int& h);

// The rectangle a resize from `handle` (screen orientation) to the scene
// point (x, y) gives, keeping the source's aspect; all 0 for an unknown
// handle or a source without a size.
CRecRect CalcResizeRect(uint32_t handle, const CRecRect& old, float x, float y, int srcW, int srcH, int canvasW,
                        int canvasH);
