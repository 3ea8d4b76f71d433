// The schedule and its scheduler thread, with a clock of the test's own and
// tasks that run until they are stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <thread>

#include "common/CappedSemaphore.h"
#include "scheduler/tests/TimerTestUtil.h"
#include "scheduler/TimerTaskMgr.h"

using namespace ombrilo::scheduler;
using namespace ombrilo::scheduler::test;
using namespace std::chrono_literals;

namespace {
constexpr int64_t kDay = 24 * kHour;
// Passes are driven by hand; the loop itself would wake once an hour.
constexpr int64_t kIdle = kHour;

struct FakeClock {
    std::atomic<int64_t> ms{0};
    void Set(const SYSTEMTIME& st) { ms = LocalTimeToMs(st); }
    void Advance(int64_t d) { ms += d; }
    TimerClock Fn() {
        return [this] { return MsToLocalTime(ms.load()); };
    }
};

// Runs until stopped, like a recording.
class FakeTask : public ITimerTask {
public:
    bool Run() override {
        ++runs;
        end.Acquire();
        ++finished;
        return false;
    }
    bool Stop() override {
        ++stops;
        end.Release();
        return false;
    }
    std::atomic<int> runs{0}, stops{0}, finished{0};
    CCappedSemaphore end{0, 1};
};

bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 20s) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class ScheduleTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseBerlinTime();
        clock.Set(At(2025, 6, 10, 9, 0));
    }
    FakeClock clock;
};

TEST_F(ScheduleTest, OnceTaskRunsInsideItsWindowAndIsStoppedAtItsEnd) {
    CTimerTaskMgr mgr(clock.Fn(), kIdle);
    auto task = std::make_shared<FakeTask>();
    CTimerDate w = Window(At(2025, 6, 10, 10, 0), 10 * kMin);
    ASSERT_TRUE(mgr.Add(w, task));

    mgr.Tick();  // an hour ahead: stays pending
    EXPECT_EQ(mgr.GetPendingCount(), 1);
    EXPECT_EQ(mgr.GetRunningCount(), 0);
    EXPECT_EQ(task->runs.load(), 0);

    clock.Set(At(2025, 6, 10, 10, 0, 1));
    mgr.Tick();
    EXPECT_EQ(mgr.GetPendingCount(), 0);
    EXPECT_EQ(mgr.GetRunningCount(), 1);
    ASSERT_TRUE(WaitUntil([&] { return task->runs.load() == 1; }));
    EXPECT_TRUE(mgr.GetFirstRunningDate().IsSet());

    clock.Set(At(2025, 6, 10, 10, 9, 59));  // not over yet
    mgr.Tick();
    EXPECT_EQ(task->stops.load(), 0);

    clock.Set(At(2025, 6, 10, 10, 10, 0));  // elapsed == duration
    mgr.Tick();
    EXPECT_EQ(task->stops.load(), 1);
    EXPECT_TRUE(task->IsStopped());
    ASSERT_TRUE(WaitUntil([&] { return mgr.GetRunningCount() == 0; }));
    mgr.Tick();  // the stop request is made once per run
    EXPECT_EQ(task->stops.load(), 1);
    EXPECT_EQ(mgr.GetCount(), 0);
    EXPECT_FALSE(mgr.GetFirstRunningDate().IsSet());
}

