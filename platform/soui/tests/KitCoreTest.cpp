// Handles, messages across threads, timers, events, dialogs.
#include "platform/mainthread/MainThread.h"
#include "platform/soui/tests/KitTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace SOUI;
using kittest::WaitFor;

namespace {

// A host that records what reaches its message and event maps.
class RecHost : public SHostDialog {
public:
    using SHostDialog::SHostDialog;
    std::vector<UINT> msgs;
    std::vector<WPARAM> timerIds;
    std::vector<std::pair<SStringW, int>> clicks;
    bool onMain = true;
    bool handleSysClose = false;
    bool eatLButtonDown = false;
    WPARAM lastFlags = 0;
    std::function<void(RECT*)> onMoving;

    BOOL ProcessWindowMessage(HWND h, UINT m, WPARAM wp, LPARAM lp, LRESULT& r, DWORD) override {
        if (m >= WM_USER || m == WM_CLOSE || m == WM_SYSCOMMAND || m == WM_DESTROY || m == WM_CREATE) msgs.push_back(m);
        if (m == WM_TIMER) {
            timerIds.push_back(wp);
            return TRUE;
        }
        if (m == WM_SYSCOMMAND && wp == SC_CLOSE && handleSysClose) return TRUE;
        if (m == WM_LBUTTONDOWN) {
            lastFlags = wp;
            return eatLButtonDown ? TRUE : FALSE;
        }
        if (m == WM_MOVING && onMoving) {
            onMoving(reinterpret_cast<RECT*>(lp));
            return TRUE;
        }
        if (m == WM_USER + 1) {
            onMain = onMain && ombrilo::mainthread::IsMainThread();
            return TRUE;
        }
        if (m == WM_USER + 2) {
            onMain = onMain && ombrilo::mainthread::IsMainThread();
            r = LRESULT(wp) * 2;
            return TRUE;
        }
        if (m == WM_USER + 3) {  // re-entrant send on the main thread
            r = SendMessage(WM_USER + 2, 20, 0) + 1;
            return TRUE;
        }
        return FALSE;
    }
    BOOL OnEvent(EventArgs* e) override {
        if (e->GetID() == EVT_CMD) clicks.emplace_back(e->nameFrom, e->idFrom);
        return FALSE;
    }
};

TEST(KitMessages, PostAndSendAcrossThreadsKeepOrderAndRunOnMain) {
    RecHost host(L"LAYOUT:test_events");
    HWND h = host.Create(0);
    ASSERT_NE(h, 0u);
    EXPECT_TRUE(IsWindow(h));
    std::atomic<LRESULT> sent{0};
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        posted = PostMessage(h, WM_USER + 1, 0, 0);
        sent = SendMessage(h, WM_USER + 2, 21, 0);  // blocks until the main thread ran it
        PostMessage(h, 0x7933, 7, 9);               // the main-thread task message
        PostMessage(h, WM_USER + 5, 0, 0);
    });
    ASSERT_TRUE(WaitFor([&] { return !host.msgs.empty() && host.msgs.back() == WM_USER + 5; }));
    worker.join();
    EXPECT_TRUE(posted);
    EXPECT_EQ(sent, 42);
    EXPECT_TRUE(host.onMain);
    std::vector<UINT> user;
    for (UINT m : host.msgs)
        if (m >= WM_USER) user.push_back(m);
    EXPECT_EQ(user, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, 0x7933, WM_USER + 5}));
    // On the main thread a send is a direct, re-entrant call.
    EXPECT_EQ(host.SendMessage(WM_USER + 3), 41);
    host.DestroyWindow();
}

