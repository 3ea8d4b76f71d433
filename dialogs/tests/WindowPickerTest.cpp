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
    explicit Client(const std::string& title) {
        pid = fork();
        if (pid == 0) {
            execl(kProbe.c_str(), kProbe.c_str(), title.c_str(), "", "bars", static_cast<char*>(nullptr));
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
        {L"/usr/bin/xclock", L"xclock. | Clock | XClock"},
        {L"/opt/app/player.bin", L"player.bin | Clock | XClock"},
        {L"", L". | Clock | XClock"},  // the program could not be read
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
                  L"ombrilo_probe_window. | tile two | Probe");

        // OK waits for a choice; Enter does nothing before.
        SWindow* ok = dlg.FindChildByName(L"btn_ok");
        EXPECT_TRUE(ok->IsDisabled());
        kittest::Click(ok);
        EXPECT_FALSE(dlg.Ended());

        ClickAt(tiles, item->geometry().center());
        EXPECT_TRUE(WaitFor([&] { return !ok->IsDisabled(); }));
        EXPECT_TRUE(tiles->GetItemPanel(b)->FindChildByName(L"img_window")->IsChecked());
        // A refresh keeps the choice.
        kittest::Click(dlg.FindChildByName(L"btn_update_ovs"));
        EXPECT_EQ(adapter->GetSelectedIndex(), b);
        kittest::Click(ok);
    });
    ASSERT_EQ(result, 101);
    CWindowInfo chosen = dlg.GetAdapter()->GetSelected();
    EXPECT_EQ(chosen.title, L"tile two");
    EXPECT_EQ(chosen.processId, uint32_t(two.pid));
    EXPECT_NE(chosen.hwnd, 0u);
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
