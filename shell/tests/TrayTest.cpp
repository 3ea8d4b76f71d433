// The tray icon and its menu on a real X server with a tray host (trayer).
#include "shell/TrayMenu.h"
#include "shell/tests/WindowsTestUtil.h"
#include "uikit/ModalWndStack.h"
#include "uikit/SShellNotifyIcon.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>

#include <string>
#include <utility>
#include <vector>

using namespace SOUI;
using namespace ombrilo::shell;
using namespace ombrilo::shell::test;

namespace {

using Entries = std::vector<std::pair<int, std::wstring>>;

Entries EntriesOf(const SMenu& menu) {
    Entries out;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        out.emplace_back(int(menu.GetMenuItemID(i)), std::wstring(menu.GetMenuItemText(i)));
    return out;
}

TEST(TrayMenu, EntriesFollowTheRecordingState) {
    struct Case {
        const char* what;
        TrayMenuState state;
        Entries expect;
    };
    const Entries tail = {{106, L"Open main window"}, {101, L"Setting"}, {107, L"Exit program"}};
    auto with = [&](Entries head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const Case cases[] = {
        {"idle", {false, false, false, false}, tail},
        {"recording, ball hidden",
         {true, false, true, false},
         with({{102, L"Pause"}, {103, L"Stop"}, {105, L"Show floating ball"}})},
        {"paused, ball shown",
         {true, true, true, true},
         with({{102, L"Continue"}, {103, L"Stop"}, {105, L"Hide floating window"}})},
        {"recording in a mode without the ball", {true, false, false, false}, with({{102, L"Pause"}, {103, L"Stop"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SMenu menu;
        ASSERT_TRUE(menu.LoadMenu(L"SMENU:menu_tray"));
        FillTrayMenu(menu, c.state);
        EXPECT_EQ(EntriesOf(menu), c.expect);
    }
    // No output at all is the idle menu.
    TrayMenuState none = TrayMenuStateOf(nullptr, true);
    EXPECT_FALSE(none.active || none.paused || none.ballAllowed);
}

// The main window stand-in: records the commands that reach it.
class TrayHost : public SHostWnd {
public:
    std::vector<int> commands;
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM, LRESULT& res, DWORD) override {
        if (msg != WM_COMMAND) return FALSE;
        commands.push_back(LOWORD(wp));
        res = 0;
        return TRUE;
    }
};

struct TrayTest : ::testing::Test {
    void SetUp() override {
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            trayer.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
            ASSERT_TRUE(trayer.waitForStarted(5000)) << "trayer is missing";
            ASSERT_TRUE(WaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000));
        }
        CModalWndStack::DestroyInstance();
    }
    void TearDown() override {
        host.DestroyWindow();
        if (trayer.state() != QProcess::NotRunning) {
            trayer.terminate();
            trayer.waitForFinished(3000);
        }
    }
    bool ShowHost(const char* iconXml) {
        std::string xml = std::string(R"(<SOUI name="wnd_main" width="300" height="200"><root colorBkgnd="#EEEEEE">)") +
                          iconXml + "</root></SOUI>";
        if (!ShowFromXml(host, xml.c_str(), 200, 200)) return false;
        icon = dynamic_cast<SShellNotifyIcon*>(host.FindChildByID(110));
        return icon != nullptr;
    }
    QProcess trayer;
    TrayHost host;
    SShellNotifyIcon* icon = nullptr;
};

TEST_F(TrayTest, IconShowsWithTheLayoutsTipAndItsMenuSendsTheChosenCommand) {
    ASSERT_TRUE(ShowHost(R"(<shellnotifyicon id="110" menu="SMENU:menu_tray" ico="ICON_LOGO:16" tip="Ombrilo"/>)"));
    EXPECT_TRUE(icon->IsIconAdded());
    EXPECT_EQ(icon->GetMenuKind(), SShellNotifyIcon::kMenuRoot);
    EXPECT_EQ(icon->GetTrayIcon()->toolTip(), QString("Ombrilo"));
    EXPECT_EQ(icon->GetIconCount(), 1u);
    EXPECT_FALSE(icon->GetTrayIcon()->icon().isNull());

    TrayMenuState recording{true, false, true, false};
    icon->SetMenuFiller([&](SMenu& m) { FillTrayMenu(m, recording); });
    // A right click opens the menu; choosing "Stop" sends 103 to the window.
    std::vector<std::wstring> shown;
    QTimer::singleShot(300, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        auto* menu = qobject_cast<QMenu*>(popup);
        if (!menu) return;
        for (QAction* a : menu->actions()) shown.push_back(a->text().toStdWString());
        for (QAction* a : menu->actions())
            if (a->data().toInt() == kTrayStop) menu->setActiveAction(a);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
    QTimer::singleShot(8000, [] {
        if (QWidget* p = QApplication::activePopupWidget()) p->close();  // watchdog
    });
    icon->OnTrayMessage(WM_RBUTTONDOWN);
    ASSERT_TRUE(WaitFor([&] { return !host.commands.empty(); }));
    EXPECT_EQ(host.commands, std::vector<int>{kTrayStop});
    EXPECT_EQ(shown.size(), 6u);  // pause, stop, floating ball and the three fixed entries

    // A window hidden to the tray comes back on a left click.
    host.ShowWindow(SW_HIDE);
    icon->OnTrayMessage(WM_LBUTTONDOWN);
    EXPECT_TRUE(WaitFor([&] { return host.IsWindowVisible(); }));

    // A changed tip shows at once, cut to what the tray field holds.
    icon->SetAttribute(SStringW(L"tip"), SStringW(std::wstring(140, L'x')));
    EXPECT_EQ(icon->GetTrayIcon()->toolTip().size(), 127);
    icon->SetAttribute(SStringW(L"tip"), SStringW());  // empty: ignored
    EXPECT_EQ(icon->GetTip().size(), 127u);
}

TEST_F(TrayTest, ClicksAreIgnoredWhileAModalDialogIsOpen) {
    ASSERT_TRUE(ShowHost(R"(<shellnotifyicon id="110" menu="SMENU:menu_tray" ico="ICON_LOGO:16" tip="Ombrilo"/>)"));
    host.ShowWindow(SW_HIDE);
    SDlgBase dlg(L"LAYOUT:dlg_tip_close_ovs");
    bool popupOpened = false, hostShown = false;
    int r = RunModal(dlg, [&] {
        icon->OnTrayMessage(WM_RBUTTONDOWN);  // would block in the menu if it opened
        popupOpened = QApplication::activePopupWidget() != nullptr;
        icon->OnTrayMessage(WM_LBUTTONDOWN);
        hostShown = host.IsWindowVisible();
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_FALSE(popupOpened);
    EXPECT_FALSE(hostShown);
}

TEST_F(TrayTest, BadIconIndexAndMissingIconsFallBack) {
    ASSERT_TRUE(ShowHost(R"(<shellnotifyicon id="110" ico="NO_SUCH_ICON:16;ALSO_MISSING" deficoidx="0x7"/>)"));
    EXPECT_EQ(icon->GetIconCount(), 0u);
    EXPECT_EQ(icon->GetIconIndex(), 0);
    EXPECT_FALSE(icon->GetTrayIcon()->icon().isNull());  // ICON_LOGO at 16 x 16
    EXPECT_EQ(icon->GetMenuKind(), SShellNotifyIcon::kMenuNone);
    SMenu menu;
    EXPECT_FALSE(icon->PrepareMenu(menu));

    host.DestroyWindow();
    ASSERT_TRUE(
        ShowHost(R"(<shellnotifyicon id="110" ico="ICON_LOGO:16;ICON_LOGO:32" deficoidx="2" menu="SMENU:nothing"/>)"));
    EXPECT_EQ(icon->GetIconCount(), 2u);
    EXPECT_EQ(icon->GetIconIndex(), 0);  // beyond the last: the first
    EXPECT_EQ(icon->GetMenuKind(), SShellNotifyIcon::kMenuNone);
}

}  // namespace
