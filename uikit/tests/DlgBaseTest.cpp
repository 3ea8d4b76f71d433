// The dialog and window bases on a real X server: the modal order, the
// locked top windows, the mask, focus, the hand-over to the main thread,
// theme styles and the display-change rule.
#include "common/MgrMainThreadTask.h"
#include "uikit/SCtrlPart.h"
#include "uikit/SDlgBase.h"
#include "uikit/SDlgBaseWnd.h"
#include "uikit/SDlgTipChina.h"
#include "uikit/SMgrTooltip.h"
#include "uikit/STooltipCmn.h"
#include "uikit/ModalWndStack.h"
#include "uikit/ThemeName.h"
#include "uikit/tests/BasesTestUtil.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/soui/tests/RealInput.h"

using namespace SOUI;
using ombrilo::uikit::test::WaitFor;

namespace {

const char* kMainXml = R"(<SOUI name="wnd_main" width="400" height="300"><root colorBkgnd="#F0F0F0">
  <part name="blod_recordbar" pos="0,0,-0,80" src="layout:part_main_recordbar"/>
</root></SOUI>)";

// A long-lived window: the hand-over target in these tests.
class MainWnd : public SDlgBaseWnd {
public:
    MainWnd() : SDlgBaseWnd(L"") {}
};

QWidget* Top(HWND h) {
    SHostWnd* host = HostFromHandle(h);
    return host && host->GetHostWidget() ? host->GetHostWidget()->window() : nullptr;
}

bool Activate(HWND h) {
    QWidget* w = Top(h);
    if (!w) return false;
    w->raise();
    w->activateWindow();
    return WaitFor([w] { return QApplication::activeWindow() == w; });
}

struct BasesTest : ::testing::Test {
    void SetUp() override {
        CModalWndStack::DestroyInstance();
        ASSERT_NE(ombrilo::uikit::test::CreateFromXml(main, kMainXml, WS_VISIBLE), 0u);
        main.GetHostWidget()->move(200, 150);
        CMainThreadDispatcher::Instance().SetWindow(main.m_hWnd);
        main.SendMessage(WM_INITDIALOG);
        CModalWndStack::Instance()->AddTopWnd(main.m_hWnd);
        ASSERT_TRUE(WaitFor([&] { return main.GetHostWidget()->isVisible(); }));
    }
    void TearDown() override {
        CModalWndStack::Instance()->RemoveTopWnd(main.m_hWnd);
        CMainThreadDispatcher::Instance().SetWindow(0);
        main.DestroyWindow();
        CModalWndStack::DestroyInstance();
    }
    MainWnd main;
};

TEST_F(BasesTest, CloseAllFromAWorkerEndsTheInnerDialogFirstAndUnlocksTheTopWindow) {
    ASSERT_TRUE(Activate(main.m_hWnd));
    SDlgTipChina a(L"A", L"OK", L""), b(L"B", L"OK", L"");
    a.AddLine(L"outer dialog");
    b.AddLine(L"inner dialog");
    std::vector<std::string> ends;
    bool lockedWhileOpen = false;
    CRect maskRect, mainRect;
    CMgrMainThreadTask handOver;
    std::thread worker;
    QTimer::singleShot(200, [&] {
        mainRect = main.GetWindowRect();
        if (a.GetMask()) maskRect = a.GetMask()->GetWindowRect();
        QTimer::singleShot(200, [&] {
            lockedWhileOpen = !main.IsWindowEnabled();
            // A worker asks the main thread to close every dialog.
            worker = std::thread([&] {
                handOver.AddTask([](int, int, int) { return CModalWndStack::Instance()->CloseAll(); }, 0, 0, 0, false);
            });
        });
        int rb = b.DoModal(a.m_hWnd);
        ends.push_back("B " + std::to_string(rb));
    });
    int ra = a.DoModal(main.m_hWnd);
    ends.push_back("A " + std::to_string(ra));
    worker.join();
    EXPECT_EQ(ends, (std::vector<std::string>{"B 100", "A 100"}));
    EXPECT_TRUE(lockedWhileOpen);
    EXPECT_TRUE(main.IsWindowEnabled());
    EXPECT_TRUE(CModalWndStack::Instance()->IsEmpty());
    // The mask covered the owner 7 px beyond each edge, and is gone.
    CRect grown = mainRect;
    grown.InflateRect(7, 7, 7, 7);
    EXPECT_EQ(maskRect, grown);
    EXPECT_EQ(a.GetMask(), nullptr);
    // The owner had the focus, so it has it again.
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == Top(main.m_hWnd); }));
}

