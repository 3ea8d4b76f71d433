// The program as a user meets it: started on the session's display, its main
// window comes up, a second start hands over to it, and closing the window
// ends it with exit code 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "shell/tests/ProgramRun.h"

using namespace ombrilo::shell::test;

namespace {

// The caption's close button (30x30, 40 px from the right edge, 5 px down).
void ClickCloseButton(Window w, int width) {
    const std::string cmd =
        "xdotool mousemove --window " + std::to_string(w) + " " + std::to_string(width - 25) + " 20 click 1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

struct CloseCase {
    const char* name;
    bool viaButton;
};

class OmbriloRun : public ::testing::TestWithParam<CloseCase> {};

const char* kTitle = "Vornhal Screen Recorder";

TEST_P(OmbriloRun, ShowsTheMainWindowActivatesItForASecondStartAndEndsCleanlyOnClose) {
    Display* dpy = OpenDisplay();
    ASSERT_NE(dpy, nullptr);
    const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    // The session's data home is private: start without the data folder.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    const std::filesystem::path dataFolder = std::filesystem::path(dataHome) / "Ombrilo";
    std::filesystem::remove_all(dataFolder);
    SetCloseExits();
    Program first(tmp + "/ombrilo-first-" + std::to_string(getpid()) + ".err");
    ASSERT_GT(first.pid, 0);
    Window win = WaitForWindow(dpy, kTitle, 60000);
    ASSERT_NE(win, 0u) << first.Stderr();
    EXPECT_TRUE(std::filesystem::is_directory(dataFolder / "watermark")) << dataFolder;
    // Temporary files go to the cache folder.
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    ASSERT_NE(cacheHome, nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(cacheHome) / "Ombrilo" / "temp"));
    XWindowAttributes wa{};
    ASSERT_TRUE(XGetWindowAttributes(dpy, win, &wa));
    EXPECT_GE(wa.width, 902);
    EXPECT_GE(wa.height, 502);

    {
        // A second start hands over to the first and ends at once.
        Program second(tmp + "/ombrilo-second-" + std::to_string(getpid()) + ".err");
        ASSERT_GT(second.pid, 0);
        EXPECT_EQ(second.Wait(20000), 0) << second.Stderr();
    }
    EXPECT_EQ(first.Wait(0), -1) << "the first instance ended when the second started";

    if (GetParam().viaButton)
        ClickCloseButton(win, wa.width);
    else
        RequestClose(dpy, win);
    EXPECT_EQ(first.Wait(30000), 0) << first.Stderr();
    EXPECT_EQ(FindWindow(dpy, DefaultRootWindow(dpy), kTitle), 0u);
    XCloseDisplay(dpy);
}

// A copy of the program without its capture modules cannot record: it says
// why in a tip, and the main window still comes up once that is closed.
TEST(OmbriloRunFailure, WithoutCaptureModulesItShowsTheErrorAndGoesOn) {
    Display* dpy = OpenDisplay();
    ASSERT_NE(dpy, nullptr);
    const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    const std::string dir = tmp + "/ombrilo-bare-" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "' && cp '" + kProgram + "' '" + dir + "/'").c_str()), 0);
    Program bare(dir + "/stderr.txt", dir + "/ombrilo");
    ASSERT_GT(bare.pid, 0);
    Window box = WaitForWindow(dpy, "Tips", 60000);
    ASSERT_NE(box, 0u) << bare.Stderr();
    EXPECT_EQ(bare.Wait(0), -1) << "it ended before the message was closed";
    // Without its helpers beside it, the first run's graphics check fails
    // too: every tip is closed in turn until the main window shows.
    Window win = 0;
    for (int i = 0; i < 5 && box && !win; ++i) {
        RequestClose(dpy, box);
        win = WaitForWindow(dpy, kTitle, 5000);
        if (!win) box = WaitForWindow(dpy, "Tips", 30000);
    }
    EXPECT_NE(win, 0u) << bare.Stderr();
    // Ended as the desktop would (closing asks first on a first run).
    kill(bare.pid, SIGTERM);
    EXPECT_EQ(bare.Wait(30000), 0) << bare.Stderr();
    std::system(("rm -rf '" + dir + "'").c_str());
    XCloseDisplay(dpy);
}

