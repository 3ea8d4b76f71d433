// Animated skins and the player: animated PNGs put together here from
// PNGs Qt writes (chunk checksums by zlib), then decoded frame by frame.
#include "platform/soui/SGifPlayer.h"
#include "platform/soui/SSkinAni.h"
#include "platform/soui/tests/KitTestUtil.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace SOUI;

namespace {

void Be32(std::string& s, uint32_t v) {
    for (int k = 3; k >= 0; --k) s.push_back(char(v >> (8 * k)));
}

void Chunk(std::string& out, const char* type, const std::string& body) {
    Be32(out, uint32_t(body.size()));
    std::string tb = std::string(type, 4) + body;
    out += tb;
    Be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(tb.data()), uInt(tb.size()))));
}

// The IHDR body and the joined IDAT data of a PNG that Qt writes.
std::pair<std::string, std::string> PngParts(const QImage& img) {
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.convertToFormat(QImage::Format_ARGB32).save(&b, "PNG");
    std::string s = png.toStdString(), ihdr, idat;
    for (size_t off = 8; off + 12 <= s.size();) {
        uint32_t len = uint32_t(uint8_t(s[off])) << 24 | uint32_t(uint8_t(s[off + 1])) << 16 |
                       uint32_t(uint8_t(s[off + 2])) << 8 | uint8_t(s[off + 3]);
        std::string type = s.substr(off + 4, 4), body = s.substr(off + 8, len);
        if (type == "IHDR") ihdr = body;
        if (type == "IDAT") idat += body;
        off += 12 + len;
    }
    return {ihdr, idat};
}

struct Frame {
    QImage img;
    int x, y;
    uint16_t delayNum, delayDen;
    uint8_t dispose, blend;
};

// An animated PNG of the given canvas; withDefault: the first frame is also the default image.
std::string MakeApng(QSize canvas, const std::vector<Frame>& frames, uint32_t plays, bool withDefault = true) {
    std::string out("\x89PNG\r\n\x1a\n", 8), ihdr = PngParts(QImage(canvas, QImage::Format_ARGB32)).first, actl;
    Chunk(out, "IHDR", ihdr);
    Be32(actl, uint32_t(frames.size()));
    Be32(actl, plays);
    Chunk(out, "acTL", actl);
    uint32_t seq = 0;
    if (!withDefault) Chunk(out, "IDAT", PngParts(QImage(canvas, QImage::Format_ARGB32)).second);
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        std::string fctl;
        Be32(fctl, seq++);
        Be32(fctl, uint32_t(f.img.width()));
        Be32(fctl, uint32_t(f.img.height()));
        Be32(fctl, uint32_t(f.x));
        Be32(fctl, uint32_t(f.y));
        fctl.push_back(char(f.delayNum >> 8));
        fctl.push_back(char(f.delayNum));
        fctl.push_back(char(f.delayDen >> 8));
        fctl.push_back(char(f.delayDen));
        fctl.push_back(char(f.dispose));
        fctl.push_back(char(f.blend));
        Chunk(out, "fcTL", fctl);
        std::string data = PngParts(f.img).second;
        if (i == 0 && withDefault) {
            Chunk(out, "IDAT", data);
        } else {
            std::string fdat;
            Be32(fdat, seq++);
            Chunk(out, "fdAT", fdat + data);
        }
    }
    Chunk(out, "IEND", "");
    return out;
}

QImage Filled(int w, int h, QColor c) {
    QImage i(w, h, QImage::Format_ARGB32);
    i.fill(c);
    return i;
}

