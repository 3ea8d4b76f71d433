// The settings dialog on a real X server: pages, click sound, devices, hot-key
// conflicts, autorun, and the file written when it closes.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "common/DataFolder.h"
#include "common/StrConv.h"
#include "common/SysHibernateDisable.h"
#include "core/BllMain.h"
#include "core/ProductInfo.h"
#include "modes/ModeHooks.h"
#include "dialogs/SDlgOptionApp.h"
#include "engine/ObsffmpegRecOutput.h"
#include "platform/soui/SGlobalHotKey.h"
#include "platform/soui/SSlider.h"
#include "uikit/ModalWndStack.h"
#include "uikit/SComboBoxEx.h"
#include "uikit/SCtrlHotkeyEx.h"
#include "uikit/SDlgBaseWnd.h"
#include "uikit/SMgrTooltip.h"
#include "uikit/SSliderBarEx.h"
#include "uikit/STabCtrlEx.h"
#include "uikit/STooltipCmn.h"
#include "dialogs/tests/ModalRun.h"
#include "dialogs/tests/ScreenShot.h"
#include "uikit/tests/BasesTestUtil.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace SOUI;
using ombrilo::uikit::test::WaitFor;

namespace {

class MainWnd : public SDlgBaseWnd {
public:
    MainWnd() : SDlgBaseWnd(L"") {}
};

// What "setting.ini" holds, decoded from UTF-16LE.
std::wstring ReadSettingFile() {
    std::ifstream in(StrW2U8(GetSettingIniPath()), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::wstring text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) text += wchar_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
    return text;
}

struct SettingsDialogTest : ::testing::Test {
    void SetUp() override {
        std::filesystem::remove(StrW2U8(GetSettingIniPath()));
        CBllMain::Release();
        setting = CBllMain::Instance()->GetSetting();
        char xml[] = R"(<SOUI width="300" height="200"><root colorBkgnd="#F0F0F0"/></SOUI>)";
        ASSERT_NE(ombrilo::uikit::test::CreateFromXml(main, xml, WS_VISIBLE), 0u);
        CModalWndStack::Instance()->AddTopWnd(main.m_hWnd);
        ombrilo::modes::SetMainWindow(main.m_hWnd);
        CBllMain::Instance()->RegisterHotkeys(true, 0);
    }
    void TearDown() override {
        CBllMain::Instance()->RegisterHotkeys(false, 0);
        ombrilo::modes::SetMainWindow(0);
        CModalWndStack::Instance()->RemoveTopWnd(main.m_hWnd);
        main.DestroyWindow();
        CModalWndStack::DestroyInstance();
        CBllMain::Release();
    }

    // Runs body inside the dialog's modal loop; a dialog the body leaves open is
    // closed afterwards, and one that hangs is closed by a watchdog that fails.
    int Run(const std::function<void(SDlgOptionApp&)>& body, bool closesItself = false) {
        SDlgOptionApp dlg;
        return ombrilo::dialogs::test::RunModal(
            dlg, main.m_hWnd, "the settings dialog", [&] { body(dlg); },
            [&] {
                if (!closesItself || ::testing::Test::HasFailure()) dlg.EndDialog(-1);
            });
    }

