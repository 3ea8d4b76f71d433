// The prompts around a recording on a real X server: close prompt, delete
// confirmation, countdown and the window recording's notice and watcher.
#include "shell/SDlgCountDown.h"
#include "shell/SDlgTipClose.h"
#include "shell/SDlgTipDeleteFile.h"
#include "shell/SDlgTipWindowChange.h"
#include "shell/tests/WindowsTestUtil.h"
#include "uikit/ModalWndStack.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/soui/tests/RealInput.h"

using namespace SOUI;
using namespace ombrilo::shell::test;
using namespace std::chrono_literals;

namespace {

void PressEsc(SHostWnd& dlg) {
    QWidget* w = dlg.GetHostWidget();
    QWidget* target =
        QApplication::focusWidget() && QApplication::focusWidget()->window() == w ? QApplication::focusWidget() : w;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

struct PromptsTest : TempDirTest {};

TEST_F(PromptsTest, ClosePromptWritesTheChoiceOnlyOnOk) {
    struct Case {
        const char* what;
        int tipBefore, typeBefore;
        std::vector<const wchar_t*> clicks;  // element names; L"IDOK"/L"IDCANCEL" by id
        bool esc;
        int result, tipAfter, typeAfter;
    };
    const Case cases[] = {
        {"exit, box clear", 1, 0, {L"rdo_close", L"IDOK"}, false, 1, 1, 1},
        {"tray and don't remind", 1, 1, {L"rdo_hide", L"chk_no_tip", L"IDOK"}, false, 2, 0, 0},
        {"exit and don't remind", 1, 0, {L"rdo_close", L"chk_no_tip", L"IDOK"}, false, 1, 0, 1},
        {"cancel keeps both", 1, 0, {L"rdo_close", L"chk_no_tip", L"IDCANCEL"}, false, 8, 1, 0},
        {"close button keeps both", 0, 1, {L"rdo_hide", L"btn_close"}, false, 8, 0, 1},
        {"Esc keeps both", 1, 0, {L"rdo_close"}, true, 8, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto settings = MakeSettings(dir);
        settings->window_close_tip = c.tipBefore;
        settings->window_close_type = c.typeBefore;
        SDlgTipClose dlg(settings.get());
        bool preselected = false, clicked = true;
        int r = RunModal(dlg, [&] {
            // The dialog opens on the stored choice.
            preselected = dlg.FindChildByName(L"rdo_close")->IsChecked() == (c.typeBefore == 1) &&
                          dlg.FindChildByName(L"rdo_hide")->IsChecked() == (c.typeBefore == 0) &&
                          dlg.FindChildByName(L"chk_no_tip")->IsChecked() == (c.tipBefore == 0);
            for (const wchar_t* name : c.clicks) {
                SStringW n(name);
                if (n == L"IDOK" || n == L"IDCANCEL") {
                    SWindow* b = dlg.FindChildByID(n == L"IDOK" ? IDOK : IDCANCEL);
                    if (!b) {
                        clicked = false;
                        continue;
                    }
                    kittest::Click(b, QPoint(b->width() / 2, b->height() / 2));
                } else {
                    clicked = ClickNamed(dlg, n) && clicked;
                }
            }
            if (c.esc) PressEsc(dlg);
        });
        EXPECT_TRUE(preselected);
        EXPECT_TRUE(clicked);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(settings->window_close_tip, c.tipAfter);
        EXPECT_EQ(settings->window_close_type, c.typeAfter);
    }
}

// Keys through the X server, as the user presses them once the prompt is up:
// the prompt has the keyboard and Enter is its OK button.
TEST_F(PromptsTest, ClosePromptTakesTheKeyboardAndEnterIsOk) {
    auto settings = MakeSettings(dir);
    settings->window_close_tip = 1;
    settings->window_close_type = 1;
    SDlgTipClose dlg(settings.get());
    kittest::RealInput input;
    ASSERT_TRUE(input.Dpy());
    bool focused = false;
    int r = RunModal(dlg, [&] {
        dlg.FindChildByName(L"rdo_hide")->SetCheck(TRUE);
        dlg.FindChildByName(L"rdo_close")->SetCheck(FALSE);
        focused = WaitFor([&] { return input.FocusIsIn(dlg.GetHostWidget()); }, 5000);
        input.Key(XK_Return);
        Pump(200);
    });
    EXPECT_TRUE(focused) << "the prompt did not get the keyboard";
    EXPECT_EQ(r, SDlgTipClose::kResultHide);
    EXPECT_EQ(settings->window_close_type, 0);
}

TEST_F(PromptsTest, ClosePromptChoiceSurvivesInTheSettingsFile) {
    {
        auto settings = MakeSettings(dir);
        SDlgTipClose dlg(settings.get());
        int r = RunModal(dlg, [&] {
            ClickNamed(dlg, L"rdo_close");
            ClickNamed(dlg, L"chk_no_tip");
            SWindow* ok = dlg.FindChildByID(IDOK);
            kittest::Click(ok, QPoint(ok->width() / 2, ok->height() / 2));
        });
        ASSERT_EQ(r, SDlgTipClose::kResultExit);
        ASSERT_TRUE(settings->Save());
    }
    auto reread = MakeSettings(dir);
    EXPECT_EQ(reread->window_close_tip, 0);
    EXPECT_EQ(reread->window_close_type, 1);
}

TEST_F(PromptsTest, ModalStackClosesThePromptWith100) {
    auto settings = MakeSettings(dir);
    SDlgTipClose dlg(settings.get());
    int closeAll = 0;
    int r = RunModal(dlg, [&] { closeAll = CModalWndStack::Instance()->CloseAll(); });
    EXPECT_EQ(closeAll, 101);
    EXPECT_EQ(r, 100);
    EXPECT_EQ(settings->window_close_tip, 1);
}

TEST_F(PromptsTest, DeleteConfirmationReportsTheBoxWhateverTheButton) {
    struct Case {
        bool flagIn;
        const wchar_t* toggle;  // clicked first, may be null
        const wchar_t* end;     // null: Esc
        int result;
        bool flagOut;
    };
    const Case cases[] = {
        {false, L"chk_delete", L"btn_ok", 1, true},    {false, nullptr, L"btn_ok", 1, false},
        {false, L"chk_delete", L"btn_no", 2, true},    {true, nullptr, L"btn_no", 2, true},
        {true, L"chk_delete", L"btn_close", 8, false}, {true, nullptr, nullptr, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        SDlgTipDeleteFile dlg(L"Recording 01", c.flagIn);
        SStringW shown;
        bool startsWithFlag = false;
        int r = RunModal(dlg, [&] {
            shown = dlg.FindChildByName(L"txt_tip")->GetWindowText();
            startsWithFlag = dlg.FindChildByName(L"chk_delete")->IsChecked() == c.flagIn;
            if (c.toggle) ClickNamed(dlg, c.toggle);
            if (c.end)
                ClickNamed(dlg, c.end);
            else
                PressEsc(dlg);
        });
        EXPECT_EQ(shown, L"Are you sure you want to delete the video \"Recording 01\"");
        EXPECT_TRUE(startsWithFlag);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(dlg.IsDeleteFile(), c.flagOut);
    }
    // Closed by the stack: the constructor's value, whatever the box showed.
    SDlgTipDeleteFile dlg(L"x", true);
    int r = RunModal(dlg, [&] {
        ClickNamed(dlg, L"chk_delete");
        CModalWndStack::Instance()->CloseAll();
    });
    EXPECT_EQ(r, 100);
    EXPECT_TRUE(dlg.IsDeleteFile());
}

TEST_F(PromptsTest, CountdownShowsTheStoredHotkeysAndEndsByItself) {
    auto settings = MakeSettings(dir);
    CHotkeyInfo* show = settings->GetHotkey(7);
    ASSERT_NE(show, nullptr);
    show->vk = 0x74;  // F5
    show->modifiers = MOD_CONTROL | MOD_SHIFT;
    SDlgCountDown dlg(settings.get());
    std::vector<SStringW> texts;
    bool animating = false;
    int r = RunModal(dlg, [&] {
        for (const wchar_t* n : {L"hk_start_ovs", L"hk_pause_ovs", L"hk_show_main_ovs", L"hk_show_flow_ovs"})
            texts.push_back(dlg.FindChildByName(n)->GetWindowText());
        animating = dlg.FindChildByName(L"animate_timing")->isVisible();
    });
    EXPECT_EQ(r, SDlgCountDown::kResultDone);
    EXPECT_TRUE(animating);
    EXPECT_EQ(texts, (std::vector<SStringW>{L"ctrl + R", L"ctrl + P", L"ctrl + shift + F5", L"ctrl + B"}));
}

TEST_F(PromptsTest, CountdownClosedByTheStackEndsAtOnceWith8) {
    auto settings = MakeSettings(dir);
    SDlgCountDown dlg(settings.get());
    int r = RunModal(dlg, [&] { CModalWndStack::Instance()->CloseAll(); });
    EXPECT_EQ(r, IDCLOSE);
    EXPECT_EQ(dlg.m_hWnd, 0u);
}

TEST(CountdownPlacement, CentresOnTheMonitorWithIntegerHalves) {
    EXPECT_EQ(SDlgCountDown::CenteredOn(CRect(0, 0, 1280, 720), 301, 200), CPoint(489, 260));
    EXPECT_EQ(SDlgCountDown::CenteredOn(CRect(-1920, 0, 0, 1080), 300, 201), CPoint(-1110, 439));
    EXPECT_EQ(SDlgCountDown::CenteredOn(CRect(), 300, 200), CPoint(-150, -100));
}

TEST_F(PromptsTest, WindowNoticeOffersDontRemindFromTheThirdTime) {
    auto settings = MakeSettings(dir);
    ASSERT_EQ(settings->window_tip_size_change_time, 2);
    std::vector<bool> boxShown;
    for (int i = 0; i < 3; ++i) {
        SDlgTipWindowChange dlg(false, settings.get());
        bool shown = true;
        int r = RunModal(dlg, [&] {
            shown = dlg.FindChildByName(L"chk_show")->isVisible();
            ClickNamed(dlg, L"btn_ok");
        });
        EXPECT_EQ(r, IDOK);
        boxShown.push_back(shown);
    }
    EXPECT_EQ(boxShown, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(settings->window_tip_size_change_time, -1);

    SDlgTipWindowChange tick(false, settings.get());
    EXPECT_EQ(RunModal(tick,
                       [&] {
                           ClickNamed(tick, L"chk_show");
                           ClickNamed(tick, L"btn_ok");
                       }),
              IDOK);
    EXPECT_EQ(settings->window_tip_size_change_enable, 0);

    SDlgTipWindowChange esc(false, settings.get());
    EXPECT_EQ(RunModal(esc, [&] { PressEsc(esc); }), IDCLOSE);
    SDlgTipWindowChange closeBtn(false, settings.get());
    EXPECT_EQ(RunModal(closeBtn, [&] { ClickNamed(closeBtn, L"btn_close"); }), IDCLOSE);
}

TEST_F(PromptsTest, WatcherPopsUpOverTheResizedWindowAndContinueHidesIt) {
    auto settings = MakeSettings(dir);
    SHostWnd watched;
    const char* xml = R"(<SOUI width="400" height="300"><root colorBkgnd="#E0E0E0"/></SOUI>)";
    ASSERT_TRUE(ShowFromXml(watched, xml, 300, 200));

    auto* tip = new SDlgTipWindowChange(true, settings.get());
    ASSERT_NE(tip->Create(0), 0u);
    tip->SendMessage(WM_INITDIALOG);
    auto& tops = CModalWndStack::Instance()->GetTopWnds();
    EXPECT_NE(std::find(tops.begin(), tops.end(), tip->m_hWnd), tops.end());
    EXPECT_FALSE(tip->IsWindowVisible());
    tip->SetWatchTimings(100ms, 50ms);
    tip->WatchXWindow(XWnd(watched.GetNativeWindowId()), L"", L"", L"");

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        watched.GetHostWidget()->resize(420 + round * 40, 320);
        ASSERT_TRUE(WaitFor([&] { return tip->IsWindowVisible(); }, 5000));
        Pump(100);
        CRect over = watched.GetWindowRect(), me = tip->GetWindowRect();
        EXPECT_NEAR(me.CenterPoint().x, over.CenterPoint().x, 2);
        EXPECT_NEAR(me.CenterPoint().y, over.CenterPoint().y, 2);
        EXPECT_TRUE(tip->GetHostWidget()->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(tip->FindChildByName(L"btn_continue")->isVisible());  // the watch page
        ASSERT_TRUE(ClickNamed(*tip, L"btn_continue"));
        EXPECT_FALSE(tip->IsWindowVisible());
    }
    HWND h = tip->m_hWnd;
    tip->DestroyWindow();  // stops the watch and leaves the stack's list
    EXPECT_EQ(std::find(tops.begin(), tops.end(), h), tops.end());
    delete tip;
    watched.DestroyWindow();
}

}  // namespace
