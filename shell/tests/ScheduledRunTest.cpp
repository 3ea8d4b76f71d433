// The real program with a task file prepared before it starts: the task due
// shortly after launch records a file of its length without a countdown and
// the file is listed; the task whose time passed is logged; the daily task
// stays in the file after the program ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
namespace fs = std::filesystem;

namespace {

const char* kTitle = "Vornhal Screen Recorder";

SYSTEMTIME FromNow(int64_t ms) { return MsToLocalTime(LocalTimeToMs(GetNowLocalTime()) + ms); }

TEST(ScheduledRun, TaskRecordsWithoutCountdownIsListedAndTheTaskFileKeepsTheDailyOne) {
    Display* dpy = OpenDisplay();
    ASSERT_NE(dpy, nullptr);
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    const fs::path data = fs::path(dataHome) / "Ombrilo";
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    ASSERT_NE(stateHome, nullptr);
    const fs::path log = fs::path(stateHome) / "Ombrilo" / "timer-log.txt";
    fs::remove_all(data);
    fs::remove(log);
    fs::create_directories(data);
    // Due 15 s after launch for 4 s, a once task from yesterday, a daily one.
    const std::string tasks = TaskFile(DateXml("soon", FromNow(15'000), 4000, false) +
                                       DateXml("yesterday", FromNow(-86'400'000), 60'000, false) +
                                       DateXml("every day", FromNow(6 * kHour), 60'000, true));
    std::ofstream(data / "timer-queue-job.xml", std::ios::binary) << tasks;

    SetCloseExits();
    const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    Program program(tmp + "/ombrilo-scheduled-" + std::to_string(getpid()) + ".err");
    ASSERT_GT(program.pid, 0);
    Window win = WaitForWindow(dpy, kTitle, 60000);
    ASSERT_NE(win, 0u) << program.Stderr();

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
    ASSERT_EQ(listed.size(), 1u) << program.Stderr();

    RequestClose(dpy, win);
    EXPECT_EQ(program.Wait(30000), 0) << program.Stderr();
    XCloseDisplay(dpy);

    Probe probe = ProbeFile(listed[0]);
    EXPECT_GE(probe.seconds, 2.5) << listed[0];
    EXPECT_LE(probe.seconds, 6.0) << listed[0];
    EXPECT_NE(probe.streams.find("video"), std::string::npos);

    ExpectOneExpiredEntry(TempDirTest::ReadFile(log), "yesterday");

    const std::string left = TempDirTest::ReadFile(data / "timer-queue-job.xml");
    EXPECT_EQ(Count(left, "<dataRec "), 1u) << left;
    EXPECT_NE(left.find("name=\"every day\""), std::string::npos) << left;
}

}  // namespace