    MainWnd main;
    CFileSetting* setting = nullptr;
};

TEST_F(SettingsDialogTest, ClickSoundAndEscSaveTheFile) {
    setting->source.click_sound_enable = 1;
    setting->source.click_sound_volume = 0.5f;
    int result = Run(
        [&](SDlgOptionApp& dlg) {
            auto* slider = dlg.FindChildByName2<SSliderBarEx>(L"sdr_volume_click_sound_ovs");
            SWindow* group = dlg.FindChildByName(L"wnd_click_sound_volume_ovs");
            SWindow* check = dlg.FindChildByName(L"chk_click_sound_ovs");
            ASSERT_TRUE(slider && group && check);
            EXPECT_EQ(slider->GetValue(), 50);
            EXPECT_TRUE(group->IsVisible());
            EXPECT_TRUE(check->IsChecked());

            EventSliderPos moved(slider);
            moved.nPos = 37;
            slider->FireEvent(moved);
            EXPECT_FLOAT_EQ(setting->source.click_sound_volume, 0.37f);

            kittest::Click(check);
            EXPECT_EQ(setting->source.click_sound_enable, 0);
            EXPECT_FALSE(group->IsVisible());
            // Nothing reaches the file before the dialog closes.
            EXPECT_EQ(ReadSettingFile().find(L"click_sound_enable=0"), std::wstring::npos);
            QTest::keyClick(dlg.GetHostWidget(), Qt::Key_Escape);
        },
        true);
    EXPECT_EQ(result, 8);
    std::wstring file = ReadSettingFile();
    EXPECT_NE(file.find(L"click_sound_enable=0"), std::wstring::npos) << StrW2U8(file);
    CFileSetting reread(GetSettingIniPath(), {});
    EXPECT_FLOAT_EQ(reread.source.click_sound_volume, 0.37f);
}

TEST_F(SettingsDialogTest, TabButtonsFollowThePageAndFpsIsStored) {
    int result = Run(
        [&](SDlgOptionApp& dlg) {
            auto* tab = dlg.FindChildByName2<STabCtrlEx>(L"tab_main_ovs");
            SWindow* hotkeys = dlg.FindChildByName(L"btn_hotkey_ovs");
            SWindow* output = dlg.FindChildByName(L"btn_output_ovs");
            ASSERT_TRUE(tab && hotkeys && output);
            EXPECT_TRUE(output->IsChecked());
            for (int round = 0; round < 2; ++round) {  // a second click keeps the page and the mark
                kittest::Click(hotkeys);
                EXPECT_EQ(tab->GetCurSel(), 3);
                EXPECT_TRUE(hotkeys->IsChecked());
                EXPECT_FALSE(output->IsChecked());
            }
            // Scrolling back to the first page moves the mark with it.
            tab->SetCurSel(0, true);
            EXPECT_TRUE(WaitFor([&] { return output->IsChecked() && !hotkeys->IsChecked(); }));

            auto* fps = dlg.FindChildByName2<SComboBoxEx>(L"cbb_fps");
            ASSERT_TRUE(fps);
            const int at = fps->FindItemByData(30);
            ASSERT_GE(at, 0);
            fps->OnSelChosen(at);
            EXPECT_EQ(setting->video_fps, 30);
            // Every page, for a look.
            const wchar_t* pages[] = {L"btn_output_ovs", L"btn_audio_ovs", L"btn_video_ovs", L"btn_hotkey_ovs",
                                      L"btn_more_ovs"};
            for (int i = 0; i < 5; ++i) {
                kittest::Click(dlg.FindChildByName(pages[i]));
                EXPECT_EQ(tab->GetCurSel(), i);
                ombrilo::uikit::test::Pump(300);
                ombrilo::dialogs::test::Shot(("settings_page_" + std::to_string(i)).c_str());
            }
            kittest::Click(dlg.FindChildByName(L"btn_close"));
        },
        true);
    EXPECT_EQ(result, 8);
    EXPECT_NE(ReadSettingFile().find(L"video_fps=30"), std::wstring::npos);
}

TEST_F(SettingsDialogTest, UnknownDeviceShowsDefaultAndChoosingDefaultStoresIt) {
    setting->source.microphone.device = L"A microphone unplugged long ago";
    Run([&](SDlgOptionApp& dlg) {
        auto* mic = dlg.FindChildByName2<SComboBoxEx>(L"cbx_microphone_dev_ovs");
        ASSERT_TRUE(mic);
        ASSERT_GE(mic->GetCount(), 1);
        EXPECT_EQ(mic->GetWindowText(), L"Default");
        // The saved name stays until the user picks a device.
        EXPECT_EQ(setting->source.microphone.device, L"A microphone unplugged long ago");
        mic->OnSelChosen(mic->GetCurSel());
        EXPECT_EQ(setting->source.microphone.device, L"Default");
    });
}

// Enters a combination into a hot-key field and leaves it.
void EnterHotkey(SDlgOptionApp& dlg, const wchar_t* field, Qt::Key key, Qt::KeyboardModifiers mods,
                 const std::function<void()>& whileFocused = {}) {
    auto* hk = dlg.FindChildByName2<SCtrlHotkeyEx>(field);
    ASSERT_TRUE(hk);
    hk->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return hk->IsFocusedState() == 1; }));
    QTest::keyClick(hk, key, mods);
    if (whileFocused) whileFocused();
    dlg.FindChildByName(L"tab_main_ovs")->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return hk->IsFocusedState() == 0; }));
}