TEST(KitMessages, DeadHandlesRefusePostsAndAreNeverReused) {
    auto* host = new RecHost(L"LAYOUT:test_events");
    HWND h = host->Create(0);
    ASSERT_NE(h, 0u);
    // Posted before the window dies: dropped at delivery.
    ASSERT_TRUE(PostMessage(h, WM_USER + 7, 0, 0));
    host->DestroyWindow();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessage(h, WM_USER + 8, 0, 0));
    EXPECT_EQ(SendMessage(h, WM_USER + 2, 5, 0), 0);
    LRESULT fromWorker = -1;
    BOOL postFromWorker = TRUE;
    std::thread([&] {
        fromWorker = SendMessage(h, WM_USER + 2, 5, 0);
        postFromWorker = PostMessage(h, WM_USER + 8, 0, 0);
    }).join();
    EXPECT_EQ(fromWorker, 0);
    EXPECT_FALSE(postFromWorker);
    kittest::Pump(50);
    for (UINT m : host->msgs) EXPECT_TRUE(m != WM_USER + 7 && m != WM_USER + 8) << m;
    delete host;

    RecHost other(L"LAYOUT:test_events");
    HWND h2 = other.Create(0);
    EXPECT_NE(h2, h);
    EXPECT_FALSE(IsWindow(h));
    other.DestroyWindow();
    EXPECT_TRUE(IsWindow(GetDesktopWindow()));
}

TEST(KitMessages, CloseRequestIsSysCloseFirstAndCloseOnlyWhenUnhandled) {
    RecHost host(L"LAYOUT:test_events");
    host.Create(0, WS_VISIBLE);
    host.handleSysClose = true;
    host.GetHostWidget()->close();
    EXPECT_TRUE(IsWindow(host.m_hWnd));
    EXPECT_EQ(std::count(host.msgs.begin(), host.msgs.end(), UINT(WM_CLOSE)), 0);
    host.handleSysClose = false;
    HWND h = host.m_hWnd;
    host.GetHostWidget()->close();
    // Unhandled WM_CLOSE of a window without a modal loop hides it.
    auto it = std::find(host.msgs.begin(), host.msgs.end(), UINT(WM_SYSCOMMAND));
    ASSERT_NE(it, host.msgs.end());
    EXPECT_NE(std::find(it, host.msgs.end(), UINT(WM_CLOSE)), host.msgs.end());
    EXPECT_TRUE(IsWindow(h));
    host.DestroyWindow();
}

class PlainHost : public SHostWnd {
public:
    using SHostWnd::SHostWnd;
    std::vector<UINT> msgs;
    BOOL ProcessWindowMessage(HWND, UINT m, WPARAM, LPARAM, LRESULT&, DWORD) override {
        msgs.push_back(m);
        return FALSE;
    }
};

// Deletes itself once its window is gone, from inside its own handler.
class SelfDeleting : public SHostWnd {
public:
    using SHostWnd::SHostWnd;
    bool* deleted = nullptr;
    ~SelfDeleting() override { *deleted = true; }
    BOOL ProcessWindowMessage(HWND, UINT m, WPARAM, LPARAM, LRESULT& r, DWORD) override {
        if (m == WM_CLOSE) {
            DestroyWindow();
            r = 5;
            return TRUE;
        }
        return FALSE;
    }
    void OnFinalMessage(HWND) override { delete this; }
};

TEST(KitMessages, AHostMayDeleteItselfFromItsOwnHandler) {
    bool deleted = false;
    auto* host = new SelfDeleting(L"test_events");
    host->deleted = &deleted;
    HWND h = host->Create(0);
    ASSERT_TRUE(IsWindow(h));
    EXPECT_EQ(SendMessage(h, WM_CLOSE, 0, 0), 5);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(IsWindow(h));
}

TEST(KitMessages, UnhandledCloseDestroysAPlainHost) {
    PlainHost host(L"test_events");
    HWND h = host.Create(0, WS_VISIBLE);
    ASSERT_TRUE(IsWindow(h));
    host.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_NE(std::find(host.msgs.begin(), host.msgs.end(), UINT(WM_DESTROY)), host.msgs.end());
}

