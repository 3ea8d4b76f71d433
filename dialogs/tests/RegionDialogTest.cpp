// The region overlay on a real X server over the engine's monitor (the
// engine is started by the region-frame test of this program): its rules,
// typed sides, presets and the ratio lock, and the choice that the region
// mode records.
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

#include "core/BllMain.h"
#include "common/MonitorInfo.h"
#include "core/ModeList.h"
#include "dialogs/SDlgOptionCrop.h"
#include "engine/IRecTask.h"
#include "modes/DisplayEnum.h"
#include "modes/IModeBuilder.h"
#include "modes/ModeBuilderCrop.h"
#include "modes/ModeRecordHost.h"
#include "platform/soui/SEdit.h"
#include "uikit/SComboBoxEx.h"
#include "uikit/SCtrlSelectRectagle.h"
#include "dialogs/tests/ScreenShot.h"
#include "uikit/tests/BasesTestUtil.h"

#include "platform/soui/tests/RealInput.h"

using namespace SOUI;
using ombrilo::dialogs::test::Shot;
using ombrilo::uikit::test::WaitFor;

namespace {

TEST(RegionDialog, FirstRegionToolbarAndTypedSides) {
    CRecRect none, cropped;
    cropped.left = 100, cropped.top = 50, cropped.right = 300, cropped.bottom = 70;
    struct {
        bool source;
        CRecRect crop;
        CRect expected;
    } first[] = {
        {false, cropped, {0, 0, 1920, 1080}},    // no monitor source: the whole monitor
        {true, none, {384, 216, 1536, 864}},     // not cropped: inset by a fifth
        {true, cropped, {100, 50, 1620, 1010}},  // the crop as it is
    };
    for (const auto& c : first)
        EXPECT_EQ(SDlgOptionCrop::InitialRegion(1920, 1080, c.source, c.crop), c.expected) << c.source;

    const CRect monitor(0, 0, 1280, 720);
    const CSize bar(658, 50);
    struct {
        CRect sel, expected;
    } bars[] = {
        {{700, 100, 1000, 400}, {342, 415, 1000, 465}},  // below, right edges aligned
        {{100, 100, 400, 400}, {400, 415, 1058, 465}},   // no room to the left: starts at the right edge
        {{700, 100, 1280, 700}, {622, 635, 1280, 685}},  // no room below: inside, above the lower edge
    };
    for (const auto& c : bars)
        EXPECT_EQ(SDlgOptionCrop::PlaceToolbar(c.sel, monitor, bar, 15), c.expected) << c.sel.left;

    struct {
        const wchar_t* text;
        int value;
    } typed[] = {{L"640", 640}, {L"1-2.0", 120}, {L"", 0}, {L"007", 7}, {L"99999999999999", INT_MAX / 2}};
    for (const auto& c : typed) EXPECT_EQ(SDlgOptionCrop::ParseTypedSize(c.text), c.value) << c.text;
    EXPECT_EQ(SDlgOptionCrop::SizeKey(1280, 720), (720 << 16) | 1280);
}

// Tells the runner whether the body already ended the dialog.
struct TestCrop : SDlgOptionCrop {
    using SDlgOptionCrop::SDlgOptionCrop;
    bool Ended() const { return m_ended; }
};

struct RegionDialogTest : ::testing::Test {
    void SetUp() override {
        CModeList* modes = CBllMain::Instance()->GetModeList();
        builder = modes->GetOrCreate(L"Custom", kModeCrop);
        ASSERT_TRUE(builder);
        modes->SetCurrent(L"Custom");
        builder->PrepareRecord(1);  // the scene and its monitor source, no dialog
        scene = modes->GetScene(L"Custom");
        ASSERT_TRUE(scene);
    }

    // The body runs inside the modal loop; a watchdog ends a dialog that hangs.
    int RunDialog(const std::function<void(SDlgOptionCrop&)>& body, CRegionChoice* choice = nullptr) {
        TestCrop* shown = nullptr;
        QTimer::singleShot(0, [&] {
            QWidget* top = nullptr;
            bool up = WaitFor(
                [&] {
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (w->isVisible() && w->geometry() == QRect(0, 0, 1280, 720)) top = w;
                    return top != nullptr;
                },
                20000);
            if (!up) {
                ADD_FAILURE() << "the overlay did not cover the desktop";
                for (QWidget* w : QApplication::topLevelWidgets()) w->close();
                return;
            }
            shown = current;
            if (shown) body(*shown);
            if (shown && !shown->Ended()) shown->EndDialog(8);
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            ADD_FAILURE() << "the dialog did not end";
            if (current) current->EndDialog(-2);
        });
        watchdog.start(120000);
        TestCrop dlg(scene);
        current = &dlg;
        int result = dlg.DoModal(0);
        current = nullptr;
        if (choice && result == 101) dlg.GetChoice(*choice);
        return result;
    }