QRgb At(const SSkinAni& s, int frame, int x, int y) {
    return s.GetFrame(frame).convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

std::vector<Frame> ThreeFrames() {
    return {
        {Filled(4, 4, Qt::red), 0, 0, 1, 10, 0, 0},                // 100 ms, kept
        {Filled(2, 2, Qt::green), 1, 1, 20, 1000, 1, 1},           // 20 ms, cleared afterwards
        {Filled(2, 2, QColor(0, 0, 255, 128)), 2, 2, 0, 0, 2, 1},  // half-blue over; put back afterwards
    };
}

TEST(KitAni, ApngFramesAreComposedWithTheirDisposeAndBlendRules) {
    SSkinAPNG s;
    ASSERT_TRUE(s.LoadFromData(MakeApng(QSize(4, 4), ThreeFrames(), 3)));
    ASSERT_EQ(s.GetStates(), 3);
    EXPECT_EQ(s.GetSkinSize(), CSize(4, 4));
    EXPECT_EQ(s.GetPlayCount(), 3);
    EXPECT_EQ(s.GetFrameDelay(0), 100);
    EXPECT_EQ(s.GetFrameDelay(1), 20);
    EXPECT_EQ(s.GetFrameDelay(2), 10);  // 0/0 s: the shortest delay, never a busy loop
    EXPECT_EQ(At(s, 0, 1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(At(s, 1, 1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(At(s, 1, 0, 0), qRgb(255, 0, 0));
    // Frame 1's area was cleared to transparent before frame 2 was drawn.
    EXPECT_EQ(qAlpha(At(s, 2, 1, 1)), 0);
    QRgb blue = At(s, 2, 3, 3);  // half blue over red
    EXPECT_NEAR(qRed(blue), 127, 2);
    EXPECT_NEAR(qBlue(blue), 128, 2);
    EXPECT_EQ(At(s, 2, 0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(s.GetFrameDelay(7), 100);  // out of range: the default
}

TEST(KitAni, ApngWithoutAnimationOrWithAHiddenDefaultImage) {
    SSkinAPNG hidden;
    ASSERT_TRUE(hidden.LoadFromData(MakeApng(QSize(4, 4), {{Filled(4, 4, Qt::blue), 0, 0, 1, 10, 0, 0}}, 0, false)));
    ASSERT_EQ(hidden.GetStates(), 1);  // the default image is not a frame
    EXPECT_EQ(hidden.GetPlayCount(), 0);
    EXPECT_EQ(At(hidden, 0, 2, 2), qRgb(0, 0, 255));

    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    Filled(3, 2, Qt::yellow).save(&b, "PNG");
    SSkinAPNG still;
    ASSERT_TRUE(still.LoadFromData(png.toStdString()));
    EXPECT_EQ(still.GetStates(), 1);
    EXPECT_EQ(still.GetSkinSize(), CSize(3, 2));
}

TEST(KitAni, DamagedOrHostileFilesLoadNothing) {
    const std::string good = MakeApng(QSize(4, 4), ThreeFrames(), 0);
    std::string badCrc = good;
    badCrc[40] ^= 0x01;
    std::vector<Frame> outside = ThreeFrames();
    outside[1].x = 3;  // 2 wide at x 3 leaves a 4-wide canvas
    std::string huge = MakeApng(QSize(4, 4), ThreeFrames(), 0);
    // IHDR claims 100000 x 100000.
    std::string ihdr = huge.substr(16, 13);
    ihdr[0] = 0, ihdr[1] = 0x01, ihdr[2] = char(0x86), ihdr[3] = char(0xA0);
    ihdr[4] = 0, ihdr[5] = 0x01, ihdr[6] = char(0x86), ihdr[7] = char(0xA0);
    std::string hugeOut("\x89PNG\r\n\x1a\n", 8);
    Chunk(hugeOut, "IHDR", ihdr);
    hugeOut += huge.substr(33);
    struct Case {
        const char* what;
        std::string data;
    } cases[] = {
        {"empty", ""},
        {"not a PNG", "GIF89a........"},
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"checksum", badCrc},
        {"frame outside the canvas", MakeApng(QSize(4, 4), outside, 0)},
        {"huge canvas", hugeOut},
    };
    for (auto& c : cases) {
        SSkinAPNG s;
        EXPECT_FALSE(s.LoadFromData(c.data)) << c.what;
        EXPECT_EQ(s.GetStates(), 0) << c.what;
        EXPECT_EQ(s.GetSkinSize(), CSize()) << c.what;
    }
}

TEST(KitAni, PlayerKeepsEachFrameItsDelayAndStopsAfterThePasses) {
    auto skin = std::make_shared<SSkinAPNG>();
    std::vector<Frame> frames = {{Filled(4, 4, Qt::red), 0, 0, 150, 1000, 0, 0},
                                 {Filled(4, 4, Qt::green), 0, 0, 100, 1000, 0, 0},
                                 {Filled(4, 4, Qt::blue), 0, 0, 100, 1000, 0, 0}};
    ASSERT_TRUE(skin->LoadFromData(MakeApng(QSize(4, 4), frames, 2)));
    SGifPlayer player;
    player.SetAttribute(L"autoStart", L"0");
    ASSERT_TRUE(player.ShowSkin(skin));
    EXPECT_FALSE(player.ShowSkin(std::make_shared<SSkinColorRect>()));  // not animated
    bool stopped = false;
    player.GetEventSet()->subscribeEvent(EVT_ANI_STOP, Subscriber([&](EventArgs*) {
                                             stopped = true;
                                             return true;
                                         }));
    QElapsedTimer clock;
    clock.start();
    player.Start();
    ASSERT_TRUE(player.IsPlaying());
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (stopped || clock.elapsed() > 10000) loop.quit();
    });
    poll.start(5);
    loop.exec();
    ASSERT_TRUE(stopped) << "the file asks for two passes";
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.GetCurFrame(), 2);  // the last frame stays
    // Two passes of 150 + 100 + 100 ms (a fixed frame time would take 300 ms);
    // coarse timers may fire 5 % early, a loaded machine only later.
    EXPECT_GE(clock.elapsed(), 2 * 350 * 95 / 100);
}

}  // namespace
