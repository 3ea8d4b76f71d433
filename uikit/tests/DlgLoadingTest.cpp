// The loading overlay as the main window uses it: made hidden, laid over the
// owner's rectangle and shown, then emptied and hidden again.
#include "platform/soui/SAnimate.h"
#include "uikit/SDlgLoading.h"
#include "uikit/tests/BasesTestUtil.h"

#include <QImage>
#include <QScreen>
#include <gtest/gtest.h>

using namespace SOUI;

TEST(DlgLoading, LaysItsSpinnerAndTextOverTheOwnerAndHidesAgain) {
    SDlgLoading loading;
    ASSERT_TRUE(loading.Create(0, WS_POPUP, 0, 0, 0, 0, 0));
    loading.SendMessage(WM_INITDIALOG);
    auto* spinner = loading.FindChildByName2<SAnimateImgWnd>(L"gif_loading");
    ASSERT_NE(spinner, nullptr);
    ASSERT_NE(spinner->GetSkin(), nullptr);
    EXPECT_EQ(spinner->GetSkin()->GetStates(), 25);

    CRect owner(100, 80, 100 + 902, 80 + 502);
    loading.SetWindowPos(0, owner.left, owner.top, owner.Width(), owner.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    loading.SetText(L"ignored");
    loading.ShowWindow(SW_SHOWNOACTIVATE);
    ASSERT_TRUE(kittest::WaitFor([&] { return loading.GetHostWidget()->isVisible() && spinner->IsPlaying(); }, 5000));
    kittest::WaitFor([&] { return spinner->GetCurFrame() > 0; }, 3000);
    EXPECT_GT(spinner->GetCurFrame(), 0);  // it runs by itself
    CRect placed = loading.GetWindowRect();
    EXPECT_EQ(placed.Width(), 902);
    EXPECT_EQ(placed.Height(), 502);
    // The spinner sits in the middle; the text under it says what happens.
    CRect spin = spinner->GetWindowRect();
    EXPECT_EQ(spin.Width(), 140);
    EXPECT_NEAR(spin.CenterPoint().x, placed.Width() / 2, 2);
    SWindow* text = spinner->GetWindow(GSW_NEXTSIBLING);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetWindowText(), SStringW(L"Loading..."));
    EXPECT_GE(text->GetWindowRect().top, spin.bottom);

    loading.SetWindowPos(0, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
    loading.ShowWindow(SW_HIDE);
    EXPECT_FALSE(loading.GetHostWidget()->isVisible());
    EXPECT_FALSE(spinner->IsPlaying());
    loading.DestroyWindow();
}