TEST_F(SettingsDialogTest, HotkeyTakenElsewhereShowsItsConflict) {
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    Window root = DefaultRootWindow(other);
    KeyCode k = XKeysymToKeycode(other, XK_k);
    XGrabKey(other, k, ControlMask | Mod1Mask, root, True, GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    Run([&](SDlgOptionApp& dlg) {
        SWindow* startConflict = dlg.FindChildByName(L"txt_conflict_start_ovs");
        SWindow* pauseConflict = dlg.FindChildByName(L"txt_conflict_pause_ovs");
        ASSERT_TRUE(startConflict && pauseConflict);
        EXPECT_FALSE(startConflict->IsVisible());

        EnterHotkey(dlg, L"hk_start_ovs", Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, [&] {
            // While the field takes keys, the program holds none: ctrl+R starts nothing.
            EXPECT_FALSE(UnregisterHotKey(main.m_hWnd, 1));
            EXPECT_FALSE(UnregisterHotKey(main.m_hWnd, 2));
        });
        EXPECT_EQ(setting->GetHotkey(1)->vk, 0x4B);
        EXPECT_EQ(setting->GetHotkey(1)->status, -1);
        EXPECT_TRUE(WaitFor([&] { return startConflict->IsVisible(); }));
        EXPECT_EQ(setting->GetHotkey(2)->status, 0);

        // The pause key taken by the start row: the edited row loses, pause keeps it.
        EnterHotkey(dlg, L"hk_start_ovs", Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(setting->GetHotkey(1)->status, -1);
        EXPECT_EQ(setting->GetHotkey(2)->status, 0);
        EXPECT_TRUE(startConflict->IsVisible());
        EXPECT_FALSE(pauseConflict->IsVisible());

        // A free key clears the mark.
        EnterHotkey(dlg, L"hk_start_ovs", Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(setting->GetHotkey(1)->status, 0);
        EXPECT_TRUE(WaitFor([&] { return !startConflict->IsVisible(); }));
    });
    XUngrabKey(other, k, ControlMask | Mod1Mask, root);
    XCloseDisplay(other);
}

// Hardware encoding asked on a machine where no hardware encoder opens (the
// test session has none): the page says that recordings use x264.
TEST_F(SettingsDialogTest, HardwareEncodingWithoutAHardwareEncoderSaysSo) {
    ASSERT_FALSE(ombrilo::engine::HasUsableHwEncoder());
    setting->compat_enableHardcore = 0;
    Run([&](SDlgOptionApp& dlg) {
        SWindow* box = dlg.FindChildByName(L"check_openHardcore");
        SWindow* note = dlg.FindChildByName(L"txt_hardcore_unavailable");
        ASSERT_TRUE(box && note);
        EXPECT_FALSE(note->IsVisible(TRUE));
        kittest::Click(box);
        EXPECT_EQ(setting->compat_enableHardcore, 1);
        EXPECT_TRUE(note->IsVisible(TRUE));
        EXPECT_EQ(note->GetWindowText(),
                  L"No hardware encoder works on this machine: recordings use the software encoder (x264).");
        kittest::Click(box);
        EXPECT_FALSE(note->IsVisible(TRUE));
    });
}

TEST_F(SettingsDialogTest, AutorunEntryFollowsTheBoxAndOtherOptionsAreStored) {
    std::string entry = AutoRunEntryPath(kProductTitle);
    ASSERT_FALSE(entry.empty());
    std::filesystem::remove(entry);
    Run([&](SDlgOptionApp& dlg) {
        SWindow* autorun = dlg.FindChildByName(L"check_autoOpenApp");
        SWindow* exitRadio = dlg.FindChildByName(L"rdo_close_main");
        SWindow* countdown = dlg.FindChildByName(L"check_enableCountDown");
        ASSERT_TRUE(autorun && exitRadio && countdown);
        EXPECT_FALSE(autorun->IsChecked());
        kittest::Click(autorun);
        EXPECT_TRUE(std::filesystem::exists(entry));
        EXPECT_EQ(setting->window_autoStart, 1);
        kittest::Click(autorun);
        EXPECT_FALSE(std::filesystem::exists(entry));
        EXPECT_EQ(setting->window_autoStart, 0);

        kittest::Click(exitRadio);
        EXPECT_EQ(setting->window_close_type, 1);
        kittest::Click(exitRadio);  // already checked: stays
        EXPECT_EQ(setting->window_close_type, 1);
        int before = setting->window_enable_countdown;
        kittest::Click(countdown);
        EXPECT_EQ(setting->window_enable_countdown, before ? 0 : 1);
    });
}

}  // namespace

namespace {

// Real pointer motion through the X server, as a user's hand gives it; the
// program sees each move before the next (Qt folds queued moves into one).
void PointerTo(int x, int y) {
    ASSERT_EQ(std::system(("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y)).c_str()), 0);
    ombrilo::uikit::test::Pump(150);
}

bool Viewable(QWidget* w) {
    QWindow* h = w ? w->window()->windowHandle() : nullptr;
    Display* dpy = XOpenDisplay(nullptr);
    if (!h || !dpy) return false;
    XWindowAttributes a{};
    bool ok = XGetWindowAttributes(dpy, Window(h->winId()), &a) && a.map_state == IsViewable;
    XCloseDisplay(dpy);
    return ok;
}

}  // namespace

// The "?" after the multi-GPU option is a text, which lets mouse messages
// through, but it tracks the mouse: resting the pointer on it shows its tip
// on the screen, and moving away hides it.
TEST_F(SettingsDialogTest, QuestionMarkShowsItsTipOnHover) {
    Run([&](SDlgOptionApp& dlg) {
        SWindow* mark = dlg.FindChildByName(L"wnd_question_monitor_compatable_ovs");
        ASSERT_TRUE(mark);
        ASSERT_TRUE(WaitFor([&] { return mark->IsVisible(TRUE) != FALSE; }));
        auto* mgr = dynamic_cast<SMgrTooltip*>(dlg.GetToolTip());
        ASSERT_TRUE(mgr);
        auto* tip = dynamic_cast<STooltipCmn*>(mgr->GetCommonTip());
        ASSERT_TRUE(tip);
        CRect rc = mark->GetWindowRect();
        QPoint at = mark->mapToGlobal(QPoint(rc.Width() / 2, rc.Height() / 2));
        CRect dlgRc = dlg.GetWindowRect();
        PointerTo(dlgRc.right + 200, dlgRc.bottom + 100);
        ombrilo::uikit::test::Pump(100);
        PointerTo(at.x() - 2, at.y());
        PointerTo(at.x(), at.y());
        EXPECT_TRUE(WaitFor(
            [&] { return tip->IsWindowVisible() && Viewable(tip->GetHostWidget()) && !tip->GetTipText().empty(); },
            5000));
        EXPECT_EQ(tip->GetTipText(), L"Tick this option can solve the problem of not being able to find the display.");
        ombrilo::dialogs::test::Shot("settings_question_tip");
        // Away from the mark, onto the dialog's plain background.
        PointerTo(at.x(), at.y() - 40);
        PointerTo(at.x() + 1, at.y() - 41);
        EXPECT_TRUE(WaitFor([&] { return !tip->IsWindowVisible(); }, 3000));
    });
}

namespace {

// The named element that has the keyboard focus (the focus widget or the
// nearest named element around it).
std::wstring FocusedName() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* s = dynamic_cast<SWindow*>(w); s && !s->GetName().empty()) return s->GetName().c_str();
    return L"";
}

void Keys(const std::string& keys) {
    ASSERT_EQ(std::system(("xdotool key --delay 60 " + keys).c_str()), 0);
    ombrilo::uikit::test::Pump(200);
}

}  // namespace

// Tab and the arrow keys, typed through the X server, move the keyboard
// from control to control of the settings page, and Space works the one
// that has it, as a click does.
TEST_F(SettingsDialogTest, TabAndArrowKeysMoveBetweenControls) {
    setting->compat_enableHardcore = 0;
    Run([&](SDlgOptionApp& dlg) {
        ASSERT_TRUE(WaitFor([&] { return dlg.GetHostWidget()->isActiveWindow(); }, 5000));
        std::vector<std::wstring> seen;
        for (int i = 0; i < 12; ++i) {
            Keys("Tab");
            seen.push_back(FocusedName());
        }
        std::set<std::wstring> distinct(seen.begin(), seen.end());
        distinct.erase(L"");
        EXPECT_GE(distinct.size(), 6u);
        // The page's check box is on the way; Space ticks it.
        SWindow* check = dlg.FindChildByName(L"check_openHardcore");
        ASSERT_TRUE(check);
        for (int i = 0; i < 40 && FocusedName() != L"check_openHardcore"; ++i) Keys("Tab");
        ASSERT_EQ(FocusedName(), L"check_openHardcore");
        Keys("space");
        EXPECT_TRUE(check->IsChecked());
        EXPECT_EQ(setting->compat_enableHardcore, 1);
        // Shift+Tab goes back the way Tab came; the arrows go as Tab does.
        Keys("Tab");
        const std::wstring after = FocusedName();
        EXPECT_NE(after, L"check_openHardcore");
        Keys("shift+Tab");
        EXPECT_EQ(FocusedName(), L"check_openHardcore");
        Keys("Down");
        EXPECT_EQ(FocusedName(), after);
        Keys("Up");
        EXPECT_EQ(FocusedName(), L"check_openHardcore");
        ombrilo::dialogs::test::Shot("settings_keyboard_focus");
    });
}
