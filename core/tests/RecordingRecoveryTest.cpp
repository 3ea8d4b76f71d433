// Recordings left behind by a recorder that was killed: the journal names
// them, the recovery pass at the next start repairs their headers, lists
// them with their real duration and counts them.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/StrConv.h"
#include "core/AdapterListFile.h"
#include "core/RecordingRecovery.h"
#include "engine/RecordingJournal.h"
#include "platform/modules/testkit/MediaCheck.h"

extern char** environ;

namespace fs = std::filesystem;
using ombrilo::engine::RecordingJournal;
using namespace ombrilo::testkit;

namespace {

fs::path NewFolder() {
    char tmpl[] = "/tmp/recovery-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    return dir ? fs::path(dir) : fs::path();
}

// What a file holds: the duration its header claims, and the video that is
// really there (the time of its last packet, when its frames decode).
struct Kept {
    bool probed = false;
    double header = -1;
    double video = 0;
};

Kept Measure(const std::string& path) {
    Kept k;
    const ProbeResult p = Probe(path);
    k.probed = p.ok;
    k.header = p.ok ? p.duration : -1;
    const std::vector<double> times = p.ok ? PacketTimes(path, "video") : std::vector<double>();
    if (!times.empty() && DecodedVideoFrames(path) > 0) k.video = times.back();
    return k;
}

// Runs the helper recorder into path with its own state folder, lets it
// record for ms and kills it. False if it never started recording.
bool RecordAndKill(const std::string& path, const fs::path& stateHome, int ms) {
    int out[2];
    if (pipe(out) != 0) return false;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("XDG_STATE_HOME=", 0) != 0) env.push_back(*e);
    env.push_back("XDG_STATE_HOME=" + stateHome.string());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::string helper = RECORD_HELPER;
    std::string arg = path;
    char* argv[] = {helper.data(), arg.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, helper.c_str(), &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return false;
    }
    char buf[64] = {};
    const ssize_t n = read(out[0], buf, sizeof(buf) - 1);  // "recording", or nothing when it failed
    close(out[0]);
    if (n > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return n > 0 && WIFSIGNALED(status);
}

// A process id that nobody holds: a child that has ended and been reaped.
pid_t DeadPid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

}  // namespace

// The journal holds any name (line breaks, non-ASCII) and keeps its order;
// a file named there that is gone is dropped by the recovery, not listed.
TEST(RecordingRecovery, JournalNamesAndGoneFiles) {
    const fs::path dir = NewFolder();
    ASSERT_FALSE(dir.empty());
    RecordingJournal journal((dir / "state" / "recordings-in-progress").string());
    const std::string odd = (dir / "Видео 2\nline\\x.mp4").string();
    EXPECT_TRUE(journal.Add((dir / "a.mp4").string()));
    EXPECT_TRUE(journal.Add(odd));
    EXPECT_TRUE(journal.Add((dir / "a.mp4").string()));  // once only
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{(dir / "a.mp4").string(), odd}));
    EXPECT_TRUE(journal.Remove((dir / "a.mp4").string()));
    EXPECT_EQ(journal.Entries(), std::vector<std::string>{odd});

    CAdapterListFile list(StrU82W((dir / "data-info-files.xml").string()));
    EXPECT_TRUE(ombrilo::core::RecoverInterruptedRecordings(list, journal).empty());
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_TRUE(journal.Entries().empty());
    fs::remove_all(dir);
}

// Every container of the settings: a recording killed mid-way is found
// again, repaired where the container allows, listed with its duration, and
// counted once. OMBRILO_CRASH_SECONDS sets how long each one records (4 s
// by default); the seconds kept before and after the repair are printed.
TEST(RecordingRecovery, KilledRecordingsAreRepairedAndListed) {
    const char* secondsEnv = std::getenv("OMBRILO_CRASH_SECONDS");
    const double seconds = secondsEnv ? std::atof(secondsEnv) : 4.0;
    struct Case {
        const char* ext;
        // Seconds the repaired file may lack of what was recorded.
        double maxLost;
        bool crashSafe = false;
    };
    // A killed MP4, MOV or Matroska loses its last fragment or cluster (up
    // to a second) and what the encoder held; a busy machine adds to that.
    const Case cases[] = {
        {"mp4", 2.0}, {"mov", 2.0}, {"flv", 1.0}, {"mkv", 2.0},       {"avi", 1.0},
        {"wmv", 1.0}, {"ts", 1.0},  {"gif", 2.0}, {"wtv", 2.0, true},
    };
    const fs::path dir = NewFolder();
    ASSERT_FALSE(dir.empty());
    const fs::path state = dir / "state";
    RecordingJournal journal((state / "Ombrilo" / "recordings-in-progress").string());
    CAdapterListFile list(StrU82W((dir / "data-info-files.xml").string()));
    std::printf("container | recorded s | before repair: header s, video s | after: header s, video s\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        const std::string path = (dir / (std::string("crash 录像.") + c.ext)).string();
        ASSERT_TRUE(RecordAndKill(path, state, static_cast<int>(seconds * 1000))) << "the recorder did not start";
        // WTV is recorded into a crash-safe file beside it.
        const std::string written = c.crashSafe ? path + ".recording.mkv" : path;
        ASSERT_EQ(journal.Entries(), std::vector<std::string>{written}) << "the journal does not name the file";
        const Kept before = Measure(written);
        // What an earlier repair, killed midway, left beside the file.
        const fs::path stale =
            dir / ("." + fs::path(path).filename().string() + ".repair-" + std::to_string(DeadPid()));
        std::ofstream(stale) << "half a repair";

        const auto found = ombrilo::core::RecoverInterruptedRecordings(list, journal);
        EXPECT_TRUE(journal.Entries().empty());
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].path, StrU82W(path));
        const Kept after = Measure(path);
        std::printf("%s | %.1f | %.2f, %.2f | %.2f, %.2f\n", c.ext, seconds, before.header, before.video, after.header,
                    after.video);

        ASSERT_TRUE(after.probed);
        EXPECT_TRUE(found[0].repaired);
        EXPECT_GE(after.video, seconds - c.maxLost);
        // The header tells the duration that is there.
        EXPECT_NEAR(after.header, after.video, 0.5);
        bool listed = false;
        for (const CRecFileItem& item : list.GetItems())
            if (item.path == StrU82W(path)) {
                listed = true;
                EXPECT_NEAR(static_cast<double>(item.duration), after.header, 1.0);
            }
        EXPECT_TRUE(listed);
        EXPECT_FALSE(fs::exists(path + ".recording.mkv"));
        // No repair file stays behind.
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".repair-"), std::string::npos) << e.path();
    }
    EXPECT_EQ(ombrilo::core::RecoveredRecordingsText(1), L"已恢复 1 个因程序崩溃而中断的录制");
    EXPECT_EQ(ombrilo::core::RecoveredRecordingsText(3), L"已恢复 3 个因程序崩溃而中断的录制");
    if (!std::getenv("OMBRILO_KEEP_TEST_FILES")) fs::remove_all(dir);
}
