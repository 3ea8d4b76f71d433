// The action after an automatically stopped recording, on the real program,
// against a stand-in for logind on a private system bus: the recording ends
// by itself, the program finishes and lists the file, exits, and only then
// asks the system to shut down or hibernate.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/tests/ProgramRun.h"

using namespace ombrilo::shell::test;
namespace fs = std::filesystem;

namespace {

// The stand-in and its bus, for one test. The program started while it lives
// talks to it as its system bus.
struct FakeLogind {
    std::string dir, log, ready;
    pid_t pid = -1;
    explicit FakeLogind(bool refuse) {
        const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
        dir = tmp + "/ombrilo-logind-" + std::to_string(getpid());
        fs::remove_all(dir);
        fs::create_directories(dir);
        log = dir + "/calls.log";
        ready = dir + "/ready";
        setenv("FAKE_LOGIND_REFUSE", refuse ? "1" : "0", 1);
        const std::string script = std::string(OMBRILO_SOURCE_DIR) + "/shell/tests/fake-logind.py";
        const char* argv[] = {"/usr/bin/python3", script.c_str(), log.c_str(), ready.c_str(), nullptr};
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid = -1;
    }
    ~FakeLogind() {
        // Nothing started later may reach a system bus at all.
        setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir + "/gone").c_str(), 1);
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        fs::remove_all(dir);
    }
    // Serves; the program's system bus is then this one.
    bool Serve() {
        if (pid <= 0 || !WaitUntil([&] { return fs::exists(ready); }, 20000)) return false;
        setenv("DBUS_SYSTEM_BUS_ADDRESS", ReadFile(ready).c_str(), 1);
        return true;
    }
    // The calls in order, without their times.
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        std::istringstream in(ReadFile(log));
        for (std::string line; std::getline(in, line);) calls.push_back(line.substr(line.find(' ') + 1));
        return calls;
    }
    std::vector<std::string> PowerCalls() const {
        std::vector<std::string> out;
        for (const auto& c : Calls())
            if (c.rfind("Inhibit ", 0) != 0 && c.rfind("Released ", 0) != 0) out.push_back(c);
        return out;
    }
};

// setting.ini as text, whichever encoding the program saved it in.
std::string SettingsText(const fs::path& file) {
    std::string raw = ReadFile(file.string());
    if (raw.size() >= 2 && uint8_t(raw[0]) == 0xFF && uint8_t(raw[1]) == 0xFE) {
        std::string ascii;
        for (size_t i = 2; i + 1 < raw.size(); i += 2) ascii += raw[i];
        return ascii;
    }
    return raw;
}

struct PowerCase {
    const char* name;
    int action;                // auto_stop_ended_action: 1 hibernate, 2 shut down
    bool refuse;               // the stand-in answers the power call with an error
    bool userStops;            // stopped by the user before the limit
    const char* expectedCall;  // nullptr: no power call at all
};

class OmbriloPowerAction : public ::testing::TestWithParam<PowerCase> {};

TEST_P(OmbriloPowerAction, FollowsOnlyTheAutomaticStopAndComesAfterTheFileIsListed) {
    const PowerCase& c = GetParam();
    Display* dpy = OpenDisplay();
    ASSERT_NE(dpy, nullptr);
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(dataHome && configHome);
    fs::remove_all(fs::path(dataHome) / "Ombrilo");
    const fs::path settings = fs::path(configHome) / "Ombrilo" / "setting.ini";
    fs::create_directories(settings.parent_path());
    // A three-second stop, for this one recording; the user's stop comes
    // long before a one-minute one.
    std::ofstream(settings) << "[window]\nwindow_close_tip=0\nwindow_close_type=1\n[param]\nauto_stop_enable=1\n"
                               "auto_stop_enable_type=1\nauto_stop_type=1\nauto_stop_time="
                            << (c.userStops ? 60000 : 3000) << "\nauto_stop_ended_action=" << c.action << "\n";

    FakeLogind logind(c.refuse);
    ASSERT_TRUE(logind.Serve()) << ReadFile(logind.dir + "/system-bus.log");
    const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    Program program(tmp + "/ombrilo-power-" + std::to_string(getpid()) + ".err");
    ASSERT_GT(program.pid, 0);
    const std::string pid = std::to_string(program.pid);
    ASSERT_NE(WaitForWindow(dpy, "Vornhal Screen Recorder", 60000), 0u) << program.Stderr();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_EQ(std::system("xdotool key ctrl+r"), 0);

    if (c.userStops) {
        // The countdown (3 s), a little recording, then the user's stop.
        ASSERT_TRUE(WaitUntil([&] { return !logind.Calls().empty(); }, 30000)) << "no inhibitor while recording";
        std::this_thread::sleep_for(std::chrono::seconds(3));
        ASSERT_EQ(std::system("xdotool key ctrl+r"), 0);
        ASSERT_TRUE(WaitUntil([] { return !ListedRecordings().empty(); }, 60000)) << program.Stderr();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_EQ(program.Wait(0), -1) << "a recording the user stopped ended the program";
        kill(program.pid, SIGTERM);
    }
    // The automatic stop ends the recording and then the program by itself.
    EXPECT_EQ(program.Wait(120000), 0) << program.Stderr();
    const std::vector<std::string> listed = ListedRecordings();
    ASSERT_EQ(listed.size(), 1u) << program.Stderr();
    const Probe probe = ProbeFile(listed[0]);
    EXPECT_GE(probe.seconds, 2.0) << listed[0];
    if (!c.userStops) {
        EXPECT_LE(probe.seconds, 6.0) << listed[0];
    }
    EXPECT_NE(probe.streams.find("video"), std::string::npos) << probe.streams;
    // The settings were saved: this stop was for one recording only.
    const std::string saved = SettingsText(settings);
    EXPECT_NE(saved.find("auto_stop_enable=0"), std::string::npos) << saved;
    EXPECT_NE(saved.find("auto_stop_ended_action=" + std::to_string(c.action)), std::string::npos) << saved;

    // The sleep inhibitor was held by the program while it recorded and
    // given back when the recording stopped.
    const std::vector<std::string> calls = logind.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "Inhibit sleep:idle|Ombrilo|Recording|block pid=" + pid + " number=1") << calls[0];
    if (!c.expectedCall) {
        EXPECT_TRUE(logind.PowerCalls().empty()) << logind.PowerCalls()[0];
    } else {
        // One call, from the program, once its main window was gone, the
        // file listed and the inhibitor given back.
        EXPECT_EQ(logind.PowerCalls(), std::vector<std::string>{std::string(c.expectedCall) + " pid=" + pid +
                                                                " window=no listed=1 inhibiting=0"});
    }
    const bool warned = program.Stderr().find(
                            "the system refused the action after recording: "
                            "org.freedesktop.DBus.Error.AccessDenied") != std::string::npos;
    EXPECT_EQ(warned, c.refuse) << program.Stderr();
    fs::remove(settings);
    XCloseDisplay(dpy);
}

INSTANTIATE_TEST_SUITE_P(AfterStop, OmbriloPowerAction,
                         ::testing::Values(PowerCase{"ShutDown", 2, false, false, "PowerOff false"},
                                           PowerCase{"Hibernate", 1, false, false, "Hibernate false"},
                                           PowerCase{"RefusedShutDownIsReported", 2, true, false, "PowerOff false"},
                                           PowerCase{"UserStopMakesNoCall", 2, false, true, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