    IModeBuilder* builder = nullptr;
    IRecTask* scene = nullptr;
    TestCrop* current = nullptr;
};

QLineEdit* Editor(SDlgOptionCrop& dlg, const wchar_t* name) {
    SEdit* edit = dlg.FindChildByName2<SEdit>(name);
    return edit ? edit->findChild<QLineEdit*>() : nullptr;
}

// Replaces a side's text key by key, as a user types it.
void TypeSide(SDlgOptionCrop& dlg, const wchar_t* name, const QString& text) {
    QLineEdit* line = Editor(dlg, name);
    ASSERT_TRUE(line) << name;
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
}

std::wstring Text(SDlgOptionCrop& dlg, const wchar_t* name) {
    SWindow* w = dlg.FindChildByName(name);
    return w ? std::wstring(w->GetWindowText()) : L"<missing>";
}

TEST_F(RegionDialogTest, TypedSidesAreTheRegionTheModeRecords) {
    CRegionChoice choice;
    int result = RunDialog(
        [&](SDlgOptionCrop& dlg) {
            // Outside the window manager (which would keep it in a work area).
            QWindow* native = dlg.GetHostWidget()->window()->windowHandle();
            ASSERT_TRUE(native);
            EXPECT_TRUE(native->flags() & Qt::X11BypassWindowManagerHint);
            // Not cropped yet: the monitor inset by a fifth.
            EXPECT_EQ(dlg.GetRegion(), CRect(256, 144, 1024, 576));
            EXPECT_EQ(Text(dlg, L"width"), L"768");
            EXPECT_EQ(Text(dlg, L"height"), L"432");
            EXPECT_EQ(Text(dlg, L"custom"), L"Custom");

            TypeSide(dlg, L"width", "640");
            EXPECT_EQ(dlg.GetRegion(), CRect(256, 144, 896, 576));
            EXPECT_EQ(Text(dlg, L"width"), L"640");
            TypeSide(dlg, L"height", "480");
            EXPECT_EQ(dlg.GetRegion(), CRect(256, 144, 896, 624));
            EXPECT_EQ(Text(dlg, L"custom"), L"640x480(4:3)");
            // A side past the monitor is cut at its edge and shown cut.
            TypeSide(dlg, L"width", "5000");
            EXPECT_EQ(dlg.GetRegion().right, 1280);
            EXPECT_EQ(Text(dlg, L"width"), std::to_wstring(dlg.GetRegion().Width()));
            TypeSide(dlg, L"width", "640");
            // The toolbar sits below the selection, its right edge on the selection's.
            SWindow* bar = dlg.FindChildByName(L"win_setting");
            EXPECT_TRUE(WaitFor([&] { return bar->GetWindowRect().right == 896; }))
                << bar->GetWindowRect().left << "," << bar->GetWindowRect().top;
            EXPECT_EQ(bar->GetWindowRect().top, 624 + 15);
            Shot("region_overlay");
            QTest::keyClick(Editor(dlg, L"width"), Qt::Key_Return);  // Enter is OK
        },
        &choice);
    ASSERT_EQ(result, 101);
    EXPECT_EQ(choice.onMonitor, CRecRect(256, 896, 144, 624));
    EXPECT_EQ(choice.monitorRect, CRecRect(0, 1280, 0, 720));
    // The region mode crops to it and records 640 x 480.
    auto* crop = dynamic_cast<CModeBuilderCrop*>(builder);
    ASSERT_TRUE(crop);
    ASSERT_EQ(crop->ApplyRegion(choice), kModeDone);
    auto [w, h] = builder->GetCanvasSize();
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);

    // The next opening starts from the crop the mode keeps.
    RunDialog([&](SDlgOptionCrop& dlg) {
        EXPECT_EQ(dlg.GetRegion(), CRect(256, 144, 896, 624));
        QTest::keyClick(Editor(dlg, L"width"), Qt::Key_Escape);
    });
}