// A crash (here a SIGSEGV from outside) leaves a report in the state folder:
// the version, the stacks of the program's threads and the log's last lines.
// The next start offers to show it once.
TEST(OmbriloCrash, ACrashLeavesAReportThatTheNextStartOffersOnce) {
    Display* dpy = OpenDisplay();
    ASSERT_NE(dpy, nullptr);
    const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    ASSERT_NE(stateHome, nullptr);
    const std::filesystem::path crashes = std::filesystem::path(stateHome) / "Ombrilo" / "crash";
    std::filesystem::remove_all(crashes);
    SetCloseExits();
    pid_t crashedPid = 0;
    {
        Program first(tmp + "/ombrilo-crash-" + std::to_string(getpid()) + ".err");
        ASSERT_GT(first.pid, 0);
        ASSERT_NE(WaitForWindow(dpy, kTitle, 60000), 0u) << first.Stderr();
        crashedPid = first.pid;
        kill(first.pid, SIGSEGV);
        EXPECT_EQ(first.Wait(30000), 128 + SIGSEGV) << first.Stderr();
    }
    const std::filesystem::path report = crashes / ("crash-" + std::to_string(crashedPid) + ".txt");
    ASSERT_TRUE(std::filesystem::exists(report)) << report;
    const std::string text = ReadFile(report.string());
    EXPECT_EQ(text.rfind("signal=11 ", 0), 0u) << text;
    EXPECT_NE(text.find("\nversion=4.0.1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n-- crashed thread "), std::string::npos) << text;
    EXPECT_NE(text.find("\n-- thread "), std::string::npos) << text;
    const size_t tail = text.find("\n-- log tail --\n");
    ASSERT_NE(tail, std::string::npos) << text;
    EXPECT_NE(text.find("start-up: ", tail), std::string::npos) << text;

    // The next start says so in a tip; closing it leaves the report, seen.
    for (bool offered : {true, false}) {
        SCOPED_TRACE(offered ? "first start after the crash" : "the start after that");
        Program next(tmp + "/ombrilo-after-crash-" + std::to_string(getpid()) + ".err");
        ASSERT_GT(next.pid, 0);
        Window main = WaitForWindow(dpy, kTitle, 60000);
        ASSERT_NE(main, 0u) << next.Stderr();
        Window tip = WaitForWindow(dpy, "Tips", offered ? 30000 : 3000);
        EXPECT_EQ(tip != 0, offered);
        if (tip) {
            RequestClose(dpy, tip);
            WaitGone(dpy, "Tips", 10000);
        }
        RequestClose(dpy, main);
        EXPECT_EQ(next.Wait(30000), 0) << next.Stderr();
    }
    EXPECT_FALSE(std::filesystem::exists(report));
    EXPECT_TRUE(std::filesystem::exists(crashes / ("seen-crash-" + std::to_string(crashedPid) + ".txt")));
    XCloseDisplay(dpy);
}