TEST_F(BasesTest, TheMaskFollowsTheOwnerAndAnOwnerWithoutFocusIsNotActivated) {
    SHostWnd other;
    ASSERT_TRUE(ombrilo::uikit::test::ShowPlainWindow(other, 900, 400, 150, 100));
    ASSERT_TRUE(Activate(other.m_hWnd));
    SDlgTipChina a(L"A", L"OK", L"");
    a.AddLine(L"follow the owner");
    CRect before, after, expected;
    QTimer::singleShot(300, [&] {
        before = a.GetMask()->GetWindowRect();
        main.MoveWindow(260, 180, 400, 300);
        expected = main.GetWindowRect();
        expected.InflateRect(7, 7, 7, 7);
        WaitFor([&] { return a.GetMask()->GetWindowRect() == expected; }, 1500);
        after = a.GetMask()->GetWindowRect();
        a.CloseDialog();
    });
    EXPECT_EQ(a.DoModal(main.m_hWnd), 100);
    EXPECT_FALSE(before == after);
    EXPECT_EQ(after, expected);
    ombrilo::uikit::test::Pump(300);
    EXPECT_NE(QApplication::activeWindow(), Top(main.m_hWnd));
    other.DestroyWindow();
}

TEST_F(BasesTest, WithoutTheMaskFlagNoMaskIsShown) {
    class NoMask : public SDlgTipChina {
    public:
        NoMask() { m_useMask = false; }
    } dlg;
    bool hadMask = true;
    QTimer::singleShot(200, [&] {
        hadMask = dlg.GetMask() != nullptr;
        dlg.CloseDialog();
    });
    EXPECT_EQ(dlg.DoModal(main.m_hWnd), 100);
    EXPECT_FALSE(hadMask);
    // The owner, a top window the stack locked, is usable again.
    EXPECT_TRUE(main.IsWindowEnabled());
}

TEST_F(BasesTest, SynchronousHandOverOnTheMainThreadRunsAtOnce) {
    CMgrMainThreadTask handOver;
    int ran = 0;
    handOver.AddTask([&](int a, int, int) { return ran = a; }, 42, 0, 0, true);
    EXPECT_EQ(ran, 42);  // before any event was processed
}

TEST_F(BasesTest, TheWindowIgnoresHandOversItDoesNotServe) {
    // A listener that would see any user message the window forwards.
    auto* part = main.FindChildByName2<SCtrlPart>(L"blod_recordbar");
    ASSERT_NE(part, nullptr);
    struct Counter : ISCtrlPartHandler {
        using ISCtrlPartHandler::ISCtrlPartHandler;
        void OnInit() override {}
        LRESULT OnMessage(UINT, WPARAM, LPARAM) override { return ++seen; }
        int seen = 0;
    } handler(&main, part);
    part->AttachHandler(&handler);
    main.AddMsgListener(part);

    // An owner that is gone before its item arrives: nothing runs twice.
    int runs = 0;
    auto* owner = new CMgrMainThreadTask();
    std::thread([&] { owner->AddTask([&](int, int, int) { return ++runs; }); }).join();
    int ownerId = owner->GetId();
    delete owner;
    int afterDelete = runs;
    ombrilo::uikit::test::Pump(200);
    EXPECT_EQ(runs, afterDelete);
    main.SendMessage(WM_MAINTHREAD_TASK, WPARAM(ownerId), 12345);
    EXPECT_EQ(runs, afterDelete);

    // Another modeless window than the registered one takes 0x7933 without
    // effect and without passing it on.
    MainWnd second;
    ASSERT_NE(ombrilo::uikit::test::CreateFromXml(second, kMainXml), 0u);
    auto* part2 = second.FindChildByName2<SCtrlPart>(L"blod_recordbar");
    Counter h2(&second, part2);
    part2->AttachHandler(&h2);
    second.AddMsgListener(part2);
    second.SendMessage(WM_MAINTHREAD_TASK, 1, 1);
    EXPECT_EQ(h2.seen, 0);
    EXPECT_EQ(handler.seen, 0);
    // Other user messages do reach the listeners.
    second.SendMessage(WM_USER + 7, 0, 0);
    EXPECT_EQ(h2.seen, 1);
    second.DestroyWindow();
}