// Keys and clicks through the X server, as a user gives them: the overlay has
// the keyboard once it shows, so typed sides reach its fields.
TEST_F(RegionDialogTest, TypedSidesReachTheOverlayThroughTheServer) {
    kittest::RealInput x;
    ASSERT_TRUE(x.Dpy());
    bool focused = false;
    int result = RunDialog([&](SDlgOptionCrop& dlg) {
        focused = WaitFor([&] { return x.FocusIsIn(dlg.GetHostWidget()); }, 5000);
        auto center = [&](const wchar_t* name) {
            SWindow* w = dlg.FindChildByName(name);
            QPoint c = w ? w->mapToGlobal(w->rect().center()) : QPoint();
            return c;
        };
        QPoint width = center(L"width");
        x.Click(width.x(), width.y());
        x.Key(XK_a, {XK_Control_L});
        x.Type("640");
        EXPECT_TRUE(WaitFor([&] { return dlg.GetRegion().Width() == 640; }))
            << "width " << dlg.GetRegion().Width() << ", field " << W2Utf8(Text(dlg, L"width"));
        QPoint height = center(L"height");
        x.Click(height.x(), height.y());
        x.Key(XK_End);
        x.Key(XK_Home, {XK_Shift_L});
        x.Type("480");
        EXPECT_TRUE(WaitFor([&] { return dlg.GetRegion().Height() == 480; }))
            << "height " << dlg.GetRegion().Height() << ", field " << W2Utf8(Text(dlg, L"height"));
        EXPECT_TRUE(WaitFor([&] { return Text(dlg, L"custom") == L"640x480(4:3)"; }));
        x.Key(XK_Return);
        ombrilo::uikit::test::Pump(200);
    });
    EXPECT_TRUE(focused) << "the overlay did not get the keyboard";
    EXPECT_EQ(result, 101);
}

TEST_F(RegionDialogTest, PresetsAndTheRatioLock) {
    int result = RunDialog([&](SDlgOptionCrop& dlg) {
        auto* combo = dlg.FindChildByName2<SComboBoxEx>(L"custom");
        auto* select = dlg.FindChildByName2<SCtrlSelectRectagle>(L"cut_cropMonitor");
        ASSERT_TRUE(combo && select);
        ASSERT_EQ(combo->GetCount(), 8);
        auto choose = [&](const wchar_t* text) {
            for (int i = 0; i < combo->GetCount(); ++i)
                if (combo->GetLBText(i) == text) return combo->OnSelChosen(i);
            ADD_FAILURE() << "no preset " << text;
        };
        const CRect before = dlg.GetRegion();
        choose(L"960x540(16:9)");
        EXPECT_EQ(dlg.GetRegion(), CRect(before.left, before.top, before.left + 960, before.top + 540));
        EXPECT_EQ(Text(dlg, L"height"), L"540");
        EXPECT_EQ(Text(dlg, L"custom"), L"960x540(16:9)");
        // "Custom" changes nothing.
        choose(L"Custom");
        EXPECT_EQ(dlg.GetRegion().Width(), 960);
        // Too big where it stands: kept on the monitor; the combo follows what is left.
        choose(L"1280x720(16:9)");
        EXPECT_LE(dlg.GetRegion().right, 1280);
        EXPECT_LE(dlg.GetRegion().bottom, 720);
        EXPECT_EQ(Text(dlg, L"width"), std::to_wstring(dlg.GetRegion().Width()));

        // Locked at 4:3, a typed width brings the height along.
        choose(L"640x480(4:3)");
        SWindow* lock = dlg.FindChildByName(L"btn_uniform_scale");
        kittest::Click(lock);
        EXPECT_TRUE(lock->IsChecked());
        EXPECT_TRUE(select->IsRatioLocked());
        TypeSide(dlg, L"width", "400");
        EXPECT_EQ(dlg.GetRegion().Width(), 400);
        EXPECT_EQ(dlg.GetRegion().Height(), 300);
        kittest::Click(lock);
        EXPECT_FALSE(select->IsRatioLocked());

        // Fit to the work area: the whole screen here, locked whatever the button shows.
        choose(L"Fit to screen (exclude taskbar)");
        EXPECT_EQ(dlg.GetRegion(), CRect(0, 0, 1280, 720));
        EXPECT_TRUE(select->IsRatioLocked());
        EXPECT_FALSE(lock->IsChecked());
        kittest::Click(dlg.FindChildByName(L"btn_close"));
    });
    EXPECT_EQ(result, 102);
}

