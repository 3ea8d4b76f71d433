#include "common/MgrMainThreadTask.h"

#include "platform/mainthread/MainThread.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Stand-in for the window kit: windows are ids; a posted message is queued
// on the main loop and reaches the dispatcher only if its window still
// lives then, as the kit's registry does.
class FakeKit : public IWndMessagePort {
public:
    WndHandle Create() {
        std::lock_guard<std::mutex> lk(m);
        WndHandle w = ++next;
        alive.insert(w);
        return w;
    }
    void Destroy(WndHandle w) {
        std::lock_guard<std::mutex> lk(m);
        alive.erase(w);
    }
    bool IsWndAlive(WndHandle w) override {
        std::lock_guard<std::mutex> lk(m);
        return alive.count(w) != 0;
    }
    bool PostWndMessage(WndHandle w, unsigned msg, uintptr_t wp, intptr_t lp) override {
        if (!IsWndAlive(w)) return false;
        ++posted;
        return ombrilo::mainthread::Post([=, this] { Deliver(w, msg, wp, lp); });
    }
    bool SendWndMessage(WndHandle w, unsigned msg, uintptr_t wp, intptr_t lp, intptr_t* r) override {
        if (!IsWndAlive(w)) return false;
        ++sent;
        if (r) *r = 0;
        return ombrilo::mainthread::Send([=, this] { Deliver(w, msg, wp, lp); });
    }
    // The window procedure of every program window.
    void Deliver(WndHandle w, unsigned msg, uintptr_t wp, intptr_t lp) {
        if (!IsWndAlive(w)) return;
        if (msg == WM_MAINTHREAD_TASK) CMainThreadDispatcher::Instance().OnTaskMessage(w, msg, wp, lp);
    }
    // What the main window does when it is created: register, then init.
    WndHandle CreateMainWindow() {
        WndHandle w = Create();
        CMainThreadDispatcher::Instance().SetWindow(w);
        CMainThreadDispatcher::Instance().FlushPending();  // its WM_INITDIALOG
        return w;
    }

    std::mutex m;
    std::set<WndHandle> alive;
    WndHandle next = 100;
    std::atomic<int> posted{0}, sent{0};
};

struct Log {
    std::mutex m;
    std::vector<std::string> items;
    void Add(std::string s) {
        std::lock_guard<std::mutex> lk(m);
        items.push_back(std::move(s));
    }
    std::vector<std::string> Get() {
        std::lock_guard<std::mutex> lk(m);
        return items;
    }
};

// Runs the main loop until pred holds (or 5 s pass).
template <class P>
bool SpinUntil(P pred) {
    auto end = std::chrono::steady_clock::now() + 5s;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

void Drain() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class HandOver : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char arg0[] = "test";
        static char* argv[] = {arg0, nullptr};
        app = new QCoreApplication(argc, argv);
    }
    void SetUp() override {
        SetWndMessagePort(&kit);
        CMainThreadDispatcher::Instance().SetWindow(0);
    }
    void TearDown() override {
        Drain();
        CMainThreadDispatcher::Instance().SetWindow(0);
        SetWndMessagePort(nullptr);
    }
    static QCoreApplication* app;
    FakeKit kit;
    Log log;
};
QCoreApplication* HandOver::app = nullptr;

auto Note(Log& log, std::string s) {
    return [&log, s](int a1, int, int) {
        log.Add(s + (a1 ? ":" + std::to_string(a1) : ""));
        return 0;
    };
}

}  // namespace

TEST_F(HandOver, ItemsBeforeTheWindowWaitThenFlushByOwnerThenItemAfterwardsInOrder) {
    auto a = std::make_unique<CMgrMainThreadTask>();
    auto b = std::make_unique<CMgrMainThreadTask>();
    ASSERT_LT(a->GetId(), b->GetId());
    int b1 = b->AddTask(Note(log, "b1"));
    // From a worker thread too: asynchronous items never block.
    std::thread([&] { a->AddTask(Note(log, "a1")); }).join();
    int b2 = b->AddTask(Note(log, "b2"));
    struct Obj : IMainThreadCall {
        Log* log;
        int Call(int a1, int a2, int a3) override {
            log->Add("a2:" + std::to_string(a1 + a2 + a3));
            return 0;
        }
    };
    auto obj = std::make_shared<Obj>();
    obj->log = &log;
    a->AddTask(obj, 1, 2, 3);
    Drain();
    EXPECT_TRUE(log.Get().empty());
    EXPECT_TRUE(b->IsPending(b1));
    EXPECT_EQ(CMainThreadDispatcher::Instance().WaitingCount(), 4u);

    kit.CreateMainWindow();
    EXPECT_EQ(CMainThreadDispatcher::Instance().WaitingCount(), 0u);
    ASSERT_TRUE(SpinUntil([&] { return log.Get().size() == 4; }));
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"a1", "a2:6", "b1", "b2"}));
    EXPECT_FALSE(b->IsPending(b2));

    // With the window in place items are posted in the order they were made.
    b->AddTask(Note(log, "b3"));
    a->AddTask(Note(log, "a3"));
    std::thread([&] { b->AddTask(Note(log, "b4")); }).join();
    ASSERT_TRUE(SpinUntil([&] { return log.Get().size() == 7; }));
    // Each ran once: destroying the owners runs nothing again.
    a.reset();
    b.reset();
    Drain();
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"a1", "a2:6", "b1", "b2", "b3", "a3", "b4"}));
}

