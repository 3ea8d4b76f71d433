// Watermarks recorded on one canvas keep their anchor on another.
#include <gtest/gtest.h>

#include "modes/IModeWtmrk.h"
#include "modes/MemoImg.h"

using ombrilo::modes::PlaceWatermark;

namespace {
CMemoImg Record(float x, float y, float scale, float rotation, CRecRect rect) {
    CMemoImg r;
    r.m_geometry.posX = x;
    r.m_geometry.posY = y;
    r.m_geometry.scaleX = r.m_geometry.scaleY = scale;
    r.m_geometry.rotation = rotation;
    r.m_rect = rect;
    return r;
}
CRecRect Rect(int l, int t, int r, int b) {
    CRecRect x;
    x.left = l, x.top = t, x.right = r, x.bottom = b;
    return x;
}
}  // namespace

TEST(WatermarkPlacement, KeepsAnchorsAcrossCanvasSizes) {
    // A 200 x 100 picture at scale 1 on a 1920 x 1080 list canvas.
    struct Case {
        const char* what;
        CMemoImg record;
        int cw, ch;
        float x, y, scale;
    } cases[] = {
        // Touches right and bottom: stays touching them, two thirds the size.
        {"bottom-right", Record(1720, 980, 1, 0, Rect(1720, 980, 1920, 1080)), 1280, 720, 1280 - 133, 720 - 66,
         2.0f / 3.0f},
        {"top-left", Record(10, 20, 1, 0, Rect(10, 20, 210, 120)), 1280, 720, 6, 13, 2.0f / 3.0f},
        // Centred on a square canvas: stays centred, scale x 0.5625.
        {"centred", Record(860, 490, 1, 0, Rect(860, 490, 1060, 590)), 1080, 1080, 540 - 56, 540 - 28, 0.5625f},
        // Rotated 90 degrees at the right edge: measured with sides exchanged.
        {"rotated-right", Record(1920, 500, 1, 90, Rect(1820, 500, 1920, 700)), 1280, 720, 1280, 333, 2.0f / 3.0f},
    };
    for (const auto& c : cases) {
        CRecItemInfo info = PlaceWatermark(c.record, 1920, 1080, c.cw, c.ch, 200, 100);
        EXPECT_NEAR(info.posX, c.x, 1.0f) << c.what;
        EXPECT_NEAR(info.posY, c.y, 1.0f) << c.what;
        EXPECT_NEAR(info.scaleX, c.scale, 1e-4) << c.what;
        EXPECT_NEAR(info.scaleY, c.scale, 1e-4) << c.what;
    }
}

TEST(WatermarkPlacement, DegenerateSizesDoNotBreakIt) {
    CMemoImg r = Record(100, 50, 0.5f, 0, Rect(100, 50, 200, 100));
    // No base size: the geometry stays as recorded.
    CRecItemInfo same = PlaceWatermark(r, 0, 0, 1280, 720, 200, 100);
    EXPECT_FLOAT_EQ(same.posX, 100);
    EXPECT_FLOAT_EQ(same.scaleX, 0.5f);
    // No canvas: everything collapses to the origin without a crash.
    CRecItemInfo zero = PlaceWatermark(r, 1920, 1080, 0, 0, 200, 100);
    EXPECT_FLOAT_EQ(zero.scaleX, 0.0f);
    EXPECT_FLOAT_EQ(zero.posX, 0.0f);
}
