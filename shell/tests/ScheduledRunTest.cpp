// The real program with a task file prepared before it starts: the task due
// shortly after launch records a file of its length without a countdown and
// the file is listed; the task whose time passed is logged; the daily task
// stays in the file after the program ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/StrConv.h"
#include "common/tests/TestDir.h"
#include "scheduler/tests/TimerTestUtil.h"
#include "shell/tests/ProgramRun.h"

using namespace ombrilo::shell::test;
using ombrilo::scheduler::GetNowLocalTime;
using ombrilo::scheduler::LocalTimeToMs;
using ombrilo::scheduler::MsToLocalTime;
using ombrilo::scheduler::test::Count;
using ombrilo::scheduler::test::DateXml;
using ombrilo::scheduler::test::ExpectOneExpiredEntry;
using ombrilo::scheduler::test::kHour;
using ombrilo::scheduler::test::TaskFile;
using ombrilo::scheduler::test::U16;
namespace fs = std::filesystem;

namespace {

const char* kTitle = "Vornhal Screen Recorder";

SYSTEMTIME FromNow(int64_t ms) { return MsToLocalTime(LocalTimeToMs(GetNowLocalTime()) + ms); }

class ScheduledRun : public ::testing::Test {
protected:
    void SetUp() override {
        dpy = OpenDisplay();
        ASSERT_NE(dpy, nullptr);
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        const char* stateHome = std::getenv("XDG_STATE_HOME");
        const char* videos = std::getenv("XDG_VIDEOS_DIR");
        ASSERT_TRUE(dataHome && stateHome && videos);
        // Each test starts without recordings, tasks or a failure log.
        out = videos;
        fs::remove_all(out);
        fs::create_directories(out);
        data = fs::path(dataHome) / "Ombrilo";
        log = fs::path(stateHome) / "Ombrilo" / "timer-log.txt";
        fs::remove_all(data);
        fs::remove(log);
        fs::create_directories(data);
        SetCloseExits();
    }
    void TearDown() override {
        if (dpy) XCloseDisplay(dpy);
    }
    // Writes the task file, starts the program and waits for its window.
    void Launch(const std::string& records) {
        std::ofstream(data / "timer-queue-job.xml", std::ios::binary) << TaskFile(records);
        const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
        program = std::make_unique<Program>(tmp + "/ombrilo-scheduled-" + std::to_string(getpid()) + ".err");
        ASSERT_GT(program->pid, 0);
        win = WaitForWindow(dpy, kTitle, 60000);
        ASSERT_NE(win, 0u) << program->Stderr();
    }

    Display* dpy = nullptr;
    fs::path data, log, out;
    std::unique_ptr<Program> program;
    Window win = 0;
};

// Tasks are due 30 s after launch: time enough for a slow start-up.
TEST_F(ScheduledRun, TaskRecordsWithoutCountdownIsListedAndTheTaskFileKeepsTheDailyOne) {
    // A once task for 4 s, a once task from yesterday, a daily one.
    ASSERT_NO_FATAL_FAILURE(Launch(DateXml("soon", FromNow(30'000), 4000, false) +
                                   DateXml("yesterday", FromNow(-86'400'000), 60'000, false) +
                                   DateXml("every day", FromNow(6 * kHour), 60'000, true)));

    // Until the task has run and left the file: never a countdown.
    int countdowns = 0;
    std::vector<std::string> listed;
    for (int waited = 0; waited < 90'000; waited += 200) {
        if (FindWindow(dpy, DefaultRootWindow(dpy), "Countdown")) ++countdowns;
        listed = ListedRecordings();
        if (!listed.empty() && TempDirTest::ReadFile(data / "timer-queue-job.xml").find("soon") == std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(countdowns, 0);
    ASSERT_EQ(listed.size(), 1u) << program->Stderr();

    RequestClose(dpy, win);
    EXPECT_EQ(program->Wait(30000), 0) << program->Stderr();

    Probe probe = ProbeFile(listed[0]);
    EXPECT_GE(probe.seconds, 2.5) << listed[0];
    EXPECT_LE(probe.seconds, 6.0) << listed[0];
    EXPECT_NE(probe.streams.find("video"), std::string::npos);

    ExpectOneExpiredEntry(TempDirTest::ReadFile(log), "yesterday");

    const std::string left = TempDirTest::ReadFile(data / "timer-queue-job.xml");
    EXPECT_EQ(Count(left, "<dataRec "), 1u) << left;
    EXPECT_NE(left.find("name=\"every day\""), std::string::npos) << left;
}

// Ended while a scheduled recording runs: the program does not wait for the
// task's window to close, and the recording is finished and listed.
TEST_F(ScheduledRun, EndsWithinSecondsWhileATaskRecords) {
    ASSERT_NO_FATAL_FAILURE(Launch(DateXml("long", FromNow(30'000), 600'000, false)));
    auto recording = [&] {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(out, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file() && it->file_size() > 0) return true;
        return false;
    };
    ASSERT_TRUE(WaitUntil(recording, 90'000)) << program->Stderr();
    std::this_thread::sleep_for(std::chrono::seconds(2));

    // Ends within seconds: a run left waiting would hold it for minutes.
    kill(program->pid, SIGTERM);
    EXPECT_EQ(program->Wait(20'000), 0) << program->Stderr();
    EXPECT_EQ(ListedRecordings().size(), 1u);
}

// A task whose window begins during a recording the user started is logged
// as refused, and the user's recording goes on through the task's window.
TEST_F(ScheduledRun, TaskDuringTheUsersRecordingIsLoggedAndTheRecordingGoesOn) {
    ASSERT_NO_FATAL_FAILURE(Launch(DateXml("busy", FromNow(30'000), 4000, false)));
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(std::system("xdotool key ctrl+r"), 0);
    const std::string busy = U16("\"A task is currently in progress. Failed to launch the task now!\"");
    ASSERT_TRUE(WaitUntil([&] { return TempDirTest::ReadFile(log).find(busy) != std::string::npos; }, 90'000))
        << program->Stderr();
    EXPECT_NE(TempDirTest::ReadFile(log).find(U16("Task Name: \"busy\"")), std::string::npos);
    EXPECT_TRUE(ListedRecordings().empty()) << "the user's recording ended";
    ASSERT_EQ(std::system("xdotool key ctrl+r"), 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(WaitUntil([] { return !ListedRecordings().empty(); }, 30'000)) << program->Stderr();
    // One recording across the task's window: it began before and ended after.
    const std::vector<std::string> listed = ListedRecordings();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_GE(ProbeFile(listed[0]).seconds, seconds - 12) << listed[0];
    RequestClose(dpy, win);
    EXPECT_EQ(program->Wait(30'000), 0) << program->Stderr();
}

}  // namespace
