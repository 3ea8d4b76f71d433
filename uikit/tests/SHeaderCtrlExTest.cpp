// The extended header: proportional widths, captions, dividers, and a list
// whose rows follow the header's columns.
#include "uikit/SHeaderCtrlEx.h"
#include "uikit/tests/ListsTestUtil.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace SOUI;

namespace {

std::string HeaderLayout(const std::string& headerAttrs, const std::string& items, int width = 700) {
    return R"(<SOUI name="dlg_header" width=")" + std::to_string(width) +
           R"(" height="60"><skin><colorrect name="skin_div" normal="#ff0000" hover="#ff0000" pushdown="#ff0000"/></skin><root colorBkgnd="#ffffff">
  <header2 name="hdr" pos="0,0,-0,40" )" +
           headerAttrs + R"(><items>)" + items + R"(</items></header2></root></SOUI>)";
}

const char* kFileItems =
    R"(<item width="250">  name
  </item><item width="100">duration</item><item width="100">date</item><item width="170">size</item><item width="100">actions</item>)";

TEST(HeaderCtrlEx, MatchParentSharesTheWidthByDeclaredWidths) {
    struct Case {
        int width;
        std::vector<int> expected;
    };
    for (const Case& c :
         {Case{700, {244, 97, 97, 165, 97}}, Case{720, {250, 100, 100, 170, 100}}, Case{333, {117, 46, 46, 78, 46}}}) {
        auto host = liststest::MakeHost(HeaderLayout(R"(matchParent="1")", kFileItems, c.width));
        ASSERT_TRUE(host);
        auto* hdr = host->FindChildByName2<SHeaderCtrlEx>(L"hdr");
        ASSERT_TRUE(hdr);
        std::vector<int> widths;
        int sum = 0;
        for (int i = 0; i < hdr->GetItemCount(); ++i) widths.push_back(hdr->GetItemWidth(i)), sum += widths.back();
        EXPECT_EQ(widths, c.expected) << c.width;
        EXPECT_EQ(sum, c.width);
        EXPECT_EQ(hdr->GetItem(0)->text, L"name");  // blanks and line breaks around the caption dropped
    }
}

TEST(HeaderCtrlEx, FittingFollowsResizeAndKeepsUnweightedColumns) {
    auto host = liststest::MakeHost(
        HeaderLayout(R"(matchParent="0x1")", R"(<item width="0">a</item><item width="50">b</item><item>c</item>)"));
    ASSERT_TRUE(host);
    auto* hdr = host->FindChildByName2<SHeaderCtrlEx>(L"hdr");
    ASSERT_TRUE(hdr);
    // The first weighted column takes the remainder; the zero-weight column keeps 0.
    EXPECT_EQ(hdr->GetItemWidth(0), 0);
    EXPECT_EQ(hdr->GetItemWidth(1), 350);
    EXPECT_EQ(hdr->GetItemWidth(2), 350);
    host->MoveWindow(40, 40, 401, 60);
    liststest::Pump(50);
    host->UpdateLayout();
    EXPECT_EQ(hdr->width(), 401);
    EXPECT_EQ(hdr->GetItemWidth(1), 201);
    EXPECT_EQ(hdr->GetItemWidth(2), 200);

    auto single = liststest::MakeHost(HeaderLayout(R"(matchParent="1")", R"(<item>watermark</item>)", 333));
    auto* one = single->FindChildByName2<SHeaderCtrlEx>(L"hdr");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->GetItemWidth(0), 333);
}

TEST(HeaderCtrlEx, FittedColumnsCannotBeDraggedAndNoResizeCursorShows) {
    auto host = liststest::MakeHost(HeaderLayout(R"(matchParent="1")", kFileItems));
    auto* hdr = host->FindChildByName2<SHeaderCtrlEx>(L"hdr");
    ASSERT_TRUE(hdr);
    int divider = hdr->GetItemWidth(0);
    liststest::Mouse(hdr, QEvent::MouseButtonPress, QPoint(divider, 10), Qt::LeftButton, Qt::LeftButton);
    liststest::Mouse(hdr, QEvent::MouseMove, QPoint(divider + 60, 10), Qt::NoButton, Qt::LeftButton);
    liststest::Mouse(hdr, QEvent::MouseButtonRelease, QPoint(divider + 60, 10), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(hdr->GetItemWidth(0), divider);
    EXPECT_NE(hdr->cursor().shape(), Qt::SizeHorCursor);

    // Without matchParent the user may still drag, but sees no resize cursor.
    auto free = liststest::MakeHost(HeaderLayout("", kFileItems));
    auto* h2 = free->FindChildByName2<SHeaderCtrlEx>(L"hdr");
    liststest::Mouse(h2, QEvent::MouseMove, QPoint(250, 10), Qt::NoButton, Qt::NoButton);
    EXPECT_NE(h2->cursor().shape(), Qt::SizeHorCursor);
    liststest::Mouse(h2, QEvent::MouseButtonPress, QPoint(250, 10), Qt::LeftButton, Qt::LeftButton);
    liststest::Mouse(h2, QEvent::MouseMove, QPoint(300, 10), Qt::NoButton, Qt::LeftButton);
    liststest::Mouse(h2, QEvent::MouseButtonRelease, QPoint(300, 10), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(h2->GetItemWidth(0), 300);
}

TEST(HeaderCtrlEx, DividersAreDrawnBetweenColumnsAndAfterTheLastOnlyWithSkin) {
    struct Case {
        std::string attrs;
        bool leftDivider, rightDivider;
    };
    for (const Case& c : {Case{R"(matchParent="1" dividerSkin="skin_div" dividerRight="1")", true, true},
                          Case{R"(matchParent="1" dividerSkin="skin_div")", true, false},
                          Case{R"(matchParent="1" dividerRight="1")", false, false}}) {
        auto host = liststest::MakeHost(HeaderLayout(c.attrs + R"( colorBkgnd="#ffffff")", kFileItems));
        auto* hdr = host->FindChildByName2<SHeaderCtrlEx>(L"hdr");
        ASSERT_TRUE(hdr);
        QImage img = hdr->grab().toImage();
        auto red = [&](int x) { return img.pixelColor(x, 20) == QColor(255, 0, 0); };
        EXPECT_EQ(red(244), c.leftDivider) << c.attrs;   // start of column 2
        EXPECT_EQ(red(699), c.rightDivider) << c.attrs;  // last pixel of the header
        EXPECT_FALSE(red(0)) << c.attrs;                 // never before the first column
        EXPECT_FALSE(red(100)) << c.attrs;
    }
}

}  // namespace
