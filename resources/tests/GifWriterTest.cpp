// Pictures written by the build-time GIF writer read back through Qt's own
// GIF reader, pixel for pixel.
#include "resources/tools/GifWriter.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <gtest/gtest.h>

#include <random>

namespace {

std::vector<QImage> ReadBack(QByteArray bytes, std::vector<int>* delays = nullptr, int* loops = nullptr) {
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader r(&buf, "gif");
    std::vector<QImage> out;
    QImage img;
    while (r.read(&img)) {
        out.push_back(img.convertToFormat(QImage::Format_ARGB32));
        if (delays) delays->push_back(r.nextImageDelay());
    }
    if (loops) *loops = r.loopCount();
    return out;
}

TEST(GifWriter, FewColoursWithTransparencyComeBackExactly) {
    QImage a(9, 5, QImage::Format_ARGB32), b(9, 5, QImage::Format_ARGB32);
    a.fill(Qt::transparent);
    b.fill(QColor(10, 20, 30));
    a.setPixel(0, 0, qRgb(255, 0, 0));
    a.setPixel(8, 4, qRgba(0, 0, 255, 128));  // half transparent: laid over the matte
    b.setPixel(4, 2, qRgba(0, 0, 0, 0));
    std::vector<int> delays;
    int loops = 0;
    auto back = ReadBack(WriteGif({a, b}, 90, Qt::white), &delays, &loops);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(delays, (std::vector<int>{90, 90}));
    EXPECT_EQ(loops, -1);  // for ever
    EXPECT_EQ(back[0].pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(back[0].pixel(3, 3)), 0);
    QRgb blended = back[0].pixel(8, 4);
    EXPECT_EQ(qAlpha(blended), 255);
    EXPECT_NEAR(qRed(blended), 127, 2);
    EXPECT_EQ(qBlue(blended), 255);
    EXPECT_EQ(back[1].pixel(0, 0), qRgb(10, 20, 30));
    // The second frame does not keep the first one's red pixel.
    EXPECT_EQ(back[1].pixel(8, 4), qRgb(10, 20, 30));
    EXPECT_EQ(qAlpha(back[1].pixel(4, 2)), 0);
}

TEST(GifWriter, NoiseFillsTheCodeTableAndStillDecodes) {
    // Random colours: more than 255 (the colour cube is used) and far more
    // than 4096 codes, so the table is cleared and the width grows to 12 bits.
    std::mt19937 rng(7);
    QImage noise(160, 120, QImage::Format_ARGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb(rng() % 6 * 51, rng() % 6 * 51, rng() % 6 * 51));
    auto back = ReadBack(WriteGif({noise, noise.mirrored(true, false)}, 40, Qt::black));
    ASSERT_EQ(back.size(), 2u);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            ASSERT_EQ(back[0].pixel(x, y), noise.pixel(x, y)) << x << "," << y;
            ASSERT_EQ(back[1].pixel(x, y), noise.pixel(noise.width() - 1 - x, y)) << x << "," << y;
        }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