// Two monitors side by side on the one screen, and a dock along the right
// edge of the second, so that its work area is narrower than the monitor.
struct TwoMonitorsWithADock {
    TwoMonitorsWithADock() {
        ok = std::system(
                 "xrandr --setmonitor RgnLeft 640/169x720/190+0+0 screen && "
                 "xrandr --setmonitor RgnRight 640/169x720/190+640+0 none") == 0;
        dock.start("xterm", {"-title", "region-dock", "-geometry", "4x40+1240+0"});
        ok = ok && dock.waitForStarted(10000) &&
             WaitFor([] { return std::system("xdotool search --name '^region-dock$' >/dev/null") == 0; }, 20000) &&
             std::system(
                 "xprop -id $(xdotool search --name '^region-dock$' | head -n1) "
                 "-f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL 0,40,0,0,0,0,0,719,0,0,0,0") == 0;
    }
    ~TwoMonitorsWithADock() {
        dock.kill();
        dock.waitForFinished(5000);
        std::system("xrandr --delmonitor RgnRight; xrandr --delmonitor RgnLeft");
        WaitFor([] { return EnumMonitorInfo().size() == 1; }, 10000);
    }
    QProcess dock;
    bool ok = false;
};

TEST_F(RegionDialogTest, FitToScreenTakesTheWorkAreaOfTheMonitorHoldingTheRegion) {
    TwoMonitorsWithADock desk;
    ASSERT_TRUE(desk.ok);
    // The desktop and the engine see both monitors, and the dock narrows the second.
    const SysRect right{640, 0, 1280, 720}, rightWork{640, 0, 1240, 720};
    ASSERT_TRUE(WaitFor(
        [&] {
            auto all = EnumMonitorInfo();
            return all.size() == 2 && all[1].rcMonitor == right && all[1].rcWork == rightWork;
        },
        20000));
    MonitorRectMap engine;
    ASSERT_TRUE(WaitFor([&] { return GetMonitorRects(engine), engine.size() == 2; }, 20000));

    CRegionChoice choice;
    int result = RunDialog(
        [&](SDlgOptionCrop& dlg) {
            auto* combo = dlg.FindChildByName2<SComboBoxEx>(L"custom");
            auto* select = dlg.FindChildByName2<SCtrlSelectRectagle>(L"cut_cropMonitor");
            ASSERT_TRUE(combo && select);
            auto fit = [&] {
                for (int i = 0; i < combo->GetCount(); ++i)
                    if (combo->GetLBText(i) == L"Fit to screen (exclude taskbar)") return combo->OnSelChosen(i);
                ADD_FAILURE() << "no fit preset";
            };
            // On the first monitor; drag the region by its middle onto the
            // second, as a user does.
            EXPECT_EQ(dlg.GetMonitorIndex(), 0);
            const CRect before = dlg.ApplyRegion(CRect(100, 100, 400, 300), SDlgOptionCrop::kEdgeNone);
            ASSERT_EQ(before, CRect(100, 100, 400, 300));
            for (const char* step : {"mousemove 250 200", "mousedown 1", "mousemove 400 200", "mousemove 700 210",
                                     "mousemove 900 210", "mouseup 1"}) {
                ASSERT_EQ(std::system((std::string("xdotool ") + step).c_str()), 0) << step;
                ombrilo::uikit::test::Pump(100);
            }
            ASSERT_TRUE(WaitFor([&] { return dlg.GetRegion().left >= 640; }, 10000))
                << dlg.GetRegion().left << "," << dlg.GetRegion().top;
            EXPECT_EQ(dlg.GetRegion().Width(), before.Width());
            EXPECT_EQ(dlg.GetMonitorIndex(), 1);

            fit();
            EXPECT_EQ(dlg.GetRegion(), CRect(640, 0, 1240, 720));
            EXPECT_EQ(Text(dlg, L"width"), L"600");
            EXPECT_TRUE(select->IsRatioLocked());
            Shot("region_overlay_two_monitors");
            kittest::Click(dlg.FindChildByName(L"custom_ok"));
        },
        &choice);
    ASSERT_EQ(result, 101);
    EXPECT_EQ(choice.monitor, 1);
    EXPECT_EQ(choice.onMonitor, CRecRect(0, 600, 0, 720));
    EXPECT_EQ(choice.monitorRect, CRecRect(640, 1280, 0, 720));
}

}  // namespace