// A child window embedded in one of its parent's elements dies with the
// parent, whether the parent is destroyed or Qt deletes the parent's widget.
TEST(KitMessages, ChildWindowsDieWithTheirParent) {
    for (bool deleteWidget : {false, true}) {
        SCOPED_TRACE(deleteWidget ? "parent widget deleted" : "parent destroyed");
        std::vector<std::pair<char, UINT>> log;
        struct Logged : SHostWnd {
            Logged(std::vector<std::pair<char, UINT>>* l, char t, const SStringW& layout)
                : SHostWnd(layout), log(l), tag(t) {}
            std::vector<std::pair<char, UINT>>* log;
            char tag;
            bool elementsAtDestroy = false;
            BOOL ProcessWindowMessage(HWND, UINT m, WPARAM, LPARAM, LRESULT&, DWORD) override {
                if (m == WM_DESTROY || m == WM_CREATE) log->emplace_back(tag, m);
                if (m == WM_DESTROY)
                    elementsAtDestroy = GetRoot() && GetHostWidget() && GetRoot()->parentWidget() == GetHostWidget();
                return FALSE;
            }
        };
        auto parent = std::make_unique<Logged>(&log, 'p', L"test_events");
        HWND ph = parent->Create(0, WS_VISIBLE);
        ASSERT_TRUE(IsWindow(ph));
        SWindow* slot = parent->FindChildByName(L"cap");
        ASSERT_NE(slot, nullptr);

        auto child = std::make_unique<Logged>(&log, 'c', SStringW());
        HWND ch = child->Create(ph, WS_CHILD | WS_VISIBLE);
        ASSERT_TRUE(IsWindow(ch));
        child->SetTimer(7, 10);
        child->GetHostWidget()->setParent(slot);
        child->GetHostWidget()->show();

        if (deleteWidget)
            delete parent->GetHostWidget();
        else
            EXPECT_TRUE(parent->DestroyWindow());

        EXPECT_FALSE(IsWindow(ph));
        EXPECT_FALSE(IsWindow(ch));
        EXPECT_FALSE(PostMessage(ch, WM_USER + 1, 0, 0));
        EXPECT_EQ(child->GetHostWidget(), nullptr);
        EXPECT_EQ(child->GetRoot(), nullptr);
        EXPECT_FALSE(child->KillTimer(7));
        EXPECT_TRUE(child->elementsAtDestroy);
        std::vector<std::pair<char, UINT>> want{
            {'p', WM_CREATE}, {'c', WM_CREATE}, {'p', WM_DESTROY}, {'c', WM_DESTROY}};
        EXPECT_EQ(log, want);

        // Deferred deletes run; then the host objects go, in the order that
        // used to crash (child after the parent's widgets).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        parent.reset();
        child.reset();
        EXPECT_EQ(log.size(), want.size());
    }
}

TEST(KitTimers, HostTimersArriveWithKitIdsAndRestartInsteadOfDoubling) {
    RecHost host(L"LAYOUT:test_events");
    host.Create(0);
    ASSERT_TRUE(host.SetTimer(2022072717u, 10));
    ASSERT_TRUE(WaitFor([&] { return !host.timerIds.empty(); }));
    EXPECT_EQ(host.timerIds.front(), 2022072717u);
    host.KillTimer(2022072717u);
    host.timerIds.clear();
    // Setting id 1 twice leaves one timer: at most one tick per period.
    host.SetTimer(1, 25);
    host.SetTimer(1, 25);
    kittest::Pump(260);
    host.KillTimer(1);
    size_t ticks = host.timerIds.size();
    EXPECT_GE(ticks, 1u);
    EXPECT_LE(ticks, 11u);
    kittest::Pump(60);
    EXPECT_EQ(host.timerIds.size(), ticks);  // killed
    host.DestroyWindow();
}

class TimerElement : public SWindow {
    SOUI_CLASS_NAME(TimerElement, SWindow, L"timerelem")
public:
    std::vector<int> ids;

protected:
    void OnTimer(char id) override { ids.push_back(id); }
};

