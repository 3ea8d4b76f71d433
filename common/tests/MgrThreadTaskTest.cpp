#include "common/MgrThreadTask.h"
#include "common/ThreadTask.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Shared record of what the tasks of one test did.
struct Journal {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> events;
    std::set<std::thread::id> threads;
    int running = 0, maxRunning = 0;
    bool open = false;  // gate the tasks wait on

    void Log(const std::string& e) {
        std::lock_guard<std::mutex> lk(m);
        events.push_back(e);
        cv.notify_all();
    }
    bool WaitFor(const std::string& e, std::chrono::milliseconds t = 5s) {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, t, [&] {
            for (auto& x : events)
                if (x == e) return true;
            return false;
        });
    }
    bool Has(const std::string& e) {
        std::lock_guard<std::mutex> lk(m);
        for (auto& x : events)
            if (x == e) return true;
        return false;
    }
    void Open() {
        std::lock_guard<std::mutex> lk(m);
        open = true;
        cv.notify_all();
    }
};

// Logs its start, waits for its own release (or the journal's gate, or a
// stop), logs its end.
class GateTask : public ITask {
public:
    GateTask(Journal& j, std::string name, bool pausable = false)
        : j_(j), name_(std::move(name)), pausable_(pausable) {}
    int Run() override {
        {
            std::lock_guard<std::mutex> lk(j_.m);
            j_.threads.insert(std::this_thread::get_id());
            j_.maxRunning = std::max(j_.maxRunning, ++j_.running);
            j_.events.push_back("start " + name_);
            j_.cv.notify_all();
        }
        for (;;) {
            if (pausable_) WaitWhileSuspended();  // its pause point
            std::unique_lock<std::mutex> lk(j_.m);
            if (j_.open || released_ || stopped_) break;
            j_.cv.wait_for(lk, 5ms);
        }
        std::lock_guard<std::mutex> lk(j_.m);
        --j_.running;
        j_.events.push_back("end " + name_);
        j_.cv.notify_all();
        return 0;
    }
    bool Stop() override {
        std::lock_guard<std::mutex> lk(j_.m);
        stopped_ = true;
        j_.events.push_back("stop " + name_);
        j_.cv.notify_all();
        return false;
    }
    void Release() {
        std::lock_guard<std::mutex> lk(j_.m);
        released_ = true;
        j_.cv.notify_all();
    }

private:
    Journal& j_;
    std::string name_;
    bool pausable_;
    bool released_ = false, stopped_ = false;
};

std::vector<std::string> Starts(Journal& j) {
    std::lock_guard<std::mutex> lk(j.m);
    std::vector<std::string> s;
    for (auto& e : j.events)
        if (e.rfind("start ", 0) == 0) s.push_back(e.substr(6));
    return s;
}

}  // namespace

TEST(YqVector, KeepsInsertionOrderAcrossRemoveAndReplace) {
    YqVector<std::wstring, int> v;
    v.Add(L"a", 1);
    v.Add(L"b", 2);
    v.Add(L"c", 3);
    v.Remove(L"b");
    EXPECT_EQ(v.GetCount(), 2u);
    EXPECT_EQ(v.GetAt(1), 3);
    EXPECT_EQ(v.IndexOf(L"c"), 1);
    EXPECT_EQ(v.IndexOf(L"b"), -1);
    v.Add(L"a", 10);  // replaced in place
    EXPECT_EQ(v.GetAt(0), 10);
    EXPECT_EQ(v.GetFirstKey(1), L"c");
    v.RemoveAt(7);  // out of range: nothing
    EXPECT_EQ(v.GetCount(), 2u);
    EXPECT_EQ(v.Find(L"missing"), nullptr);
    ASSERT_NE(v.Find(L"c"), nullptr);
    EXPECT_EQ(*v.Find(L"c"), 3);
    EXPECT_EQ(v.GetFirstKey(2), L"");  // past the end: an empty key, no throw
    EXPECT_EQ(v.Keys(), (std::vector<std::wstring>{L"a", L"c"}));
}

TEST(MgrThreadTask, LimitOneRunsTasksInOrderOnOneWorker) {
    Journal j;
    {
        CMgrThreadTask mgr;
        for (auto n : {"t1", "t2", "t3"}) mgr.AddTask(std::wstring(n, n + 2), std::make_shared<GateTask>(j, n));
        j.Open();  // all three are in before the first ends
        ASSERT_TRUE(j.WaitFor("end t3"));
        EXPECT_EQ(Starts(j), (std::vector<std::string>{"t1", "t2", "t3"}));
        EXPECT_EQ(j.maxRunning, 1);
        // The first AddTask started the only worker; the others found it busy.
        EXPECT_EQ(j.threads.size(), 1u);
        for (int i = 0; i < 200 && mgr.Count() > 0; ++i) std::this_thread::sleep_for(5ms);
        EXPECT_EQ(mgr.Count(), 0);
    }
}