TEST_F(BasesTest, APartBuildsItsLayoutAndGetsTheWindowsTimers) {
    auto* part = main.FindChildByName2<SCtrlPart>(L"blod_recordbar");
    ASSERT_NE(part, nullptr);
    EXPECT_NE(part->FindChildByName(L"btn_start"), nullptr);
    struct TimerHandler : ISCtrlPartHandler {
        using ISCtrlPartHandler::ISCtrlPartHandler;
        void OnInit() override {}
        void OnTimer(uintptr_t id) override { ids.push_back(id); }
        std::vector<uintptr_t> ids;
    } handler(&main, part);
    part->AttachHandler(&handler);
    main.AddMsgListener(part);
    main.SetTimer(77, 30);
    ASSERT_TRUE(WaitFor([&] { return !handler.ids.empty(); }));
    main.KillTimer(77);
    EXPECT_EQ(handler.ids.front(), 77u);
}

TEST_F(BasesTest, TheLayoutsThemeBlockFollowsTheDialogTheme) {
    struct Row {
        const wchar_t* theme;
        const wchar_t* tipText;
    };
    for (Row row : {Row{L"default", L"#666666"}, Row{L"dark", L"#ffffff"}, Row{L"nosuch", nullptr}}) {
        ombrilo::uikit::SetThemeNames(row.theme);
        SDlgTipChina dlg(L"T", L"OK", L"");
        QTimer::singleShot(100, [&] { dlg.CloseDialog(); });
        dlg.DoModal(0);
        const AttrList* cls = dlg.GetDlgStylePool()->Get(L"cls_tip_txt");
        SCOPED_TRACE(std::string(row.theme, row.theme + wcslen(row.theme)));
        if (!row.tipText) {
            EXPECT_EQ(cls, nullptr);
            continue;
        }
        ASSERT_NE(cls, nullptr);
        SStringW colour;
        for (auto& [k, v] : *cls)
            if (k == L"colorText") colour = v;
        EXPECT_EQ(colour, row.tipText);
    }
    ombrilo::uikit::SetThemeNames(L"default");
}

TEST_F(BasesTest, DisplayChangeGrowsAShortWindowToItsMinimumWithinTheScreen) {
    class MinWnd : public SDlgBaseWnd {
    public:
        MinWnd() : SDlgBaseWnd(L"") {}
        void SetMin(int w, int h) { m_minSize = CSize(w, h); }
    };
    struct Row {
        CSize minSize, start, screen, expected;
    };
    const Row rows[] = {
        {{300, 400}, {200, 100}, {1280, 720}, {300, 400}},  // short and narrow: both grow
        {{300, 400}, {500, 100}, {1280, 720}, {500, 400}},  // wider than the minimum stays wide
        {{300, 400}, {200, 100}, {250, 350}, {250, 350}},   // capped by the new screen
        {{300, 400}, {200, 450}, {1280, 720}, {200, 450}},  // tall enough: left alone
        {{0, 400}, {200, 100}, {1280, 720}, {200, 100}},    // no minimum declared
    };
    for (const Row& r : rows) {
        MinWnd w;
        ASSERT_NE(ombrilo::uikit::test::CreateFromXml(w, R"(<SOUI width="10" height="10"><root/></SOUI>)"), 0u);
        w.SetMin(r.minSize.cx, r.minSize.cy);
        w.MoveWindow(40, 50, r.start.cx, r.start.cy);
        EXPECT_EQ(w.SendMessage(WM_DISPLAYCHANGE, 32, MAKELPARAM(r.screen.cx, r.screen.cy)), 0);
        CRect rc = w.GetWindowRect();
        EXPECT_EQ(rc, CRect(40, 50, 40 + r.expected.cx, 50 + r.expected.cy));
        w.DestroyWindow();
    }
}

TEST_F(BasesTest, ADialogWhoseWindowIsDestroyedLeavesTheStack) {
    SDlgTipChina dlg(L"T", L"OK", L"");
    QTimer::singleShot(150, [&] { dlg.DestroyWindow(); });
    dlg.DoModal(main.m_hWnd);
    EXPECT_TRUE(CModalWndStack::Instance()->IsEmpty());
    EXPECT_TRUE(main.IsWindowEnabled());
}