// -h/--help and -V/--version answer on stdout without a display; a wrong
// argument gets the usage on stderr and exit code 2; the program's own
// "/name=value" options are taken. Without a display, or with one that
// cannot be reached, the program says so in one line and ends with 1.
TEST(OmbriloArgs, HelpVersionUnknownOptionsAndNoDisplay) {
    const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    // A display number with no server behind it.
    std::string deadDisplay;
    for (int n = 90; n < 200 && deadDisplay.empty(); ++n)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            deadDisplay = ":" + std::to_string(n);
    ASSERT_FALSE(deadDisplay.empty());
    const std::string usage = "Usage: ombrilo [-h | --help] [-V | --version] [/promoteurl=ADDRESS]\n";
    const std::string noDisplay = "ombrilo: needs an X11 display (DISPLAY is not set).\n";
    const struct {
        std::vector<std::string> args;
        const char* display;  // nullptr: unset; "": the session's
        int exitCode;
        std::string out;  // what stdout starts with
        std::string err;  // what stderr starts with
    } cases[] = {
        {{"--help"}, nullptr, 0, usage, ""},
        {{"-h"}, nullptr, 0, usage, ""},
        {{"--version"}, nullptr, 0, "ombrilo 4.0.1\n", ""},
        {{"-V"}, nullptr, 0, "ombrilo 4.0.1\n", ""},
        {{"--help"}, "", 0, usage, ""},
        {{}, nullptr, 1, "", noDisplay},
        {{"--bogus"}, "", 2, "", "ombrilo: unknown option '--bogus'\n" + usage},
        {{"-x"}, nullptr, 2, "", "ombrilo: unknown option '-x'\n" + usage},
        {{"word"}, "", 2, "", "ombrilo: unknown option 'word'\n" + usage},
        {{"/promoteurl"}, "", 2, "", "ombrilo: unknown option '/promoteurl'\n" + usage},
        {{"/promoteurl=http://example.invalid/a b", "--bogus"}, "", 2, "", "ombrilo: unknown option '--bogus'\n"},
        // Taken: the program goes on to look for its display.
        {{"/promoteurl=http://example.invalid/a b"}, nullptr, 1, "", noDisplay},
        {{"/PromoteUrl="}, nullptr, 1, "", noDisplay},
        {{}, deadDisplay.c_str(), 1, "", "ombrilo: cannot open display " + deadDisplay + "\n"},
        {{"/promoteurl=x"}, deadDisplay.c_str(), 1, "", "ombrilo: cannot open display " + deadDisplay + "\n"},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const auto& a : c.args) name += a + " ";
        SCOPED_TRACE(name + (c.display ? (*c.display ? c.display : "(session display)") : "(no display)"));
        if (!c.display)
            unsetenv("DISPLAY");
        else if (*c.display)
            setenv("DISPLAY", c.display, 1);
        Program p(tmp + "/ombrilo-args-" + std::to_string(getpid()) + ".err", kProgram, c.args);
        setenv("DISPLAY", display.c_str(), 1);
        ASSERT_GT(p.pid, 0);
        EXPECT_EQ(p.Wait(20000), c.exitCode);
        const std::string out = p.Stdout(), err = p.Stderr();
        EXPECT_EQ(out.substr(0, c.out.size()), c.out) << out;
        if (c.out.empty()) {
            EXPECT_EQ(out, "");
        }
        EXPECT_EQ(err.substr(0, c.err.size()), c.err) << err;
        if (c.err.empty()) {
            EXPECT_EQ(err, "");
        }
        // Never Qt's own abort.
        EXPECT_EQ(err.find("Reinstalling"), std::string::npos) << err;
    }
}

// An instance lock that cannot be taken (here a folder in its place) must
// not let a second instance start beside a first: the program says why and
// ends with 1 without showing its main window.
TEST(OmbriloInstanceLock, AnUnusableLockRefusesTheStart) {
    Display* dpy = OpenDisplay();
    ASSERT_NE(dpy, nullptr);
    const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    const std::filesystem::path lock = std::filesystem::path(runtime) / "Ombrilo.lock";
    std::filesystem::remove_all(lock);
    std::filesystem::create_directory(lock);
    SetCloseExits();
    Program p(tmp + "/ombrilo-lock-" + std::to_string(getpid()) + ".err");
    ASSERT_GT(p.pid, 0);
    Window tip = WaitForWindow(dpy, "Tips", 60000);
    ASSERT_NE(tip, 0u) << p.Stderr();
    EXPECT_EQ(FindWindow(dpy, DefaultRootWindow(dpy), kTitle), 0u);
    EXPECT_NE(p.Stderr().find("the instance lock cannot be taken: " + lock.string()), std::string::npos) << p.Stderr();
    RequestClose(dpy, tip);
    EXPECT_EQ(p.Wait(30000), 1) << p.Stderr();
    EXPECT_EQ(FindWindow(dpy, DefaultRootWindow(dpy), kTitle), 0u);
    std::filesystem::remove_all(lock);
    XCloseDisplay(dpy);
}