TEST(MgrThreadTask, RaisedLimitCapsConcurrencyAndStartsTheRestInOrder) {
    Journal j;
    CMgrThreadTask mgr;
    mgr.SetMaxActive(3);
    std::vector<std::shared_ptr<GateTask>> tasks;
    for (int i = 1; i <= 5; ++i) {
        tasks.push_back(std::make_shared<GateTask>(j, "t" + std::to_string(i)));
        mgr.AddTask(L"t" + std::to_wstring(i), tasks.back());
    }
    ASSERT_TRUE(j.WaitFor("start t3"));
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(j.Has("start t4"));
    EXPECT_EQ(mgr.Counter().GetRunning(), 3);
    tasks[1]->Release();  // t2 ends, its worker takes t4
    ASSERT_TRUE(j.WaitFor("start t4"));
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(j.Has("start t5"));
    tasks[0]->Release();
    ASSERT_TRUE(j.WaitFor("start t5"));
    j.Open();
    ASSERT_TRUE(j.WaitFor("end t5"));
    // The first three start side by side; the rest follow in the order added.
    auto starts = Starts(j);
    ASSERT_EQ(starts.size(), 5u);
    EXPECT_EQ(std::set<std::string>(starts.begin(), starts.begin() + 3), (std::set<std::string>{"t1", "t2", "t3"}));
    EXPECT_EQ(starts[3], "t4");
    EXPECT_EQ(starts[4], "t5");
    EXPECT_EQ(j.maxRunning, 3);
}

// Workers racing for the same queued task: the loser leaves the running task
// in the table, so it can still be found and stopped by name.
TEST(MgrThreadTask, RunningTasksStayInTheTableWhileWorkersRace) {
    for (int round = 0; round < 30; ++round) {
        Journal j;
        CMgrThreadTask mgr;
        mgr.SetMaxActive(4);
        std::vector<std::shared_ptr<GateTask>> tasks;
        for (int i = 0; i < 4; ++i) {
            tasks.push_back(std::make_shared<GateTask>(j, "r" + std::to_string(i)));
            mgr.AddTask(L"r" + std::to_wstring(i), tasks.back());
        }
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(j.WaitFor("start r" + std::to_string(i)));
        std::this_thread::sleep_for(10ms);
        EXPECT_EQ(mgr.Count(), 4) << "round " << round;
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(mgr.Contains(L"r" + std::to_wstring(i)));
        j.Open();
    }
}

// Tasks added in a burst from several threads: every one runs, never more at
// once than the limit, and no task is left queued without a worker.
TEST(MgrThreadTask, BurstOfTasksNeverExceedsLimitAndNoneIsStranded) {
    for (int round = 0; round < 20; ++round) {
        Journal j;
        j.Open();
        CMgrThreadTask mgr;
        mgr.SetMaxActive(2);
        std::vector<std::thread> adders;
        for (int a = 0; a < 3; ++a)
            adders.emplace_back([&, a] {
                for (int i = 0; i < 5; ++i) {
                    std::string n = std::to_string(a) + "-" + std::to_string(i);
                    mgr.AddTask(std::wstring(n.begin(), n.end()), std::make_shared<GateTask>(j, n));
                }
            });
        for (auto& t : adders) t.join();
        for (int i = 0; i < 400 && mgr.Count() > 0; ++i) std::this_thread::sleep_for(5ms);
        ASSERT_EQ(mgr.Count(), 0) << "round " << round;
        EXPECT_LE(j.maxRunning, 2);
        EXPECT_EQ(Starts(j).size(), 15u);
    }
}

TEST(MgrThreadTask, StopBeforeStartRemovesTaskAndStillTellsIt) {
    Journal j;
    CMgrThreadTask mgr;
    auto first = std::make_shared<GateTask>(j, "first");
    auto second = std::make_shared<GateTask>(j, "second");
    mgr.AddTask(L"first", first);
    mgr.AddTask(L"second", second);
    ASSERT_TRUE(j.WaitFor("start first"));
    EXPECT_TRUE(mgr.Stop(L"second"));
    EXPECT_FALSE(mgr.Contains(L"second"));
    EXPECT_TRUE(second->HasState(ITask::kStopped));
    EXPECT_TRUE(j.Has("stop second"));
    EXPECT_FALSE(mgr.Stop(L"nobody"));
    // A running task is told to stop and ends.
    EXPECT_TRUE(mgr.Stop(L"first"));
    ASSERT_TRUE(j.WaitFor("end first"));
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(j.Has("start second"));
    // A name already in the table drops the newcomer.
    auto dup1 = std::make_shared<GateTask>(j, "dup1");
    mgr.AddTask(L"dup", dup1, true);
    mgr.AddTask(L"dup", std::make_shared<GateTask>(j, "dup2"), true);
    EXPECT_EQ(mgr.GetTask(L"dup"), dup1);
}

