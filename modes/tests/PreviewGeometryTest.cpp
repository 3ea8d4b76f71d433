// The preview's geometry rules: the fit, the handle flags under rotation and
// flips, and resize rectangles that keep the source's aspect ratio.
#include <gtest/gtest.h>

#include "modes/PreviewGeometry.h"

namespace {
CRecRect Rect(int l, int t, int r, int b) {
    CRecRect x;
    x.left = l, x.top = t, x.right = r, x.bottom = b;
    return x;
}
}  // namespace

TEST(PreviewGeometry, FitCentresTheSceneAndRefusesEmptySizes) {
    struct Case {
        int bw, bh, ww, wh;
        int x, y;
        float scale;
    } cases[] = {
        {1920, 1080, 1280, 360, 320, 0, 1.0f / 3.0f},  // twice as wide: full height, centred across
        {1920, 1080, 640, 720, 0, 180, 1.0f / 3.0f},   // taller: full width, centred down
        {640, 360, 320, 180, 0, 0, 0.5f},              // same aspect
        {641, 361, 321, 181, 0, 0, 0.5007800f},        // odd sizes truncate toward zero
        {0, 1080, 640, 360, 0, 0, 0.0f},               // a scene without a size: nothing to fit
        {1920, 1080, 0, 0, 0, 0, 0.0f},                // nor a window without one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bw << "x" << c.bh << " in " << c.ww << "x" << c.wh);
        PreviewFit fit = CalcPreviewFit(c.bw, c.bh, c.ww, c.wh);
        EXPECT_EQ(fit.x, c.x);
        EXPECT_EQ(fit.y, c.y);
        EXPECT_NEAR(fit.scale, c.scale, 1e-4);
    }
}

TEST(PreviewGeometry, HandleFlagsFollowRotationAndFlips) {
    struct Case {
        uint32_t flags;
        int rotation;
        bool flipX, flipY;
        uint32_t expected;
    } cases[] = {
        {4, 90, false, false, 2},  // the top handle of a quarter-turned item is its screen right
        {2, 90, false, false, 8},  {8, 90, false, false, 1},  {1, 90, false, false, 4}, {5, 180, false, false, 10},
        {6, 270, false, false, 5}, {16, 0, false, false, 16},  // the body stays a move when unrotated
        {16, 90, false, false, 0},                             // but not under a rotation
        {4, 45, false, false, 0},  {4, -90, false, false, 0},  // the remainder keeps its sign
        {1, 0, true, false, 2},    {2, 0, true, false, 1},     // a mirrored item's left is its right
        {5, 0, true, false, 6},    {9, 0, false, true, 5},     // corners swap diagonals
        {1, 90, true, false, 8},                               // flips change places under a quarter turn
        {1, 90, false, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " at " << c.rotation << " flip " << c.flipX << c.flipY);
        EXPECT_EQ(RotateHandleFlags(c.flags, c.rotation, c.flipX, c.flipY), c.expected);
    }
    int w = 16, h = 9;
    SwapSizeForRotation(270, w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(9, 16));
    SwapSizeForRotation(-90, w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(9, 16));
}

TEST(PreviewGeometry, ResizeKeepsTheAspectAndClampsToTheCanvas) {
    // A 16:9 source on a 640 x 360 canvas.
    struct Case {
        const char* what;
        uint32_t handle;
        CRecRect old;
        float x, y;
        CRecRect expected;
    } cases[] = {
        {"right grows both ways", 2, Rect(0, 0, 320, 180), 480.0f, 90.0f, Rect(0, 0, 480, 270)},
        {"right past the bottom: height clamped, width follows", 2, Rect(0, 100, 320, 280), 600.0f, 190.0f,
         Rect(0, 100, 462, 360)},
        {"point beyond the canvas is clamped first", 10, Rect(0, 0, 320, 180), 9999.0f, 9999.0f, Rect(0, 0, 640, 360)},
        {"left moves the top", 1, Rect(100, 100, 420, 280), 260.0f, 0.0f, Rect(260, 190, 420, 280)},
        {"left past the top: top clamped, left follows", 5, Rect(200, 50, 640, 200), 0.0f, 0.0f,
         Rect(285, 0, 640, 200)},
        {"bottom widens to the right", 8, Rect(0, 0, 160, 90), 0.0f, 180.0f, Rect(0, 0, 320, 180)},
        {"top widens to the left", 4, Rect(320, 180, 640, 360), 0.0f, 0.0f, Rect(0, 0, 640, 360)},
        {"top-right has no correction", 6, Rect(0, 100, 160, 190), 640.0f, 0.0f, Rect(0, -170, 640, 190)},
        {"an unknown handle gives nothing", 16, Rect(0, 0, 320, 180), 10.0f, 10.0f, Rect(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRecRect r = CalcResizeRect(c.handle, c.old, c.x, c.y, 1920, 1080, 640, 360);
        EXPECT_EQ(r, c.expected) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    // A source without a size has no aspect to keep.
    EXPECT_EQ(CalcResizeRect(2, Rect(0, 0, 10, 10), 20.0f, 20.0f, 0, 0, 640, 360), Rect(0, 0, 0, 0));
}
