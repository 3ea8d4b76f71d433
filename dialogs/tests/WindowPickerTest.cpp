// The window picker on a real X server with windows of other processes: what
// is listed, the tiles' labels and thumbnails, and the window handed back.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>

#include "common/GdiScreenGrab.h"
#include "dialogs/SDlgOptionSelWindow.h"
#include "platform/soui/SItemPanel.h"
#include "uikit/SCtrlWndicon.h"
#include "uikit/STileViewEx.h"
#include "uikit/WindowBitmap.h"
#include "dialogs/tests/ModalRun.h"
#include "dialogs/tests/ScreenShot.h"
#include "uikit/tests/BasesTestUtil.h"

using namespace SOUI;
using ombrilo::dialogs::test::Shot;
using ombrilo::uikit::test::WaitFor;

namespace {

const std::string kProbe = std::string(OMBRILO_BIN_DIR) + "/tests/ombrilo_probe_window";

struct Client {
    // look: "bars", or a background colour RRGGBB.
    explicit Client(const std::string& title, const std::string& look = "bars") {
        pid = fork();
        if (pid == 0) {
            execl(kProbe.c_str(), kProbe.c_str(), title.c_str(), "", look.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Client() {
        if (pid > 0) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    }
    pid_t pid = -1;
};

bool Listed(const std::wstring& title) {
    std::vector<CWindowInfo> list;
    EnumCaptureWindows(list);
    for (const auto& w : list)
        if (w.title == title) return true;
    return false;
}

int FindTile(CAdapterSelWindow* adapter, const std::wstring& title) {
    const auto& list = adapter->GetWindows();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].title == title) return int(i);
    return -1;
}

// How many different colours a picture shows.
int Colours(const QImage& img) {
    std::set<QRgb> seen;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3) seen.insert(img.pixel(x, y));
    return int(seen.size());
}

// The window shows its bars on the screen (a loaded machine paints late).
bool Painted(const std::wstring& title) {
    std::vector<CWindowInfo> list;
    EnumCaptureWindows(list);
    for (const auto& w : list)
        if (w.title == title) {
            CGdiScreenGrab grab;
            return grab.SetWholeSource(w.hwnd) == 0 && Colours(grab.GrabToBitmap()) >= 3;
        }
    return false;
}

// How many different colours the thumbnail shows when drawn.
int Colours(CWindowBitmap& picture) {
    QImage img(120, 90, QImage::Format_ARGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        picture.Draw(p, CRect(0, 0, 120, 90));
    }
    return Colours(img);
}

// Tells the runner whether the body already ended the dialog.
struct TestPicker : SDlgOptionSelWindow {
    bool Ended() const { return m_ended; }
};

// A click on the deepest widget under a point, as the window system sends it.
void ClickAt(QWidget* w, QPoint local) {
    QWidget* target = w->childAt(local);
    if (!target) target = w;
    kittest::Click(target, target->mapFrom(w, local));
}

// The body runs inside the modal loop; a picker it left open is closed with OK.
int RunPicker(TestPicker& dlg, const std::function<void()>& body) {
    return ombrilo::dialogs::test::RunModal(dlg, 0, "the picker", body, [&] {
        if (!dlg.Ended()) dlg.EndDialog(8);
    });
}

TEST(WindowPicker, LabelOfAWindow) {
    CWindowInfo w;
    w.title = L"Clock";
    w.className = L"XClock";
    struct {
        const wchar_t* exe;
        const wchar_t* label;
    } cases[] = {
        {L"/usr/bin/xclock", L"xclock | Clock | XClock"},  // no extension: no dot after the name
        {L"/opt/app/player.bin", L"player.bin | Clock | XClock"},
        {L"", L"Clock | XClock"},  // the program could not be read: no name part
    };
    for (const auto& c : cases) {
        w.exePath = c.exe;
        EXPECT_EQ(CAdapterSelWindow::WindowLabel(w), c.label) << c.exe;
    }
}

TEST(WindowPicker, ListsOtherProgramsWindowsWithThumbnailsAndHandsBackTheChosenOne) {
    Client one("tile one"), two("tile two"), hidden("tile hidden");
    ASSERT_TRUE(WaitFor([] { return Listed(L"tile one") && Listed(L"tile two") && Listed(L"tile hidden"); }, 20000));
    ASSERT_EQ(std::system("xdotool search --name '^tile hidden$' windowminimize --sync"), 0);
    ASSERT_TRUE(WaitFor([] { return !Listed(L"tile hidden"); }, 20000));
    ASSERT_TRUE(WaitFor([] { return Painted(L"tile two"); }, 20000));
    // A wholly transparent icon of its own (the window manager adds its own
    // icon only to windows that set none): the tile must not show it empty.
    ASSERT_EQ(std::system("xprop -id $(xdotool search --name '^tile two$' | head -n 1) "
                          "-f _NET_WM_ICON 32c -set _NET_WM_ICON '1, 1, 0'"),
              0);

    TestPicker dlg;
    int result = RunPicker(dlg, [&] {
        CAdapterSelWindow* adapter = dlg.GetAdapter();
        STileViewEx* tiles = dlg.GetTileView();
        ASSERT_TRUE(tiles);
        const int a = FindTile(adapter, L"tile one"), b = FindTile(adapter, L"tile two");
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        EXPECT_EQ(FindTile(adapter, L"tile hidden"), -1);
        EXPECT_EQ(FindTile(adapter, L"Select Window"), -1);  // the picker itself
        for (const CWindowInfo& w : adapter->GetWindows()) EXPECT_NE(w.processId, uint32_t(getpid())) << w.title;

        // Every tile gets a picture of its window, one after the other.
        ASSERT_TRUE(WaitFor(
            [&] { return adapter->GetThumbnail(a)->HasPicture() && adapter->GetThumbnail(b)->HasPicture(); }, 30000));
        EXPECT_GE(Colours(*adapter->GetThumbnail(b)), 3);
        Shot("window_picker");
        SItemPanel* item = tiles->GetItemPanel(b);
        ASSERT_TRUE(item);
        EXPECT_EQ(std::wstring(item->FindChildByName(L"txt_window_name")->GetWindowText()),
                  L"ombrilo_probe_window | tile two | Probe");
        // No visible icon: the tile shows the generic one.
        auto* icon = item->FindChildByName2<SCtrlWndicon>(L"icon_window");
        ASSERT_TRUE(icon);
        EXPECT_FALSE(icon->HasWindowIcon());
        EXPECT_GE(Colours(icon->grab().toImage()), 2) << "a window without an icon shows an empty spot";

        // OK waits for a choice; Enter does nothing before.
        SWindow* ok = dlg.FindChildByName(L"btn_ok");
        EXPECT_TRUE(ok->IsDisabled());
        kittest::Click(ok);
        EXPECT_FALSE(dlg.Ended());

        ClickAt(tiles, item->geometry().center());
        EXPECT_TRUE(WaitFor([&] { return !ok->IsDisabled(); }));
        EXPECT_TRUE(tiles->GetItemPanel(b)->FindChildByName(L"img_window")->IsChecked());
        // A refresh keeps the choice; the word beside the icon refreshes too.
        for (const wchar_t* control : {L"btn_update_ovs", L"btn_update_ovs_descri"}) {
            const auto before = adapter->GetThumbnail(b);
            kittest::Click(dlg.FindChildByName(control));
            EXPECT_NE(adapter->GetThumbnail(b), before) << "no new list after a click on " << control;
            EXPECT_EQ(adapter->GetSelectedIndex(), b);
        }
        kittest::Click(ok);
    });
    ASSERT_EQ(result, 101);
    CWindowInfo chosen = dlg.GetAdapter()->GetSelected();
    EXPECT_EQ(chosen.title, L"tile two");
    EXPECT_EQ(chosen.processId, uint32_t(two.pid));
    EXPECT_NE(chosen.hwnd, 0u);
}

// The share of a picture's pixels that are near the given colour.
double Share(const QImage& img, QRgb colour) {
    int hits = 0, total = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2, ++total) {
            QRgb p = img.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) < 24 && std::abs(qGreen(p) - qGreen(colour)) < 24 &&
                std::abs(qBlue(p) - qBlue(colour)) < 24)
                ++hits;
        }
    return total > 0 ? double(hits) / total : 0.0;
}