TEST_F(ScheduleTest, DailyTaskWaitsForTomorrowWhileTodaysRunGoesOn) {
    CTimerTaskMgr mgr(clock.Fn(), kIdle);
    auto task = std::make_shared<FakeTask>();
    CTimerDate w = Window(At(2025, 6, 10, 10, 0), kHour, CTimerDate::kDaily);
    ASSERT_TRUE(mgr.Add(w, task));
    clock.Set(At(2025, 6, 10, 10, 0, 0));
    mgr.Tick();
    ASSERT_TRUE(WaitUntil([&] { return task->runs.load() == 1; }));
    EXPECT_EQ(mgr.GetRunningCount(), 1);
    auto pending = mgr.GetPendingDates();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_TRUE(SameStart(pending[0].m_start, At(2025, 6, 11, 10, 0)));
    EXPECT_EQ(mgr.Find(pending[0]), task);
    // The task's own copy keeps today's window until the run is over.
    EXPECT_TRUE(SameStart(task->GetDate().m_start, At(2025, 6, 10, 10, 0)));

    clock.Set(At(2025, 6, 10, 11, 0));
    mgr.Tick();
    ASSERT_TRUE(WaitUntil([&] { return mgr.GetRunningCount() == 0; }));
    ASSERT_TRUE(WaitUntil([&] { return SameStart(task->GetDate().m_start, At(2025, 6, 11, 10, 0)); }));
    EXPECT_EQ(mgr.GetPendingCount(), 1);

    // Tomorrow it runs again on a thread of its own.
    clock.Set(At(2025, 6, 11, 10, 0, 5));
    mgr.Tick();
    ASSERT_TRUE(WaitUntil([&] { return task->runs.load() == 2; }));
}

TEST_F(ScheduleTest, NextOccurrenceThatCollidesMovesOneMoreStep) {
    CTimerTaskMgr mgr(clock.Fn(), kIdle);
    auto first = std::make_shared<FakeTask>();
    auto second = std::make_shared<FakeTask>();
    CTimerDate a = Window(At(2025, 6, 10, 10, 0), kHour, CTimerDate::kDaily);
    CTimerDate b = Window(At(2025, 6, 11, 10, 0), kHour, CTimerDate::kDaily);
    ASSERT_TRUE(mgr.Add(a, first));
    ASSERT_TRUE(mgr.Add(b, second));
    CTimerDate oldSeen, newSeen;
    mgr.CTimerTaskArray::SetCallback([&](const CTimerDate& o, const CTimerDate& n) {
        oldSeen = o;
        newSeen = n;
    });
    clock.Set(At(2025, 6, 10, 10, 30));
    mgr.Tick();
    ASSERT_TRUE(WaitUntil([&] { return first->runs.load() == 1; }));
    auto pending = mgr.GetPendingDates();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_TRUE(SameStart(pending[0].m_start, At(2025, 6, 11, 10, 0)));
    EXPECT_TRUE(SameStart(pending[1].m_start, At(2025, 6, 12, 10, 0)));
    EXPECT_EQ(mgr.Find(pending[1]), first);
    EXPECT_TRUE(SameStart(oldSeen.m_start, At(2025, 6, 10, 10, 0)));
    EXPECT_TRUE(SameStart(newSeen.m_start, At(2025, 6, 12, 10, 0)));
}

TEST_F(ScheduleTest, WindowThatPassedWhileAsleepIsStartedAndStoppedAtOnce) {
    CTimerTaskMgr mgr(clock.Fn(), kIdle);
    auto task = std::make_shared<FakeTask>();
    CTimerDate w = Window(At(2025, 6, 10, 10, 0), 10 * kMin);
    ASSERT_TRUE(mgr.Add(w, task));
    clock.Set(At(2025, 6, 10, 12, 0));
    mgr.Tick();
    ASSERT_TRUE(WaitUntil([&] { return task->finished.load() == 1; }));
    EXPECT_EQ(task->runs.load(), 1);
    EXPECT_EQ(task->stops.load(), 1);
    ASSERT_TRUE(WaitUntil([&] { return mgr.GetCount() == 0; }));
}