TEST(KitTimers, ElementTimersReachTheElement) {
    SApplication::getSingleton().RegisterWindowClass<TimerElement>();
    RecHost host(L"LAYOUT:test_events");
    host.Create(0);
    ASSERT_TRUE(host.GetRoot()->CreateChildren(SStringW(L"<timerelem name=\"te\" pos=\"0,0,10,10\"/>")));
    auto* te = host.FindChildByName2<TimerElement>(L"te");
    ASSERT_NE(te, nullptr);
    te->SetTimer(99, 5);
    ASSERT_TRUE(WaitFor([&] { return !te->ids.empty(); }));
    EXPECT_EQ(te->ids.front(), 99);
    EXPECT_TRUE(host.timerIds.empty());  // not a host message
    host.DestroyWindow();
}

class SubHolder {
public:
    int runs = 0;
    bool handle = false;
    bool checkedSeen = false;
    bool OnClick(EventArgs* e) {
        ++runs;
        if (e->sender) checkedSeen = e->sender->IsChecked();
        return handle;
    }
};

TEST(KitEvents, ClickCarriesNameAndIdMutingAndHandledSubscribers) {
    RecHost host(L"LAYOUT:test_events");
    host.Create(0, WS_VISIBLE);
    SWindow* a = host.FindChildByName(L"btn_a");
    SWindow* b = host.FindChildByName(L"btn_b");
    ASSERT_TRUE(a && b);
    kittest::Click(a);
    ASSERT_EQ(host.clicks.size(), 1u);
    EXPECT_EQ(host.clicks[0].first, L"btn_a");
    EXPECT_EQ(host.clicks[0].second, 101);

    // Press inside, release outside: no click.
    kittest::SendMouse(a, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
    kittest::SendMouse(a, QEvent::MouseButtonRelease, QPoint(300, 300), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(host.clicks.size(), 1u);

    // Muting nests.
    b->GetEventSet()->setMutedState(true);
    b->GetEventSet()->setMutedState(true);
    b->GetEventSet()->setMutedState(false);
    kittest::Click(b);
    EXPECT_EQ(host.clicks.size(), 1u);
    b->GetEventSet()->setMutedState(false);
    kittest::Click(b);
    ASSERT_EQ(host.clicks.size(), 2u);
    EXPECT_EQ(host.clicks[1].second, 102);

    // Subscribers run first; the same object+method twice runs once; a
    // handled event does not reach the host's map.
    SubHolder sub;
    EXPECT_TRUE(a->GetEventSet()->subscribeEvent(EVT_CMD, &SubHolder::OnClick, &sub));
    EXPECT_FALSE(a->GetEventSet()->subscribeEvent(EVT_CMD, &SubHolder::OnClick, &sub));
    kittest::Click(a);
    EXPECT_EQ(sub.runs, 1);
    EXPECT_EQ(host.clicks.size(), 3u);  // unhandled: the map sees it too
    sub.handle = true;
    kittest::Click(a);
    EXPECT_EQ(sub.runs, 2);
    EXPECT_EQ(host.clicks.size(), 3u);
    EXPECT_TRUE(a->GetEventSet()->unsubscribeEvent(EVT_CMD, Subscriber(&SubHolder::OnClick, &sub)));
    kittest::Click(a);
    EXPECT_EQ(sub.runs, 2);
    EXPECT_EQ(host.clicks.size(), 4u);

    // A disabled element fires nothing, and its parent takes no click either.
    a->EnableWindow(FALSE);
    EXPECT_TRUE(a->IsDisabled());
    kittest::Click(a);
    EXPECT_EQ(host.clicks.size(), 4u);
    host.DestroyWindow();
}

TEST(KitEvents, CheckAndRadioToggleBeforeTheirClick) {
    RecHost host(L"LAYOUT:test_events");
    host.Create(0, WS_VISIBLE);
    SWindow* chk = host.FindChildByName(L"chk");
    SWindow* r1 = host.FindChildByName(L"r1");
    SWindow* r2 = host.FindChildByName(L"r2");
    ASSERT_TRUE(chk && r1 && r2);
    SubHolder sub;
    chk->GetEventSet()->subscribeEvent(EVT_CMD, &SubHolder::OnClick, &sub);
    EXPECT_FALSE(chk->IsChecked());
    kittest::Click(chk);
    EXPECT_TRUE(sub.checkedSeen);
    EXPECT_TRUE(chk->IsChecked());
    EXPECT_TRUE(r1->IsChecked());
    kittest::Click(r2);
    EXPECT_TRUE(r2->IsChecked());
    EXPECT_FALSE(r1->IsChecked());
    ASSERT_FALSE(host.clicks.empty());
    EXPECT_EQ(host.clicks.back().first, L"r2");
    host.DestroyWindow();
}

TEST(KitEvents, HostMapSeesMouseFirstWithFlagsAndCanKeepItFromTheElement) {
    RecHost host(L"LAYOUT:test_events");
    host.Create(0, WS_VISIBLE);
    SWindow* a = host.FindChildByName(L"btn_a");
    kittest::SendMouse(a, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    kittest::SendMouse(a, QEvent::MouseButtonRelease, QPoint(3, 3), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(host.lastFlags, WPARAM(MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(host.clicks.size(), 1u);
    host.eatLButtonDown = true;
    kittest::Click(a);
    EXPECT_EQ(host.clicks.size(), 1u);  // the element never saw the press
    host.DestroyWindow();
}

TEST(KitCaption, DraggingMovesTheHostThroughWmMoving) {
    RecHost host(L"LAYOUT:test_events");
    host.Create(0, WS_VISIBLE, 0, 100, 100);
    QWidget* hw = host.GetHostWidget();
    hw->move(100, 100);
    SWindow* cap = host.FindChildByName(L"cap");
    ASSERT_NE(cap, nullptr);
    // The label inside takes no mouse: its press lands on the caption.
    EXPECT_TRUE(host.FindChildByName(L"lbl")->IsMsgTransparent());
    std::vector<RECT> proposed;
    host.onMoving = [&](RECT* rc) {
        proposed.push_back(*rc);
        rc->top = 7;  // the host may change the proposal
        rc->bottom = rc->top + 200;
    };
    kittest::SendMouse(cap, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton, Qt::LeftButton);
    kittest::SendMouse(cap, QEvent::MouseMove, QPoint(50, 60), Qt::NoButton, Qt::LeftButton);
    kittest::SendMouse(cap, QEvent::MouseButtonRelease, QPoint(50, 60), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(proposed.size(), 1u);
    EXPECT_EQ(proposed[0].left, 130);
    EXPECT_EQ(proposed[0].top, 140);
    EXPECT_EQ(hw->pos(), QPoint(130, 7));
    // Not resizable: a double click does not maximise.
    kittest::SendMouse(cap, QEvent::MouseButtonDblClick, QPoint(20, 20), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(host.IsZoomed());
    host.DestroyWindow();
}

// Dialog used by the modal tests.
class TestDlg : public SHostDialog {
public:
    explicit TestDlg(std::function<void(TestDlg*)> onInit)
        : SHostDialog(L"LAYOUT:test_dialog"), m_onInit(std::move(onInit)) {}
    std::function<void(TestDlg*)> m_onInit;
    std::function<void(TestDlg*, UINT)> m_onUser;
    BOOL ProcessWindowMessage(HWND, UINT m, WPARAM wp, LPARAM, LRESULT& r, DWORD) override {
        if (m == WM_INITDIALOG) {
            if (m_onInit) m_onInit(this);
            return TRUE;
        }
        if (m >= WM_USER && m_onUser) {
            m_onUser(this, m);
            return TRUE;
        }
        return FALSE;
    }
};

TEST(KitModal, DoModalReturnsTheCodeAndRestoresTheOwner) {
    RecHost owner(L"LAYOUT:test_events");
    owner.Create(0, WS_VISIBLE);
    bool ownerDisabledDuring = false;
    TestDlg dlg([&](TestDlg* d) {
        // Click OK once the loop runs: IDOK ends an unhandled dialog with 1.
        d->PostMessage(WM_USER + 1);
    });
    dlg.m_onUser = [&](TestDlg* d, UINT) {
        ownerDisabledDuring = !owner.IsWindowEnabled();
        kittest::Click(d->FindChildByName(L"btn_ok"));
    };
    EXPECT_EQ(dlg.DoModal(owner.m_hWnd), IDOK);
    EXPECT_TRUE(ownerDisabledDuring);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(dlg.m_hWnd, 0u);  // destroyed after the loop

    // An unhandled WM_CLOSE ends a dialog with 8; EndDialog during
    // WM_INITDIALOG returns at once without a loop.
    TestDlg closing([](TestDlg* d) { d->PostMessage(WM_USER + 1); });
    closing.m_onUser = [](TestDlg* d, UINT) { d->PostMessage(WM_CLOSE); };
    EXPECT_EQ(closing.DoModal(owner.m_hWnd), IDCLOSE);
    TestDlg early([](TestDlg* d) { d->EndDialog(102); });
    EXPECT_EQ(early.DoModal(0), 102);
    owner.DestroyWindow();
}

TEST(KitModal, NestedDialogsCloseInnerFirst) {
    std::vector<std::string> order;
    TestDlg* outerPtr = nullptr;
    TestDlg inner([](TestDlg* d) { d->PostMessage(WM_USER + 1); });
    inner.m_onUser = [&](TestDlg* d, UINT) {
        // End the outer dialog while this one runs, then this one.
        outerPtr->EndDialog(100);
        order.push_back("outer ended");
        QTimer::singleShot(20, [d] { d->EndDialog(101); });
    };
    TestDlg outer([](TestDlg* d) { d->PostMessage(WM_USER + 1); });
    outerPtr = &outer;
    outer.m_onUser = [&](TestDlg* d, UINT) {
        int r = inner.DoModal(d->m_hWnd);
        order.push_back("inner returned " + std::to_string(r));
    };
    int r = outer.DoModal(0);
    order.push_back("outer returned " + std::to_string(r));
    EXPECT_EQ(order, (std::vector<std::string>{"outer ended", "inner returned 101", "outer returned 100"}));
}

}  // namespace

namespace {

// Destroying the main window ends the application's loop from wherever it
// is destroyed, a nested dialog's loop included, even while another window
// stays up that would not close when asked; that window is not asked.
TEST(KitModal, DestroyingTheMainWindowEndsTheLoopFromANestedOne) {
    RecHost main(L"LAYOUT:test_events");
    main.Create(0, WS_VISIBLE);
    RecHost stays(L"LAYOUT:test_events");
    stays.handleSysClose = true;  // keeps itself open when asked to close
    stays.Create(0, WS_VISIBLE);
    bool watchdog = false;
    TestDlg dlg([](TestDlg* d) { d->PostMessage(WM_USER + 1); });
    dlg.m_onUser = [&](TestDlg*, UINT) { main.DestroyWindow(); };
    QTimer::singleShot(0, [&] { dlg.DoModal(main.m_hWnd); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        watchdog = true;
        QCoreApplication::exit(99);
    });
    guard.start(10000);
    const int rc = SApplication::getSingleton().Run(main.m_hWnd);
    EXPECT_FALSE(watchdog) << "the loop went on after the main window was destroyed";
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(dlg.m_hWnd, 0u);
    EXPECT_TRUE(stays.IsWindowVisible());
    EXPECT_EQ(std::count(stays.msgs.begin(), stays.msgs.end(), UINT(WM_SYSCOMMAND)), 0);
    stays.DestroyWindow();
}

}  // namespace