TEST_F(BasesTest, MaskRectangleFollowsTheOwnersAnswerAndLayeredStyle) {
    // An owner that answers 0x497 with its margins and corners.
    class Answering : public SHostWnd {
    public:
        DlgMaskInfo answer;
        bool answers = false;
        BOOL ProcessWindowMessage(HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT& r, DWORD) override {
            if (m != WM_DLG_MASK_INFO || !answers) return FALSE;
            *reinterpret_cast<DlgMaskInfo*>(lp) = answer;
            *reinterpret_cast<bool*>(wp) = true;
            r = 0;
            return TRUE;
        }
    };
    struct Row {
        bool layered, answers, margins;
        CRect grow;  // left, top, right, bottom beyond the owner
        int cornerX, cornerY;
    };
    const Row rows[] = {
        {false, false, false, {7, 7, 7, 7}, -1, -1},  // plain owner: 7 px all round
        {true, false, false, {0, 0, 0, 0}, -1, -1},   // layered owner: exact
        {false, true, false, {0, 0, 0, 0}, 8, 6},     // answered without margins: exact, corners passed on
        {true, true, true, {3, 4, 5, 6}, 10, 10},     // answered margins win
    };
    for (const Row& r : rows) {
        Answering owner;
        SStringW xml;
        xml.Format(L"<SOUI width=\"300\" height=\"200\" translucent=\"%d\"><root colorBkgnd=\"#FFFFFF\"/></SOUI>",
                   r.layered ? 1 : 0);
        std::string x8 = W2Utf8(xml);
        ASSERT_NE(ombrilo::uikit::test::CreateFromXml(owner, x8.c_str()), 0u);
        owner.MoveWindow(100, 100, 300, 200);
        owner.answers = r.answers;
        owner.answer.cornerX = r.cornerX;
        owner.answer.cornerY = r.cornerY;
        owner.answer.hasMargins = r.margins;
        owner.answer.marginLeft = r.grow.left;
        owner.answer.marginTop = r.grow.top;
        owner.answer.marginRight = r.grow.right;
        owner.answer.marginBottom = r.grow.bottom;
        int cx = 0, cy = 0;
        CRect rc = SDlgBase::GetMaskRect(owner.m_hWnd, cx, cy);
        EXPECT_EQ(rc, CRect(100 - r.grow.left, 100 - r.grow.top, 400 + r.grow.right, 300 + r.grow.bottom));
        EXPECT_EQ(cx, r.cornerX);
        EXPECT_EQ(cy, r.cornerY);
        owner.DestroyWindow();
    }
}

// The dialog's tooltip window was made (hidden) with the dialog, before the
// window manager mapped the dialog: resting on a button of the open dialog,
// the user sees the tip over the dialog.
TEST_F(BasesTest, AButtonTipOfAnOpenDialogShowsOverIt) {
    ASSERT_TRUE(Activate(main.m_hWnd));
    SDlgTipChina dlg(L"Title", L"Understood", L"");
    dlg.AddLine(L"A line of text that makes the dialog wide enough");
    kittest::RealInput x;
    ASSERT_TRUE(x.Dpy());
    QRect tipRect;
    QImage shot;
    QTimer::singleShot(0, [&] {
        if (!WaitFor([&] { return dlg.m_hWnd && dlg.IsWindowVisible(); }, 10000)) return dlg.EndDialog(-1);
        std::function<SWindow*(SWindow*)> find = [&](SWindow* w) -> SWindow* {
            if (!w) return nullptr;
            if (w->GetToolTipText() == SStringW(L"Understood") && w->IsVisible(TRUE)) return w;
            for (SWindow* c : w->GetChildren())
                if (SWindow* f = find(c)) return f;
            return nullptr;
        };
        SWindow* button = find(dlg.GetRoot());
        auto* mgr = dynamic_cast<SMgrTooltip*>(dlg.GetToolTip());
        auto* tip = mgr ? dynamic_cast<STooltipCmn*>(mgr->GetCommonTip()) : nullptr;
        if (!button || !tip) {
            ADD_FAILURE() << "no button or no tip";
            return dlg.EndDialog(-1);
        }
        tip->m_showDelay = 100;
        tip->m_displayTime = 60000;
        kittest::Pump(500);
        QPoint c = button->mapToGlobal(button->rect().center());
        x.MoveTo(c.x() - 2, c.y() - 2);
        kittest::Pump(100);
        x.MoveTo(c.x(), c.y());
        const Window tipId = Window(tip->GetNativeWindowId());
        if (WaitFor([&] { return tip->IsWindowVisible() && x.Viewable(tipId); }, 5000)) {
            kittest::Pump(300);
            tipRect = x.Geometry(tipId);
            shot = x.Grab(tipRect);
        }
        dlg.EndDialog(8);
    });
    dlg.DoModal(main.m_hWnd);
    ASSERT_FALSE(shot.isNull()) << "the tip did not show";
    EXPECT_EQ(QColor(shot.pixel(0, 0)), QColor(0x99, 0x99, 0x99)) << "the frame of the tip";
    EXPECT_EQ(QColor(shot.pixel(3, tipRect.height() / 2)), QColor(0xFF, 0xFF, 0xFF)) << "the tip's field";
}

}  // namespace