// The desktop ends the program while the output folder's picker is open
// over the settings dialog (the picker runs its own loop inside the
// dialog's): every window goes and the process ends with 0.
TEST(OmbriloSignals, EndingWithTheFolderPickerOpenEndsTheProcess) {
    Display* dpy = OpenDisplay();
    ASSERT_NE(dpy, nullptr);
    const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    SetCloseExits();
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        Program p(tmp + "/ombrilo-picker-" + std::to_string(getpid()) + ".err");
        ASSERT_GT(p.pid, 0);
        Window win = WaitForWindow(dpy, kTitle, 60000);
        ASSERT_NE(win, 0u) << p.Stderr();
        // "More settings" on the recording page, then the output folder's "...".
        Window settings = 0;
        for (int i = 0; i < 5 && !settings; ++i) {
            std::system(("xdotool mousemove --window " + std::to_string(win) + " 450 301 click 1").c_str());
            settings = WaitForWindow(dpy, "Settings", 5000);
        }
        ASSERT_NE(settings, 0u) << p.Stderr();
        Window picker = 0;
        for (int i = 0; i < 5 && !picker; ++i) {
            std::system(("xdotool mousemove --window " + std::to_string(settings) + " 509 121 click 1").c_str());
            picker = WaitForWindow(dpy, "Find Directory", 5000);
        }
        ASSERT_NE(picker, 0u) << p.Stderr();
        // The main window in front, the picker behind it.
        std::system(("xdotool windowactivate " + std::to_string(win) + " 2>/dev/null").c_str());
        kill(p.pid, sig);
        EXPECT_EQ(p.Wait(30000), 0) << p.Stderr();
        WaitGone(dpy, kTitle, 5000);
        EXPECT_EQ(FindWindow(dpy, DefaultRootWindow(dpy), kTitle), 0u);
        EXPECT_EQ(FindWindow(dpy, DefaultRootWindow(dpy), "Find Directory"), 0u);
    }
    XCloseDisplay(dpy);
}

// ------------------------------------------------------------ the splash
// The program is copied into a folder of its own with a fake splash program
// beside it, where it looks for its splash; the capture modules are linked in.

const char* kFakeSplash = R"(#!/usr/bin/python3
import os, socket, subprocess, sys, time
def note(text):
    with open(os.environ["FAKE_SPLASH_LOG"], "a") as f:
        f.write("%.3f %s\n" % (time.monotonic(), text))
args = sys.argv[1:]
opts = dict(zip(args[0::2], args[1::2]))
mode = os.environ.get("FAKE_SPLASH_MODE", "good")
note("pid:%d" % os.getpid())
note("pidarg:%s" % opts.get("--pid", ""))
name = opts["--pipename"].replace("\\", "/").rsplit("/", 1)[-1]
sock = socket.socket(socket.AF_UNIX)
for _ in range(200):
    try:
        sock.connect(os.path.join(os.environ["XDG_RUNTIME_DIR"], name))
        break
    except OSError:
        time.sleep(0.05)
if mode == "six":
    sock.sendall(b"OMBLD!")
elif mode != "silent":
    sock.sendall(b"OMBLD")
note("greeted")
if mode in ("six", "silent"):
    time.sleep(120)
buf = b""
while True:
    data = sock.recv(1024)
    if not data:
        note("closed")
        break
    buf += data
    while b"\n" in buf:
        line, buf = buf.split(b"\n", 1)
        note("line:" + line.decode())
        if line == b"exit:":
            seen = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Vornhal Screen Recorder$"],
                                  capture_output=True).stdout.strip()
            note("window-at-exit:" + ("mapped" if seen else "none"))
            if mode == "good":
                sys.exit(0)
time.sleep(120)
)";

double MonotonicNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Alive and not a zombie left for a reaper.
bool ProcessAlive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