TEST_F(HandOver, SynchronousOnTheMainThreadRunsAtOnceWithOrWithoutWindow) {
    CMgrMainThreadTask owner;
    owner.AddTask(Note(log, "queued"));  // waits for the window
    int id = owner.AddTask(Note(log, "now"), 0, 0, 0, true);
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"now"}));
    EXPECT_FALSE(owner.IsPending(id));

    kit.CreateMainWindow();
    owner.AddTask(Note(log, "posted"));
    owner.AddTask(Note(log, "sent"), 0, 0, 0, true);  // ahead of the posted ones
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"now", "sent"}));
    ASSERT_TRUE(SpinUntil([&] { return log.Get().size() == 4; }));
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"now", "sent", "queued", "posted"}));
}

TEST_F(HandOver, SynchronousFromAWorkerWaitsForTheWindowAndRunsOnTheMainThread) {
    CMgrMainThreadTask owner;
    std::atomic<bool> ranOnMain{false}, returned{false};
    std::atomic<bool> windowWasSetWhenItRan{false};
    std::thread worker([&] {
        owner.AddTask(
            [&](int, int, int) {
                ranOnMain = ombrilo::mainthread::IsMainThread();
                windowWasSetWhenItRan = CMainThreadDispatcher::Instance().GetWindow() != 0;
                return 0;
            },
            0, 0, 0, true);
        returned = true;
    });
    // The worker blocks while there is no window.
    auto until = std::chrono::steady_clock::now() + 300ms;
    while (std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_FALSE(returned);
    kit.CreateMainWindow();
    ASSERT_TRUE(SpinUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(windowWasSetWhenItRan);

    // With the window in place a worker's synchronous item has run on return.
    std::atomic<int> value{0};
    std::atomic<bool> done{false};
    std::thread w2([&] {
        owner.AddTask(
            [&](int a1, int, int) {
                value = a1;
                return 0;
            },
            42, 0, 0, true);
        done = (value == 42);
    });
    ASSERT_TRUE(SpinUntil([&] { return done.load(); }));
    w2.join();
    EXPECT_GE(kit.sent.load(), 2);
}

TEST_F(HandOver, ItemsOfADestroyedOwnerRunOnceInItsDestructorAndTheirMessagesAreIgnored) {
    WndHandle wnd = kit.CreateMainWindow();
    std::thread::id ranOn;
    auto owner = std::make_unique<CMgrMainThreadTask>();
    int ownerId = owner->GetId();
    int first = owner->AddTask(Note(log, "x"));
    int second = owner->AddTask(Note(log, "y"));
    ASSERT_LT(first, second);
    // Destroyed on a worker before the main loop got to the messages.
    std::thread([&] {
        owner.reset();
        ranOn = std::this_thread::get_id();
    }).join();
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"x", "y"}));
    Drain();
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"x", "y"}));
    // A late message naming the dead owner does nothing.
    CMainThreadDispatcher::Instance().OnTaskMessage(wnd, WM_MAINTHREAD_TASK, ownerId, first);
    EXPECT_EQ(log.Get().size(), 2u);
}

TEST_F(HandOver, MessagesToOtherWindowsAreIgnoredAndADeadWindowLeavesItemsQueued) {
    WndHandle main = kit.CreateMainWindow();
    WndHandle other = kit.Create();
    auto owner = std::make_unique<CMgrMainThreadTask>();
    kit.Destroy(main);  // posts now fail
    int id = owner->AddTask(Note(log, "kept"));
    Drain();
    EXPECT_TRUE(owner->IsPending(id));
    CMainThreadDispatcher::Instance().OnTaskMessage(other, WM_MAINTHREAD_TASK, owner->GetId(), id);
    CMainThreadDispatcher::Instance().OnTaskMessage(main, 0x7934, owner->GetId(), id);
    EXPECT_TRUE(log.Get().empty());
    EXPECT_TRUE(owner->IsPending(id));
    owner.reset();
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"kept"}));
}

TEST_F(HandOver, EmptyItemsAreNoOpsAndIdsNeverRepeat) {
    kit.CreateMainWindow();
    CMgrMainThreadTask owner;
    int i1 = owner.AddTask(std::function<int(int, int, int)>(), 0, 0, 0, true);
    int i2 = owner.AddTask(std::shared_ptr<IMainThreadCall>(), 0, 0, 0, true);
    EXPECT_FALSE(owner.IsPending(i1));
    EXPECT_FALSE(owner.IsPending(i2));
    EXPECT_NE(i1, owner.GetId());
    EXPECT_LT(i1, i2);
}

// Without a window kit the default port carries the hand-over over the main
// event loop by itself.
TEST_F(HandOver, DefaultPortDeliversOverTheMainLoop) {
    SetWndMessagePort(nullptr);
    CMgrMainThreadTask owner;
    owner.AddTask(Note(log, "early"));
    CMainThreadDispatcher::Instance().SetWindow(7);
    CMainThreadDispatcher::Instance().FlushPending();
    std::atomic<bool> done{false};
    std::thread w([&] {
        owner.AddTask(Note(log, "sync"), 0, 0, 0, true);
        done = true;
    });
    ASSERT_TRUE(SpinUntil([&] { return done.load(); }));
    w.join();
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"early", "sync"}));
}
