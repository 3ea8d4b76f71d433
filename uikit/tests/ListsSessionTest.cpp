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

#include "uikit/SCtrlWndicon.h"
#include "uikit/SRealWndEx.h"

#include <X11/Xatom.h>

namespace {

// A plain X window offering two icon sizes: 16 blue, 32 green.
struct IconWindow {
    Display* dpy = XOpenDisplay(nullptr);
    Window w = 0;
    IconWindow() {
        if (!dpy) return;
        w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 50, 50, 0, 0, 0);
        std::vector<long> prop;
        for (auto [size, color] : {std::pair{16, 0xFF0000FFL}, std::pair{32, 0xFF00FF00L}}) {
            prop.push_back(size), prop.push_back(size);
            prop.insert(prop.end(), size_t(size * size), color);
        }
        XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(prop.data()), int(prop.size()));
        XSync(dpy, False);
    }
    ~IconWindow() {
        if (w) XDestroyWindow(dpy, w);
        if (dpy) XCloseDisplay(dpy);
    }
};

TEST(SCtrlWndicon, PaintsTheWindowsOwnIconAtTheNearestSize) {
    IconWindow iw;
    ASSERT_TRUE(iw.w);
    auto host = liststest::MakeHost(R"(<SOUI name="dlg_icon" width="64" height="40"><root colorBkgnd="#ffffff">
      <wndicon name="big" pos="0,0,@32,@32"/><wndicon name="small" pos="40,0,@16,@16"/></root></SOUI>)");
    ASSERT_TRUE(host);
    auto* big = host->FindChildByName2<SCtrlWndicon>(L"big");
    auto* small = host->FindChildByName2<SCtrlWndicon>(L"small");
    ASSERT_TRUE(big && small);
    big->SetHwnd(iw.w);
    small->SetHwnd(iw.w);
    QImage shot = host->GetHostWidget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(16, 16), QColor(0, 255, 0));
    EXPECT_EQ(shot.pixelColor(48, 8), QColor(0, 0, 255));
    small->SetHwnd(0);
    EXPECT_EQ(host->GetHostWidget()->grab().toImage().pixelColor(48, 8), QColor(255, 255, 255));
    EXPECT_TRUE(SCtrlWndicon::LoadWindowIcon(DefaultRootWindow(iw.dpy), 16).isNull());
}

TEST(SRealWndEx, KeepsItsOverlayOverItself) {
    auto host = liststest::MakeHost(R"(<SOUI name="dlg_preview_host" width="300" height="200"><root>
      <realwndex name="rw" wndclass="none" pos="20,30,-20,-10"/></root></SOUI>)");
    ASSERT_TRUE(host);
    auto* rw = host->FindChildByName2<SRealWndEx>(L"rw");
    ASSERT_TRUE(rw);
    rw->UpdateOverlayPos();  // no overlay: nothing happens
    rw->ShowOverlay(true);
    SHostWnd overlay;
    ASSERT_TRUE(overlay.Create(host->m_hWnd, WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 10, 10));
    rw->SetOverlayWnd(&overlay);
    rw->ShowOverlay(true);
    rw->UpdateOverlayPos();
    QPoint tl = rw->mapToGlobal(QPoint(0, 0));
    ASSERT_TRUE(liststest::WaitFor([&] { return overlay.GetWindowRect().left == tl.x(); }));
    EXPECT_EQ(overlay.GetWindowRect(), CRect(tl.x(), tl.y(), tl.x() + 260, tl.y() + 160));
    EXPECT_TRUE(overlay.IsWindowVisible());
    rw->ShowOverlay(false);
    EXPECT_FALSE(overlay.IsWindowVisible());
    rw->SetOverlayWnd(nullptr);
    overlay.DestroyWindow();
}

}  // namespace

#include "common/kit/KitAdapters.h"

namespace {

TEST(KitHelpers, EditTextKeepsTheSelectionOnlyWhileFocused) {
    auto host = liststest::MakeHost(R"(<SOUI name="dlg_edit" width="300" height="60"><root>
      <edit name="ed" pos="10,10,-10,-10"/><edit name="other" pos="0,0,1,1"/></root></SOUI>)");
    ASSERT_TRUE(host);
    auto* ed = host->FindChildByName2<SEdit>(L"ed");
    ASSERT_TRUE(ed);
    host->GetHostWidget()->activateWindow();
    ed->SetWindowText(L"recording");
    ed->SetFocus();
    ASSERT_TRUE(liststest::WaitFor([&] { return ed->HasEditFocus() != FALSE; }));
    ed->SetSel(2, 5);
    SetEditTextKeepSelection(ed, L"a new name");
    int s = -1, e = -1;
    ed->GetSel(s, e);
    EXPECT_EQ(ed->GetWindowText(), L"a new name");
    EXPECT_EQ(ed->GetToolTipText(), L"a new name");
    EXPECT_EQ(std::make_pair(s, e), std::make_pair(2, 5));
    // A selection empty at the start selects the whole new text.
    ed->SetSel(0, 0);
    SetEditTextKeepSelection(ed, L"abc");
    ed->GetSel(s, e);
    EXPECT_EQ(std::make_pair(s, e), std::make_pair(0, 3));
    // Without the focus the text changes and nothing is selected anew.
    host->FindChildByName2<SEdit>(L"other")->SetFocus();
    ASSERT_TRUE(liststest::WaitFor([&] { return ed->HasEditFocus() == FALSE; }));
    ed->SetSel(0, 0);
    SetEditTextKeepSelection(ed, L"xyz");
    ed->GetSel(s, e);
    EXPECT_EQ(ed->GetWindowText(), L"xyz");
    EXPECT_EQ(s, e);
    SetEditTextKeepSelection(nullptr, L"ignored");
}

}  // namespace