struct SplashFolder {
    std::string dir, log;
    explicit SplashFolder(const std::string& mode) {
        const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
        dir = tmp + "/ombrilo-splash-" + mode + "-" + std::to_string(getpid());
        log = dir + "/splash.log";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string bin = OMBRILO_BIN_DIR;
        std::error_code ec;
        std::filesystem::create_hard_link(kProgram, dir + "/ombrilo", ec);
        if (ec) std::filesystem::copy_file(kProgram, dir + "/ombrilo");
        std::filesystem::create_directory_symlink(bin + "/CaptureModule", dir + "/CaptureModule");
        std::ofstream(dir + "/VexoSetupLoading") << kFakeSplash;
        std::filesystem::permissions(dir + "/VexoSetupLoading", std::filesystem::perms::owner_all);
        setenv("FAKE_SPLASH_LOG", log.c_str(), 1);
        setenv("FAKE_SPLASH_MODE", mode.c_str(), 1);
        // A settings file of an earlier run skips the first run's graphics check.
        const std::filesystem::path config = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Ombrilo";
        std::filesystem::create_directories(config);
        settingIni = config / "setting.ini";
        std::ofstream(settingIni) << "[window]\nwindow_close_tip=0\nwindow_close_type=1\n";
    }
    ~SplashFolder() {
        std::filesystem::remove_all(dir);
        std::filesystem::remove(settingIni);
    }
    std::filesystem::path settingIni;
    // The fake's notes without their times, and the time of the first note
    // that starts with `prefix` (0 when none).
    std::vector<std::string> Notes() const {
        std::vector<std::string> notes;
        std::istringstream in(ReadFile(log));
        for (std::string line; std::getline(in, line);) notes.push_back(line.substr(line.find(' ') + 1));
        return notes;
    }
    double TimeOf(const std::string& prefix) const {
        std::istringstream in(ReadFile(log));
        for (std::string line; std::getline(in, line);)
            if (line.compare(line.find(' ') + 1, prefix.size(), prefix) == 0) return std::stod(line);
        return 0;
    }
    pid_t SplashPid() const {
        for (const auto& n : Notes())
            if (n.rfind("pid:", 0) == 0) return pid_t(std::stol(n.substr(4)));
        return 0;
    }
    bool WaitForNote(const std::string& prefix, int ms) const {
        for (int waited = 0; waited < ms; waited += 50) {
            if (TimeOf(prefix) > 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

// The splash hears the start-up in order and the main window maps only
// after "exit:".
TEST(OmbriloSplash, HearsTheStartupInOrderBeforeTheMainWindowMaps) {
    Display* dpy = OpenDisplay();
    ASSERT_NE(dpy, nullptr);
    SplashFolder folder("good");
    Program program(folder.dir + "/stderr.txt", folder.dir + "/ombrilo");
    ASSERT_GT(program.pid, 0);
    Window win = WaitForWindow(dpy, kTitle, 60000);
    ASSERT_NE(win, 0u) << program.Stderr();
    ASSERT_TRUE(folder.WaitForNote("window-at-exit:", 10000)) << ReadFile(folder.log);

    std::vector<std::string> heard;
    std::string windowAtExit;
    for (const auto& n : folder.Notes()) {
        if (n.rfind("line:", 0) == 0) heard.push_back(n.substr(5));
        if (n.rfind("window-at-exit:", 0) == 0) windowAtExit = n.substr(15);
        if (n.rfind("pidarg:", 0) == 0) {
            EXPECT_EQ(n.substr(7), std::to_string(program.pid));
        }
    }
    const std::vector<std::string> expected{
        "state:The program is launching...", "progress:30", "progress:60", "progress:80", "progress:100", "exit:"};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(windowAtExit, "none");
    RequestClose(dpy, win);
    XCloseDisplay(dpy);
}

// A splash that greets wrongly (six bytes) or not at all is ended after the
// five-second budget, and one that ignores "exit:" after a short wait; the
// main window comes up every time.
TEST(OmbriloSplash, AFaultySplashIsEndedAndTheMainWindowStillComesUp) {
    Display* dpy = OpenDisplay();
    ASSERT_NE(dpy, nullptr);
    for (const char* mode : {"six", "silent", "hang"}) {
        SCOPED_TRACE(mode);
        SplashFolder folder(mode);
        Program program(folder.dir + "/stderr.txt", folder.dir + "/ombrilo");
        ASSERT_GT(program.pid, 0);
        Window win = WaitForWindow(dpy, kTitle, 60000);
        const double shown = MonotonicNow();
        ASSERT_NE(win, 0u) << program.Stderr();
        const pid_t splash = folder.SplashPid();
        ASSERT_GT(splash, 0) << ReadFile(folder.log);
        EXPECT_FALSE(ProcessAlive(splash)) << "the splash still runs beside the main window";
        if (std::string(mode) != "hang") {
            // Not cut short: the whole budget passed before giving up.
            EXPECT_GE(shown - folder.TimeOf("greeted"), 4.5) << ReadFile(folder.log);
            EXPECT_EQ(folder.TimeOf("line:"), 0) << ReadFile(folder.log);
        } else {
            EXPECT_GT(folder.TimeOf("line:exit:"), 0) << ReadFile(folder.log);
        }
        RequestClose(dpy, win);
        EXPECT_EQ(program.Wait(30000), 0) << program.Stderr();
        WaitGone(dpy, kTitle, 10000);
    }
    XCloseDisplay(dpy);
}

// Killing the program outright takes its splash down with it.
TEST(OmbriloSplash, KillingTheProgramEndsTheSplash) {
    SplashFolder folder("stay");
    Program program(folder.dir + "/stderr.txt", folder.dir + "/ombrilo");
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(folder.WaitForNote("greeted", 60000)) << program.Stderr();
    const pid_t splash = folder.SplashPid();
    ASSERT_GT(splash, 0);
    ASSERT_TRUE(ProcessAlive(splash));
    kill(program.pid, SIGKILL);
    EXPECT_EQ(program.Wait(10000), 128 + SIGKILL);
    bool gone = false;
    for (int waited = 0; waited < 5000 && !gone; waited += 50) {
        gone = !ProcessAlive(splash);
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(gone) << "the splash outlived the program";
    if (!gone) kill(splash, SIGKILL);
}

// Closed to the tray (minimised where no tray host runs), the first
// instance comes back and takes the focus when the program is started again;
// SIGTERM then ends it like its exit command.
TEST(OmbriloSecondStart, BringsBackAndActivatesAHiddenFirstInstance) {
    Display* dpy = OpenDisplay();
    ASSERT_NE(dpy, nullptr);
    const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    const std::filesystem::path config = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Ombrilo";
    std::filesystem::create_directories(config);
    std::ofstream(config / "setting.ini") << "[window]\nwindow_close_tip=0\nwindow_close_type=0\n";
    Program first(tmp + "/ombrilo-hidden-" + std::to_string(getpid()) + ".err");
    ASSERT_GT(first.pid, 0);
    Window win = WaitForWindow(dpy, kTitle, 60000);
    ASSERT_NE(win, 0u) << first.Stderr();
    RequestClose(dpy, win);
    for (int waited = 0; waited < 10000 && Viewable(dpy, win); waited += 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_FALSE(Viewable(dpy, win)) << "closing did not put the window away";
    EXPECT_EQ(first.Wait(0), -1);

    Program second(tmp + "/ombrilo-again-" + std::to_string(getpid()) + ".err");
    ASSERT_GT(second.pid, 0);
    EXPECT_EQ(second.Wait(20000), 0) << second.Stderr();
    bool back = false;
    for (int waited = 0; waited < 10000 && !back; waited += 100) {
        back = Viewable(dpy, win) && ActiveWindow(dpy) == win;
        if (!back) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(back) << "viewable " << Viewable(dpy, win) << ", active window " << ActiveWindow(dpy);

    kill(first.pid, SIGTERM);
    EXPECT_EQ(first.Wait(30000), 0) << first.Stderr();
    std::filesystem::remove(config / "setting.ini");
    XCloseDisplay(dpy);
}

// A user records from the main window: the start button (or the start hot
// key) minimises the window, the countdown runs, the recording goes on until
// it is stopped (by the hot key, or by the desktop ending the program), and
// the finished file is listed and plays.
struct RecordCase {
    const char* name;
    bool startByButton;
    bool stopBySigterm;
    // Run under strace: with the default configuration nothing may be
    // connected to over the network.
    bool traceNetwork = false;
};

class OmbriloRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(OmbriloRecord, TheFileIsFinishedListedAndPlays) {
    Display* dpy = OpenDisplay();
    ASSERT_NE(dpy, nullptr);
    const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    std::filesystem::remove_all(std::filesystem::path(dataHome) / "Ombrilo");
    SetCloseExits();
    const std::string trace = tmp + "/ombrilo-connect-" + std::to_string(getpid()) + ".txt";
    const std::string wrapper = tmp + "/ombrilo-traced-" + std::to_string(getpid()) + ".sh";
    if (GetParam().traceNetwork) {
        std::ofstream(wrapper) << "#!/bin/sh\nexec strace -f -qq --seccomp-bpf -e trace=connect -o '" << trace << "' '"
                               << kProgram << "'\n";
        std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
    }
    Program program(tmp + "/ombrilo-record-" + std::to_string(getpid()) + ".err",
                    GetParam().traceNetwork ? wrapper : kProgram);
    ASSERT_GT(program.pid, 0);
    Window win = WaitForWindow(dpy, kTitle, 60000);
    ASSERT_NE(win, 0u) << program.Stderr();
    std::this_thread::sleep_for(std::chrono::seconds(1));

    // The record bar's start button sits at the left of the bar below the
    // caption; the start hot key is ctrl + R.
    const std::string start = GetParam().startByButton
                                  ? "xdotool mousemove --window " + std::to_string(win) + " 44 80 click 1"
                                  : std::string("xdotool key ctrl+r");
    ASSERT_EQ(std::system(start.c_str()), 0);
    ASSERT_TRUE(WaitUntil([&] { return FindWindow(dpy, DefaultRootWindow(dpy), kTitle) == 0; }, 30000))
        << "the main window stayed up\n"
        << program.Stderr();
    // The countdown (3 s), then a few seconds of recording.
    std::this_thread::sleep_for(std::chrono::seconds(7));
    EXPECT_TRUE(ListedRecordings().empty()) << "a file was listed before the recording stopped";

    if (GetParam().stopBySigterm) {
        // Under strace the program is the tracer's child (strace keeps
        // termination signals to itself and exits with the program's code).
        if (GetParam().traceNetwork)
            std::system(("pkill -TERM -P " + std::to_string(program.pid)).c_str());
        else
            kill(program.pid, SIGTERM);
    } else {
        ASSERT_EQ(std::system("xdotool key ctrl+r"), 0);
        ASSERT_TRUE(WaitUntil([] { return !ListedRecordings().empty(); }, 60000)) << program.Stderr();
        EXPECT_EQ(program.Wait(0), -1) << "stopping the recording ended the program";
        kill(program.pid, SIGTERM);
    }
    EXPECT_EQ(program.Wait(60000), 0) << program.Stderr();

    const std::vector<std::string> listed = ListedRecordings();
    ASSERT_EQ(listed.size(), 1u);
    ASSERT_TRUE(std::filesystem::exists(listed[0])) << listed[0];
    const Probe probe = ProbeFile(listed[0]);
    EXPECT_GE(probe.seconds, 2.0) << listed[0];
    EXPECT_NE(probe.streams.find("video"), std::string::npos) << probe.streams;
    EXPECT_NE(probe.streams.find("audio"), std::string::npos) << probe.streams;
    if (GetParam().traceNetwork) {
        std::ifstream f(trace);
        std::stringstream calls;
        calls << f.rdbuf();
        EXPECT_NE(calls.str().find("AF_UNIX"), std::string::npos) << "the trace saw no connection at all";
        EXPECT_EQ(calls.str().find("AF_INET"), std::string::npos) << calls.str();
        std::filesystem::remove(trace);
        std::filesystem::remove(wrapper);
    }
    XCloseDisplay(dpy);
}

// The time of day of a log line ("2026-12-18 03:05:45.050 [area] ..."), and now, in local time as the log writes it.
double SecondsOfDay(const std::string& line) {
    int h = 0, m = 0;
    double sec = 0;
    if (line.size() < 23 || std::sscanf(line.c_str() + 11, "%d:%d:%lf", &h, &m, &sec) != 3) return -1;
    return h * 3600 + m * 60 + sec;
}

double SecondsOfDayNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    const double frac = std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(t)).count();
    return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec + frac;
}

// Left minimised, the program idles libobs's video at a low frame rate; a
// recording started from there by the hot key gets the full rate back before
// its countdown: the countdown is not stretched, and the file holds the whole
// recording at the recording's frame rate.
TEST(OmbriloIdle, AHotkeyRecordingFromTheMinimisedIdleProgramKeepsItsLengthAndRate) {
    Display* dpy = OpenDisplay();
    ASSERT_NE(dpy, nullptr);
    const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    ASSERT_NE(dataHome, nullptr);
    ASSERT_NE(stateHome, nullptr);
    std::filesystem::remove_all(std::filesystem::path(dataHome) / "Ombrilo");
    SetCloseExits();
    // Only what this run writes to the log, which earlier runs appended to.
    const std::string logPath = (std::filesystem::path(stateHome) / "Ombrilo" / "ombrilo.log").string();
    const size_t logFrom = ReadFile(logPath).size();
    auto log = [&] {
        const std::string all = ReadFile(logPath);
        return all.size() > logFrom ? all.substr(logFrom) : std::string();
    };
    auto lineWith = [](const std::string& text, const std::string& what) {
        const size_t at = text.rfind(what);
        if (at == std::string::npos) return std::string();
        const size_t begin = text.rfind('\n', at);
        return text.substr(begin == std::string::npos ? 0 : begin + 1,
                           text.find('\n', at) - (begin == std::string::npos ? 0 : begin + 1));
    };

    Program program(tmp + "/ombrilo-idle-" + std::to_string(getpid()) + ".err");
    ASSERT_GT(program.pid, 0);
    Window win = WaitForWindow(dpy, kTitle, 60000);
    ASSERT_NE(win, 0u) << program.Stderr();
    ASSERT_EQ(std::system(("xdotool windowminimize --sync " + std::to_string(win)).c_str()), 0);
    // Idle: the last word on the video's rate is the idle one.
    const std::string kIdle = "nothing takes frames: video at", kFull = "[engine] info: video at";
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::string text = log();
            const size_t idle = text.rfind(kIdle), full = text.rfind(kFull);
            return idle != std::string::npos && (full == std::string::npos || full < idle);
        },
        60000))
        << log();

    const auto pressed = std::chrono::steady_clock::now();
    ASSERT_EQ(std::system("xdotool key ctrl+r"), 0);
    ASSERT_TRUE(WaitUntil([&] { return log().find("recording started") != std::string::npos; }, 60000))
        << program.Stderr();
    const double toStart = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
    // The countdown runs 3 s; a start on the idle clock stretched it to about 6.
    EXPECT_LT(toStart, 5.5) << log();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double stopPressed = SecondsOfDayNow();
    ASSERT_EQ(std::system("xdotool key ctrl+r"), 0);
    ASSERT_TRUE(WaitUntil([] { return !ListedRecordings().empty(); }, 60000)) << program.Stderr();
    ASSERT_TRUE(WaitUntil([&] { return log().find("recording stopped") != std::string::npos; }, 10000));
    kill(program.pid, SIGTERM);
    EXPECT_EQ(program.Wait(60000), 0) << program.Stderr();

    // "recording started: ..., <n> fps" and "recording stopped: file ..., <s> s, ..."
    const std::string started = lineWith(log(), "recording started"), stopped = lineWith(log(), "recording stopped");
    const size_t fpsAt = started.rfind(", ");
    const int fps = fpsAt == std::string::npos ? 0 : std::atoi(started.c_str() + fpsAt + 2);
    ASSERT_GT(fps, 0) << started;
    // From the start the program logged to the stop key.
    double seconds = stopPressed - SecondsOfDay(started);
    if (seconds < 0) seconds += 86400;
    ASSERT_GT(seconds, 4.0) << started;

    const std::vector<std::string> listed = ListedRecordings();
    ASSERT_EQ(listed.size(), 1u);
    const std::string q = "'" + listed[0] + "'";
    const double duration = std::atof(RunOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                                "format=duration -of csv=p=0 " +
                                                q + " 2>/dev/null")
                                          .c_str());
    const int frames = std::atoi(RunOutput("ffprobe -v error -select_streams v:0 -count_packets -show_entries "
                                           "stream=nb_read_packets -of csv=p=0 " +
                                           q + " 2>/dev/null")
                                     .c_str());
    EXPECT_NEAR(duration, seconds, 0.3) << started << "\n" << stopped;
    ASSERT_GT(duration, 0.0);
    EXPECT_NEAR(frames / duration, double(fps), fps * 0.1) << frames << " frames in " << duration << " s";
    XCloseDisplay(dpy);
}

INSTANTIATE_TEST_SUITE_P(Record, OmbriloRecord,
                         ::testing::Values(RecordCase{"ButtonThenSigtermWithoutNetwork", true, true, true},
                                           RecordCase{"HotkeyOnAndOff", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Close, OmbriloRun,
                         ::testing::Values(CloseCase{"CloseButton", true}, CloseCase{"WindowManagerClose", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
