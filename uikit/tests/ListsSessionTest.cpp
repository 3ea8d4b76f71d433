// Controls that need the X server: the magnifier's grabs around the real
// pointer, and the extended list as the screen shows it.
#include "uikit/SCtrlMagnifier.h"
#include "uikit/SMCListViewEx.h"
#include "uikit/tests/ListsTestUtil.h"

#include <QImage>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>

using namespace SOUI;

namespace {

class MagnifierHost : public SHostWnd {
public:
    std::vector<LPARAM> captured;
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM lp, LRESULT& r, DWORD) override {
        if (msg != UM_MAGNIFIER_CAPTURED) return FALSE;
        captured.push_back(lp);
        r = 0;
        return TRUE;
    }
};

std::unique_ptr<MagnifierHost> MakeMagnifier() {
    pugi::xml_document doc;
    doc.load_string(R"(<SOUI name="dlg_magnifier" width="120" height="120"><root>
      <magnfier name="mag" pos="0,0,-0,-0"/></root></SOUI>)");
    pugi::xml_node root = doc.child("SOUI");
    auto host = std::make_unique<MagnifierHost>();
    if (!host->CreateEx(0, WS_VISIBLE, 0, 200, 200, 0, 0, &root)) return nullptr;
    host->UpdateLayout();
    return host;
}

void WarpPointer(int x, int y) {
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_TRUE(dpy);
    XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, x, y);
    XSync(dpy, False);
    XCloseDisplay(dpy);
}

TEST(CtrlMagnifier, EachRequestGrabsOnceAndPostsItsOwnMessage) {
    auto host = MakeMagnifier();
    ASSERT_TRUE(host);
    auto* mag = host->FindChildByName2<SCtrlMagnifier>(L"mag");
    ASSERT_TRUE(mag);
    EXPECT_EQ(mag->GetScreenBounds(), CRect(0, 0, 1280, 720));
    EXPECT_EQ(mag->GetZoom(), 2);
    WarpPointer(640, 360);
    int first = SCtrlMagnifier::PeekCaptureCounter();
    EXPECT_EQ(mag->StartCapture(), 0);
    EXPECT_EQ(mag->StartCapture(), 0);
    EXPECT_EQ(SCtrlMagnifier::PeekCaptureCounter(), first + 2);
    ASSERT_TRUE(liststest::WaitFor([&] { return host->captured.size() >= 2; }));
    liststest::Pump(50);
    EXPECT_EQ(host->captured, (std::vector<LPARAM>{reinterpret_cast<LPARAM>(mag), reinterpret_cast<LPARAM>(mag)}));
    ASSERT_TRUE(mag->GetFrame().HasPicture());
    EXPECT_EQ(mag->GetFrame().GetPicture().size(), QSize(60, 60));  // 60x60 of screen, shown doubled
    EXPECT_EQ(mag->GetFrame().GetDestRect(), CRect(0, 0, 120, 120));

    // Near the right and bottom edges the picture keeps its scale and fills
    // the upper-left part only; at the left edge it is right-aligned.
    WarpPointer(1279, 719);
    mag->StartCapture();
    ASSERT_TRUE(liststest::WaitFor([&] { return host->captured.size() >= 3; }));
    EXPECT_EQ(mag->GetFrame().GetDestRect(), CRect(0, 0, 62, 62));
    WarpPointer(0, 360);
    mag->StartCapture();
    ASSERT_TRUE(liststest::WaitFor([&] { return host->captured.size() >= 4; }));
    EXPECT_EQ(mag->GetFrame().GetDestRect(), CRect(60, 0, 120, 120));
    // The cross-hair is painted over the picture.
    QImage shot = mag->grab().toImage();
    EXPECT_EQ(shot.pixelColor(30, 60), QColor(255, 0, 10));
}

TEST(CtrlMagnifier, NothingIsPostedToAWindowThatWentAway) {
    auto host = MakeMagnifier();
    ASSERT_TRUE(host);
    auto* mag = host->FindChildByName2<SCtrlMagnifier>(L"mag");
    HWND h = host->m_hWnd;
    mag->StartCapture();
    mag->StartCapture();
    host->DestroyWindow();
    EXPECT_FALSE(IsWindow(h));
    liststest::Pump(300);
    EXPECT_TRUE(host->captured.empty());
}

TEST(MCListViewExOnScreen, RowsShowTheirTextAndSelectionColour) {
    auto host = liststest::MakeHost(R"(<SOUI name="dlg_list_look" width="420" height="260"><root colorBkgnd="#ffffff">
      <mclistviewex2 name="lv" pos="0,0,-0,-0" headerHeight="32" canSwapItem="0" hscrollshow="0" colorBkgnd="#ffffff">
        <header2 name="hdr" matchParent="1" colorBkgnd="#f0f0f0" colorText="#333333"><items>
          <item width="250">File</item><item width="100">Duration</item><item width="100">Size</item></items></header2>
        <template itemHeight="36" colorHover="#f3f6fb" colorSelected="#d6e6ff">
          <text name="col1" colorText="#222222" inset="8,0,0,0"/><text name="col2" colorText="#666666"/>
          <text name="col3" colorText="#666666" text="12.3 MB"/>
        </template>
      </mclistviewex2></root></SOUI>)");
    ASSERT_TRUE(host);
    auto* lv = host->FindChildByName2<SMCListViewEx>(L"lv");
    auto* a = new liststest::TextAdapter(9);
    ASSERT_TRUE(lv->SetAdapter(a));
    liststest::Click(lv, QPoint(60, 32 + 36 + 18));
    liststest::Click(lv, QPoint(60, 32 + 3 * 36 + 18), Qt::ControlModifier);
    liststest::Pump(100);
    QImage shot = host->GetHostWidget()->grab().toImage();
    if (const char* dir = std::getenv("LISTS_SHOT_DIR")) shot.save(QString(dir) + "/list.png");
    EXPECT_EQ(shot.pixelColor(300, 32 + 36 + 30), QColor(0xd6, 0xe6, 0xff));      // row 1 selected
    EXPECT_EQ(shot.pixelColor(300, 32 + 3 * 36 + 30), QColor(0xd6, 0xe6, 0xff));  // row 3 by Ctrl
    EXPECT_EQ(shot.pixelColor(300, 32 + 2 * 36 + 30), QColor(255, 255, 255));     // row 2 not
    a->Release();
}

}  // namespace
