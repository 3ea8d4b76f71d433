// The program as a user meets it: started on the session's display, its main
// window comes up, a second start hands over to it, and closing the window
// ends it with exit code 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/tests/ProgramRun.h"

using namespace ombrilo::shell::test;

namespace {

struct Rgb {
    int r, g, b;
};
bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) < 16 && std::abs(a.g - b.g) < 16 && std::abs(a.b - b.b) < 16; }

// Pixels of the screen inside the window's rectangle (x, y, w, h in window
// coordinates) that are near `colour`.
int CountNear(Display* dpy, Window win, int x, int y, int w, int h, Rgb colour) {
    Window child = 0;
    int rx = 0, ry = 0;
    XSync(dpy, False);
    XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
    XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), rx, ry, w, h, AllPlanes, ZPixmap);
    if (!img) return -1;
    int count = 0;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            unsigned long p = XGetPixel(img, px, py);
            if (Near({int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}, colour)) ++count;
        }
    XDestroyImage(img);
    return count;
}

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

// A user records from the main window: the start button (or the start hot
// key) minimises the window, the countdown runs, the recording goes on until
// it is stopped (by the hot key, or by the desktop ending the program), and
// the finished file is listed and plays.
struct RecordCase {
    const char* name;
    bool startByButton;
    bool stopBySigterm;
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
    Program program(tmp + "/ombrilo-record-" + std::to_string(getpid()) + ".err");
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
    XCloseDisplay(dpy);
}

INSTANTIATE_TEST_SUITE_P(Record, OmbriloRecord,
                         ::testing::Values(RecordCase{"ButtonThenSigterm", true, true},
                                           RecordCase{"HotkeyOnAndOff", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Close, OmbriloRun,
                         ::testing::Values(CloseCase{"CloseButton", true}, CloseCase{"WindowManagerClose", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
