// The message box and the toast, on the program's own layouts.
#include "uikit/SDlgTipChina.h"
#include "uikit/SDlgToast.h"
#include "uikit/ModalWndStack.h"
#include "uikit/tests/BasesTestUtil.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

using namespace SOUI;
using ombrilo::uikit::test::WaitFor;

namespace {

// The tip dialog with its elements visible to the test.
class TipProbe : public SDlgTipChina {
public:
    using SDlgTipChina::SDlgTipChina;
    SWindow* Tip() const { return m_wndTip; }
    SWindow* Ok() const { return m_btnOk; }
    SWindow* No() const { return m_btnNo; }
    SWindow* Close() const { return m_btnClose; }
};

// Runs fn once the dialog is up, then lets the dialog end.
template <class Fn>
int RunWith(SDlgBase& dlg, Fn fn, HWND owner = 0) {
    QTimer::singleShot(0, [&dlg, fn] {
        WaitFor([&] { return dlg.m_hWnd && dlg.GetHostWidget() && dlg.GetHostWidget()->isVisible(); });
        fn();
    });
    return dlg.DoModal(owner);
}

bool Xdotool(const QStringList& args) { return QProcess::execute("xdotool", args) == 0; }

TEST(TipDialog, A900PixelLineWrapsAt800AndEscapeEndsItWith8) {
    TipProbe tip(L"Notice", L"", L"");
    // A line far wider than 800 px.
    SStringW line;
    for (int i = 0; i < 40; ++i) line += L"wide words ";
    tip.AddLine(line);
    int tipWidth = 0, lineHeight = 0, oneLine = 0;
    bool okShown = true, noShown = true;
    int r = RunWith(tip, [&] {
        tipWidth = tip.Tip()->GetWindowRect().Width();
        SWindow* l = tip.Tip()->GetWindow(GSW_FIRSTCHILD);
        lineHeight = l ? l->GetWindowRect().Height() : 0;
        oneLine = l ? l->MeasureText(L"wide").cy : 0;
        okShown = tip.Ok()->IsVisible();
        noShown = tip.No()->IsVisible();
        QWidget* w = tip.GetHostWidget();
        w->activateWindow();
        WaitFor([w] { return QApplication::activeWindow() == w; });
        Xdotool({"key", "Escape"});
    });
    EXPECT_EQ(r, IDCLOSE);
    EXPECT_EQ(tipWidth, 800);
    EXPECT_GT(lineHeight, 2 * oneLine);  // wrapped over several lines
    EXPECT_FALSE(okShown);
    EXPECT_FALSE(noShown);
}

TEST(TipDialog, ButtonsEndItAfterAskingTheirCallables) {
    struct Row {
        const wchar_t* button;
        int result;
    };
    for (Row row : {Row{L"btn_ok", IDOK}, Row{L"btn_no", IDCANCEL}, Row{L"btn_close", IDCLOSE}}) {
        TipProbe tip(L"Question", L"Yes", L"No");
        tip.AddLine(L"Go on?");
        int asked = 0;
        // Refuses the first time, accepts the second.
        tip.SetOnOk([&] { return ++asked > 1; });
        tip.SetOnNo([&] { return ++asked > 1; });
        bool openAfterFirst = false;
        int r = RunWith(tip, [&] {
            SWindow* b = tip.FindChildByName(row.button);
            b->FireCommand();
            openAfterFirst = tip.GetHostWidget() && tip.GetHostWidget()->isVisible();
            if (openAfterFirst) b->FireCommand();
        });
        EXPECT_EQ(r, row.result);
        EXPECT_TRUE(openAfterFirst);
        EXPECT_EQ(asked, row.result == IDCLOSE ? 0 : 2);
    }
}

TEST(TipDialog, ShortOrEmptyTipsKeepTheirMinimumWidthAndShowOnlyGivenButtons) {
    struct Row {
        const wchar_t* line;
        const wchar_t* no;
    };
    for (Row row : {Row{L"Hi", L""}, Row{L"", L"Cancel"}}) {
        TipProbe tip(L"T", L"OK", row.no);
        tip.AddLine(row.line);
        int width = 0, lines = 0;
        bool noShown = false, okShown = false;
        SStringW firstText;
        RunWith(tip, [&] {
            width = tip.GetWindowRect().Width();
            lines = int(tip.Tip()->GetChildren().size());
            firstText = tip.Tip()->GetWindow(GSW_FIRSTCHILD)->GetWindowText();
            okShown = tip.Ok()->IsVisible();
            noShown = tip.No()->IsVisible();
            tip.CloseDialog();
        });
        EXPECT_GE(width, 320 + 14);
        EXPECT_EQ(lines, 1);
        EXPECT_TRUE(okShown);
        EXPECT_EQ(noShown, *row.no != 0);
        if (!*row.line) {
            EXPECT_EQ(firstText, SStringW(28, L' '));
        }
    }
}

TEST(TipDialog, CentredOnItsOwnerWithTranslatedTexts) {
    SHostWnd owner;
    ASSERT_TRUE(ombrilo::uikit::test::ShowPlainWindow(owner, 100, 80, 500, 400));
    // Texts given at run time are translated like the layout's own.
    TipProbe tip(L"提示", L"确定", L"");
    tip.AddLine(L"centred");
    CRect rc;
    SStringW title, ok;
    RunWith(
        tip,
        [&] {
            rc = tip.GetWindowRect();
            title = tip.FindChildByName(L"title_name")->GetWindowText();
            ok = tip.Ok()->GetWindowText();
            tip.CloseDialog();
        },
        owner.m_hWnd);
    EXPECT_EQ(title, L"Tips");  // as every other tip titles it
    EXPECT_EQ(ok, L"OK");
    CPoint c = owner.GetWindowRect().CenterPoint();
    EXPECT_NEAR(rc.CenterPoint().x, c.x, 2);
    EXPECT_NEAR(rc.CenterPoint().y, c.y, 2);
    owner.DestroyWindow();
}

class ToastProbe : public SDlgToast {
public:
    SWindow* Tip() const { return FindChildByName(L"wnd_tip"); }
};

TEST(Toast, FadesOverTheLastFifthThenHidesAndANewNoticeStartsAgain) {
    ToastProbe toast;
    ASSERT_TRUE(toast.CreateHidden());
    toast.Show(L"Recording split", L"gs_icon_success");
    ASSERT_TRUE(toast.IsWindowVisible());
    // Drive the 10 ms timer by hand: 80 ticks at full opacity, then the fade.
    std::vector<int> alphas;
    for (int i = 0; i < 99; ++i) {
        toast.SendMessage(WM_TIMER, SDlgToastBase::kTimer);
        alphas.push_back(toast.GetFadeAlpha());
    }
    EXPECT_EQ(alphas[79], 255);  // remaining 200
    EXPECT_EQ(alphas[80], 242);  // remaining 190: 190/200 × 255
    EXPECT_EQ(alphas[98], 12);   // remaining 10
    EXPECT_TRUE(toast.IsWindowVisible());
    // A second notice replaces the first and starts the full second again.
    toast.Show(L"Second notice", L"");
    EXPECT_EQ(toast.GetFadeAlpha(), 255);
    EXPECT_FLOAT_EQ(toast.GetRemaining(), 1000.0f);
    ASSERT_EQ(toast.Tip()->GetChildren().size(), 1u);
    EXPECT_EQ(toast.Tip()->GetWindow(GSW_FIRSTCHILD)->GetWindowText(), L"Second notice");
    for (int i = 0; i < 100; ++i) toast.SendMessage(WM_TIMER, SDlgToastBase::kTimer);
    EXPECT_FALSE(toast.IsWindowVisible());
    EXPECT_EQ(toast.GetFadeAlpha(), 255);  // ready for the next one
    toast.DestroyWindow();
}

TEST(Toast, AnEmptyTextShowsOnlyTheImageCentredOnTheTopWindow) {
    CModalWndStack::DestroyInstance();
    SHostWnd top;
    ASSERT_TRUE(ombrilo::uikit::test::ShowPlainWindow(top, 300, 200, 600, 300));
    CModalWndStack::Instance()->AddTopWnd(top.m_hWnd);
    ToastProbe toast;
    toast.Show(L"", L"gs_icon_success");  // creates its window on first use
    EXPECT_TRUE(toast.Tip()->GetChildren().empty());
    CPoint c = toast.GetWindowRect().CenterPoint(), want = top.GetWindowRect().CenterPoint();
    EXPECT_NEAR(c.x, want.x, 2);
    EXPECT_NEAR(c.y, want.y, 2);
    toast.DestroyWindow();
    CModalWndStack::Instance()->RemoveTopWnd(top.m_hWnd);
    top.DestroyWindow();
}

// A notice with a long path (a damaged file kept aside) fits on the screen:
// the path loses its middle, its start and its file name stay, and the toast
// lies wholly on the screen even over a window at the screen's edge.
TEST(Toast, LongLinesFitTheScreenAndKeepBothEndsOfAPath) {
    CModalWndStack::DestroyInstance();
    SHostWnd top;
    ASSERT_TRUE(ombrilo::uikit::test::ShowPlainWindow(top, 900, 500, 400, 200));
    CModalWndStack::Instance()->AddTopWnd(top.m_hWnd);
    const std::wstring path =
        L"/home/user/.local/share/Ombrilo/" + std::wstring(300, L'n') + L"/data-info-files.xml.damaged-20261217-210000";
    ToastProbe toast;
    ASSERT_TRUE(toast.CreateHidden());
    toast.ShowLines(
        {L"The list of recordings: the file could not be used and was reset.", L"The old file was kept as:", path},
        8000.0f);
    EXPECT_FLOAT_EQ(toast.GetRemaining(), 8000.0f);
    std::vector<SStringW> shown = toast.GetShownLines();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1], L"The old file was kept as:");
    EXPECT_LT(shown[2].size(), path.size());
    EXPECT_EQ(shown[2].substr(0, 10), path.substr(0, 10));
    EXPECT_EQ(shown[2].substr(shown[2].size() - 20), path.substr(path.size() - 20));
    QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    CRect rc = toast.GetWindowRect();
    EXPECT_GE(rc.left, screen.left());
    EXPECT_GE(rc.top, screen.top());
    EXPECT_LE(rc.right, screen.right() + 1);
    EXPECT_LE(rc.bottom, screen.bottom() + 1);
    EXPECT_GT(rc.Width(), 300);
    toast.DestroyWindow();
    // The next plain notice is the short one again.
    toast.Show(L"Recording split", L"");
    EXPECT_FLOAT_EQ(toast.GetRemaining(), SDlgToast::kDefaultDuration);
    toast.DestroyWindow();
    CModalWndStack::Instance()->RemoveTopWnd(top.m_hWnd);
    top.DestroyWindow();
}

}  // namespace
