// The window thumbnail's fitted picture and the preview surface's repaint.
#include "uikit/ITorDuplicator.h"
#include "uikit/SCtrlObssource.h"
#include "uikit/SCtrlWndThumbnail.h"
#include "uikit/tests/ListsTestUtil.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <atomic>

using namespace SOUI;

namespace {

TEST(CWindowBitmap, PicturesKeepTheirShapeCentredInTheArea) {
    struct Case {
        int w, h;
        CRect area, expected;
    };
    for (const Case& c : {Case{1000, 500, CRect(0, 0, 200, 200), CRect(0, 50, 200, 150)},
                          Case{500, 1000, CRect(0, 0, 200, 200), CRect(50, 0, 150, 200)},
                          Case{400, 300, CRect(10, 10, 210, 160), CRect(10, 10, 210, 160)},
                          Case{0, 300, CRect(0, 0, 100, 100), CRect()}}) {
        EXPECT_EQ(CWindowBitmap::FitRect(c.w, c.h, c.area), c.expected) << c.w << "x" << c.h;
    }
}

TEST(SCtrlWndThumbnail, PaintsTheHolderPictureInsideThePadding) {
    auto host = liststest::MakeHost(R"(<SOUI name="dlg_thumb" width="220" height="220"><root>
      <wndThumb name="th" pos="0,0,-0,-0" padding="10,10,10,10" colorBkgnd="#ffffff"/></root></SOUI>)");
    ASSERT_TRUE(host);
    auto* th = host->FindChildByName2<SCtrlWndThumbnail>(L"th");
    ASSERT_TRUE(th);
    auto white = QColor(255, 255, 255), red = QColor(255, 0, 0);
    EXPECT_EQ(th->grab().toImage().pixelColor(110, 110), white);  // no holder: background only
    auto holder = std::make_shared<CWindowBitmap>();
    EXPECT_EQ(th->SetBitmap(holder), 0);
    EXPECT_EQ(th->grab().toImage().pixelColor(110, 110), white);  // no picture yet
    std::vector<uint32_t> frame(1000 * 500, 0xFFFF0000u);         // BGRA little-endian red
    holder->OnFramePixels(reinterpret_cast<const uint8_t*>(frame.data()), 4000, 1000, 500, 1, 2, 3, 4);
    holder->OnFramePixels(nullptr, 0, 0, 0, 0, 0, 0, 0);  // an absent frame changes nothing
    QImage shot = th->grab().toImage();
    EXPECT_EQ(shot.pixelColor(110, 110), red);
    EXPECT_EQ(shot.pixelColor(110, 62), red);    // 200 x 100 from y = 10 + 50
    EXPECT_EQ(shot.pixelColor(110, 55), white);  // above the picture
    EXPECT_EQ(shot.pixelColor(5, 110), white);   // the padding
}

class CountingRenderer : public ITorDuplicator {
public:
    std::atomic<int> draws{0};
    QRect last;
    void Draw(QPainter& p, const QRect& rc) override {
        ++draws;
        last = rc;
        p.fillRect(rc.adjusted(10, 10, -10, -10), Qt::blue);
    }
};

TEST(SCtrlObssource, RepaintsWhileARendererIsAttached) {
    auto host = liststest::MakeHost(R"(<SOUI name="dlg_cam" width="160" height="120"><root>
      <obsSource name="src" pos="0,0,-0,-0" colorBkgnd="#dddddd"/></root></SOUI>)");
    ASSERT_TRUE(host);
    auto* src = host->FindChildByName2<SCtrlObssource>(L"src");
    ASSERT_TRUE(src);
    CountingRenderer r;
    src->EnableRepaint(&r);
    ASSERT_TRUE(liststest::WaitFor([&] { return r.draws >= 5; }, 2000));
    EXPECT_EQ(r.last, QRect(0, 0, 160, 120));
    QImage shot = src->grab().toImage();
    EXPECT_EQ(shot.pixelColor(80, 60), QColor(0, 0, 255));
    EXPECT_EQ(shot.pixelColor(3, 3), QColor(0xdd, 0xdd, 0xdd));
    src->EnableRepaint(nullptr);
    liststest::Pump(30);
    int after = r.draws;
    liststest::Pump(100);
    EXPECT_EQ(r.draws, after);
}

}  // namespace