TEST(MgrThreadTask, PauseFreesThePlaceAndResumeContinues) {
    Journal j;
    CMgrThreadTask mgr;
    auto a = std::make_shared<GateTask>(j, "a", true);
    auto b = std::make_shared<GateTask>(j, "b", true);
    mgr.AddTask(L"a", a);
    mgr.AddTask(L"b", b);
    ASSERT_TRUE(j.WaitFor("start a"));
    EXPECT_TRUE(mgr.Pause(L"a"));
    EXPECT_TRUE(a->HasState(ITask::kPaused));
    // The paused task's place goes to the queued one.
    ASSERT_TRUE(j.WaitFor("start b"));
    EXPECT_EQ(mgr.Counter().GetSuspended(), 1);
    a->Release();
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(j.Has("end a"));  // still held at its pause point
    // The limit is reached by b: the resume waits for the next free worker.
    EXPECT_TRUE(mgr.Resume(L"a"));
    EXPECT_TRUE(a->HasState(ITask::kResumeRequested));
    b->Release();
    ASSERT_TRUE(j.WaitFor("end a"));
    EXPECT_TRUE(a->HasState(ITask::kResumed));
    EXPECT_FALSE(mgr.Pause(L"gone"));
}

TEST(MgrThreadTask, DestructorResumesAPausedTaskStopsItAndJoins) {
    Journal j;
    auto a = std::make_shared<GateTask>(j, "a", true);
    {
        CMgrThreadTask mgr;
        mgr.AddTask(L"a", a);
        ASSERT_TRUE(j.WaitFor("start a"));
        ASSERT_TRUE(mgr.Pause(L"a"));
    }
    // The destructor returned only after the task's thread ended.
    EXPECT_TRUE(j.Has("stop a"));
    EXPECT_TRUE(j.Has("end a"));
    EXPECT_TRUE(a->HasState(ITask::kResumed | ITask::kStopped));
}

TEST(MgrThreadTask, TaskStoppingItsOwnManagerDoesNotJoinItself) {
    Journal j;
    auto mgr = std::make_shared<CMgrThreadTask>();
    struct SelfStop : ITask {
        std::shared_ptr<CMgrThreadTask> mgr;
        Journal* j;
        int Run() override {
            mgr->StopAll(true);
            j->Log("done");
            return 0;
        }
        bool Stop() override { return false; }
    };
    auto t = std::make_shared<SelfStop>();
    t->mgr = mgr;
    t->j = &j;
    mgr->AddTask(L"self", t);
    ASSERT_TRUE(j.WaitFor("done"));
    t->mgr.reset();
}

TEST(ThreadTask, StartsOnceStopsByFlagAndJoinFromItsOwnThreadDetaches) {
    std::atomic<bool> stop{false};
    std::atomic<int> runs{0};
    auto body = [&] {
        ++runs;
        while (!stop) std::this_thread::sleep_for(2ms);
        return true;
    };
    {
        threadtask<bool> tt;
        tt.SetTask(std::packaged_task<bool()>(body));
        tt.SetAtomicStopFlag(&stop);
        ASSERT_TRUE(tt.start());
        EXPECT_TRUE(tt.start());  // running: nothing new
        EXPECT_TRUE(tt.IsRunning());
        EXPECT_NE(tt.ThreadId(), 0u);
        tt.Stop();  // raises the flag and joins
        EXPECT_TRUE(stop);
        EXPECT_FALSE(tt.IsRunning());
        EXPECT_FALSE(tt.start());  // the task is spent
    }
    EXPECT_EQ(runs, 1);

    // The body drops its own holder: the join would be on its own thread.
    auto holder = std::make_shared<threadtask<bool>>();
    std::promise<void> ended;
    auto endedF = ended.get_future();
    std::shared_ptr<threadtask<bool>> keep = holder;
    std::promise<void> go;
    auto goF = go.get_future().share();
    holder->SetTask(std::packaged_task<bool()>([&keep, goF, &ended] {
        goF.wait();
        keep.reset();  // destroys the threadtask on its own thread
        ended.set_value();
        return true;
    }));
    ASSERT_TRUE(holder->start());
    holder.reset();
    go.set_value();
    EXPECT_EQ(endedF.wait_for(5s), std::future_status::ready);
}