TEST_F(ScheduleTest, AddRefusesCollisionsAndMovesPastRepeatingStarts) {
    CTimerTaskMgr mgr(clock.Fn(), kIdle);
    CTimerDate base = Window(At(2025, 6, 10, 10, 0), kHour);
    ASSERT_TRUE(mgr.Add(base, std::make_shared<FakeTask>()));
    struct Case {
        SYSTEMTIME start;
        int64_t duration;
        bool accepted;
    } cases[] = {
        {At(2025, 6, 10, 10, 30), 10 * kMin, false},  // inside
        {At(2025, 6, 10, 9, 0), kHour, false},        // ends where it starts
        {At(2025, 6, 10, 11, 0), kMin, false},        // starts where it ends
        {At(2025, 6, 10, 11, 0, 1), kMin, true},      // one second after
        {At(2025, 6, 10, 8, 0), 30 * kMin, true},     // wholly before
    };
    for (const Case& c : cases) {
        CTimerDate w = Window(c.start, c.duration);
        EXPECT_EQ(mgr.Add(w, std::make_shared<FakeTask>()), c.accepted) << c.start.wHour << ":" << c.start.wMinute;
    }
    EXPECT_FALSE(mgr.Add(base, nullptr));

    // A window that starts before a running one has ended is refused.
    clock.Set(At(2025, 6, 10, 10, 5));
    mgr.Tick();
    ASSERT_TRUE(mgr.IsRunningDate(base));
    mgr.Remove(Window(At(2025, 6, 10, 11, 0, 1), kMin));  // out of the way
    CTimerDate overlapsRunning = Window(At(2025, 6, 10, 10, 50), 20 * kMin);
    EXPECT_FALSE(mgr.Add(overlapsRunning, std::make_shared<FakeTask>()));

    // A daily window from yesterday begins now instead.
    CTimerTaskMgr other(clock.Fn(), kIdle);
    CTimerDate daily = Window(At(2025, 6, 9, 20, 0), kMin, CTimerDate::kDaily);
    ASSERT_TRUE(other.Add(daily, std::make_shared<FakeTask>()));
    EXPECT_TRUE(SameStart(daily.m_start, At(2025, 6, 10, 10, 5)));
}

TEST_F(ScheduleTest, RemovingARunningTaskStopsAndJoinsIt) {
    CTimerTaskMgr mgr(clock.Fn(), kIdle);
    auto task = std::make_shared<FakeTask>();
    CTimerDate w = Window(At(2025, 6, 10, 9, 0), kHour);
    ASSERT_TRUE(mgr.Add(w, task));
    mgr.Tick();
    ASSERT_TRUE(WaitUntil([&] { return task->runs.load() == 1; }));
    EXPECT_TRUE(mgr.Remove(w));
    EXPECT_EQ(task->finished.load(), 1);  // joined before Remove returned
    EXPECT_FALSE(mgr.Remove(Window(At(2025, 6, 12, 9, 0), kHour)));
}

TEST_F(ScheduleTest, DestroyingTheScheduleStopsRunningTasksAndWaitsForThem) {
    auto task = std::make_shared<FakeTask>();
    {
        // The real loop, woken every 10 ms.
        CTimerTaskMgr mgr(clock.Fn(), 10);
        EXPECT_TRUE(mgr.IsRunning());
        EXPECT_EQ(mgr.GetInterval(), 10);
        CTimerDate w = Window(At(2025, 6, 10, 9, 0), kHour);
        ASSERT_TRUE(mgr.Add(w, task));
        ASSERT_TRUE(WaitUntil([&] { return task->runs.load() == 1; }));
    }
    EXPECT_EQ(task->stops.load(), 1);
    EXPECT_EQ(task->finished.load(), 1);
}

TEST_F(ScheduleTest, CompletionCallbackGetsTheWindowTheTaskRanUnder) {
    CTimerTaskMgr mgr(clock.Fn(), kIdle);
    std::atomic<int> calls{0};
    CTimerDate seen;
    std::mutex seenLock;
    mgr.SetCallback([&](const CTimerDate& d, void* p) {
        std::lock_guard<std::mutex> g(seenLock);
        seen = d;
        EXPECT_EQ(p, nullptr);
        ++calls;
    });
    auto task = std::make_shared<FakeTask>();
    CTimerDate w = Window(At(2025, 6, 10, 9, 0), kHour, CTimerDate::kDaily);
    ASSERT_TRUE(mgr.Add(w, task));
    mgr.Tick();
    ASSERT_TRUE(WaitUntil([&] { return task->runs.load() == 1; }));
    task->Cancel();
    ASSERT_TRUE(WaitUntil([&] { return calls.load() == 1; }));
    std::lock_guard<std::mutex> g(seenLock);
    EXPECT_TRUE(SameStart(seen.m_start, At(2025, 6, 10, 9, 0)));
}

}  // namespace