// A window covered by another shows its own colour in its tile, not the
// colour of what covers it on the screen.
TEST(WindowPicker, ThumbnailOfACoveredWindowShowsTheWindowItself) {
    Client under("tile under", "00C000"), over("tile over", "C00000");
    ASSERT_TRUE(WaitFor([] { return Listed(L"tile under") && Listed(L"tile over"); }, 20000));
    // Both windows at one spot, the red one on top.
    ASSERT_EQ(std::system("xdotool search --name '^tile under$' windowmove --sync 300 200"), 0);
    ASSERT_EQ(std::system("xdotool search --name '^tile over$' windowmove --sync 300 200 windowraise"), 0);
    auto screenOfUnder = [] {
        std::vector<CWindowInfo> list;
        EnumCaptureWindows(list);
        for (const auto& w : list)
            if (w.title == L"tile under") {
                CGdiScreenGrab grab;
                if (grab.SetWholeSource(w.hwnd) == 0) return grab.GrabToBitmap();
            }
        return QImage();
    };
    // The screen shows the red window where the green one is.
    ASSERT_TRUE(WaitFor([&] { return Share(screenOfUnder(), qRgb(0xC0, 0, 0)) > 0.5; }, 20000));

    TestPicker dlg;
    RunPicker(dlg, [&] {
        CAdapterSelWindow* adapter = dlg.GetAdapter();
        const int under = FindTile(adapter, L"tile under");
        ASSERT_GE(under, 0);
        auto picture = adapter->GetThumbnail(under);
        ASSERT_TRUE(WaitFor([&] { return picture->HasPicture(); }, 30000));
        QImage img(120, 90, QImage::Format_ARGB32);
        img.fill(Qt::black);
        {
            QPainter p(&img);
            picture->Draw(p, CRect(0, 0, 120, 90));
        }
        // The frame's title bar and the black around the picture take the rest.
        EXPECT_GT(Share(img, qRgb(0, 0xC0, 0)), 0.4) << "the tile does not show the window's own colour";
        EXPECT_LT(Share(img, qRgb(0xC0, 0, 0)), 0.05) << "the tile shows what covers the window";
    });
}

TEST(WindowPicker, ACloseWhileThumbnailsLoadCancels) {
    Client one("tile late");
    ASSERT_TRUE(WaitFor([] { return Listed(L"tile late"); }, 20000));
    TestPicker dlg;
    int result = RunPicker(dlg, [&] { kittest::Click(dlg.FindChildByName(L"btn_close")); });
    EXPECT_EQ(result, 102);
    // Nothing chosen: the empty record.
    EXPECT_EQ(dlg.GetAdapter()->GetSelected().hwnd, 0u);
}

}  // namespace
