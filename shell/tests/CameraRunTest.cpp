// The program's two camera windows as a user meets them, on the test-pattern
// camera (two devices: "Ombrilo Test Camera" at 640x480, "Ombrilo Test
// Camera1" at 640x360; both show red, green, blue and white bars): the
// floating webcam window that the camera hot key and the mode choice show and
// hide, and the window of the "Webcam" mode that records the camera.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "shell/tests/ProgramRun.h"

using namespace ombrilo::shell::test;

namespace {

const char* kTitle = "Vornhal Screen Recorder";
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

void Shell(const std::string& cmd) { ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd; }

void ClickAt(Window w, int x, int y) {
    Shell("xdotool mousemove --window " + std::to_string(w) + " " + std::to_string(x) + " " + std::to_string(y) +
          " click 1");
}

// The settings of a run: closing exits at once, plus `extra` lines.
void WriteSettings(const std::string& extra) {
    const std::filesystem::path folder = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Ombrilo";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "setting.ini") << "[window]\nwindow_close_tip=0\nwindow_close_type=1\n" << extra;
}

// The camera bars all show in the window's area (window coordinates).
bool ShowsBars(Display* dpy, Window w, int x, int y, int width, int height) {
    for (const Rgb& c : {kRed, kGreen, kBlue})
        if (CountNear(dpy, w, x, y, width, height, c) < width * height / 20) return false;
    return true;
}

// Main window, client coordinates: the mode combo box and the camera combo
// box of the "Webcam" mode; their lists are as wide as the boxes, with rows
// 30 high.
constexpr int kModeComboX = 120, kModeComboY = 157, kModeListWidth = 235;
constexpr int kCameraComboX = 100, kCameraComboY = 203, kCameraListWidth = 190;
constexpr int kRowHeight = 30;
enum { kRowFullScreen = 0, kRowWebcam = 3 };

// Opens a combo box and clicks a row of its list once the list is up; false
// when no list opened (a disabled box) or it stayed open.
bool ChooseRow(Display* dpy, Window main, int comboX, int comboY, int listWidth, int row) {
    ClickAt(main, comboX, comboY);
    Window list = 0;
    if (!WaitUntil(
            [&] {
                list = FindViewable(dpy, DefaultRootWindow(dpy), [&](Window, const XWindowAttributes& wa) {
                    return wa.width == listWidth && wa.height > row * kRowHeight && wa.height % kRowHeight == 0;
                });
                return list != 0;
            },
            5000))
        return false;
    ClickAt(list, 40, kRowHeight / 2 + row * kRowHeight);
    return WaitUntil([&] { return !Viewable(dpy, list); }, 5000);
}

bool ChooseMode(Display* dpy, Window main, int row) {
    return ChooseRow(dpy, main, kModeComboX, kModeComboY, kModeListWidth, row);
}

class CameraRun : public ::testing::Test {
protected:
    void SetUp() override {
        dpy = OpenDisplay();
        ASSERT_NE(dpy, nullptr);
        setenv("OMBRILO_CAMERA_BACKEND", "testpattern", 1);
        std::filesystem::remove_all(std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Ombrilo");
    }
    void TearDown() override {
        if (dpy) XCloseDisplay(dpy);
        std::filesystem::remove(std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Ombrilo" / "setting.ini");
    }
    // Starts the program with the settings' extra lines; its main window.
    Window Start(const char* name, const std::string& settings) {
        WriteSettings(settings);
        const std::string tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
        program = std::make_unique<Program>(tmp + "/ombrilo-" + name + "-" + std::to_string(getpid()) + ".err");
        if (program->pid <= 0) return 0;
        return WaitForWindow(dpy, kTitle, 60000);
    }
    Window Webcam() const { return FindWindow(dpy, DefaultRootWindow(dpy), "Webcam"); }

    Display* dpy = nullptr;
    std::unique_ptr<Program> program;
};

// The camera hot key (ctrl + F1) shows the webcam window with the first
// camera at the desktop's top-right corner and closes it again; the camera
// mode hides it and ignores the hot key; back in a screen mode it returns.
TEST_F(CameraRun, HotKeyAndModeChoiceShowAndHideTheWebcamWindow) {
    Window main = Start("webcam-window", "");
    ASSERT_NE(main, 0u) << (program ? program->Stderr() : "");
    EXPECT_EQ(Webcam(), 0u) << "the webcam window showed without a camera";

    // While the cameras are still being listed the hot key only says so in a
    // tip, which is closed: press it until the window comes (each wait is
    // long enough for a slow machine, so a late window is never hidden by
    // the next press).
    Window cam = 0;
    for (int i = 0; i < 6 && !cam; ++i) {
        Shell("xdotool key ctrl+F1");
        cam = WaitForWindow(dpy, "Webcam", 10000);
        if (Window tip = cam ? 0 : FindWindow(dpy, DefaultRootWindow(dpy), "Tips")) {
            RequestClose(dpy, tip);
            WaitGone(dpy, "Tips", 10000);
        }
    }
    ASSERT_NE(cam, 0u) << program->Stderr();
    // A fifth of the desktop wide, at the camera's 640x480 shape, in the
    // top-right corner, showing the camera.
    ASSERT_TRUE(WaitUntil([&] { return ShowsBars(dpy, cam, 0, 0, RectOf(dpy, cam).w, RectOf(dpy, cam).h); }, 20000))
        << "the webcam window does not show the camera";
    const ScreenRect first = RectOf(dpy, cam);
    EXPECT_EQ(first.w, 1280 / 5);
    EXPECT_EQ(first.h, first.w * 480 / 640);
    EXPECT_EQ(first.x + first.w, 1280);
    EXPECT_EQ(first.y, 0);

    Shell("xdotool key ctrl+F1");
    EXPECT_TRUE(WaitUntil([&] { return !Viewable(dpy, cam); }, 10000)) << "the hot key did not close it";
    Shell("xdotool key ctrl+F1");
    ASSERT_TRUE(WaitUntil([&] { return Viewable(dpy, cam); }, 10000)) << "the hot key did not show it again";

    // The camera mode shows the camera in its own preview.
    ASSERT_TRUE(ChooseMode(dpy, main, kRowWebcam));
    EXPECT_TRUE(WaitUntil([&] { return !Viewable(dpy, cam); }, 10000)) << "still up in the camera mode";
    Shell("xdotool key ctrl+F1");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_FALSE(Viewable(dpy, cam)) << "the hot key acted in the camera mode";
    // Back in full screen the chosen camera comes back where it was.
    ASSERT_TRUE(ChooseMode(dpy, main, kRowFullScreen));
    ASSERT_TRUE(WaitUntil([&] { return Viewable(dpy, cam); }, 10000)) << "not back in full screen";
    const ScreenRect again = RectOf(dpy, cam);
    EXPECT_EQ(again.x, first.x);
    EXPECT_EQ(again.y, first.y);

    kill(program->pid, SIGTERM);
    EXPECT_EQ(program->Wait(60000), 0) << program->Stderr();
}

// A viewable window of the given size (the volume pop-up has no title).
Window FindBySize(Display* dpy, int w, int h) {
    return FindViewable(dpy, DefaultRootWindow(dpy),
                        [&](Window, const XWindowAttributes& wa) { return wa.width == w && wa.height == h; });
}

// The loudest sample of an audio stretch of a file in dB (-999 when none).
double MaxVolume(const std::string& path, const std::string& range) {
    const std::string out =
        RunOutput("ffmpeg -hide_banner -nostats " + range + " -i '" + path + "' -vn -af volumedetect -f null - 2>&1");
    const size_t at = out.find("max_volume:");
    if (at == std::string::npos) return -999;
    const std::string value = out.substr(at + 11);
    return value.find("-inf") < 3 ? -999 : std::atof(value.c_str());
}

// In the "Webcam" mode with the second camera chosen, the start hot key
// shows the mode's recording window with the camera; its pause, volume and
// stop buttons drive the recording; the listed file has the camera's size,
// leaves out the paused stretch and is silent after the microphone was
// turned down.
TEST_F(CameraRun, WebcamModeRecordsThroughItsRecordingWindow) {
    Window main = Start("webcam-record", "[main]\nui_mode=3\n");
    ASSERT_NE(main, 0u) << (program ? program->Stderr() : "");

    // The second camera (640x360) from the camera combo box; its list is
    // there once the cameras are listed, then the preview shows its bars.
    bool chosen = false;
    for (int i = 0; i < 10 && !chosen; ++i) {
        chosen = ChooseRow(dpy, main, kCameraComboX, kCameraComboY, kCameraListWidth, 1) &&
                 WaitUntil([&] { return ShowsBars(dpy, main, 530, 130, 362, 322); }, 8000);
        if (!chosen) std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    ASSERT_TRUE(chosen) << "the camera never reached the preview\n" << program->Stderr();

    Shell("xdotool key ctrl+r");
    Window rec = WaitForWindow(dpy, "Webcam Recording", 30000);
    ASSERT_NE(rec, 0u) << program->Stderr();
    const auto shown = std::chrono::steady_clock::now();
    // As wide as laid out, as high as the camera's shape plus the caption
    // and the button row (88).
    const ScreenRect r = RectOf(dpy, rec);
    EXPECT_EQ(r.w, 602);
    EXPECT_EQ(r.h, 602 * 360 / 640 + 88);
    EXPECT_TRUE(WaitUntil([&] { return ShowsBars(dpy, rec, 0, 40, r.w, r.h - 88); }, 10000))
        << "the recording window does not show the camera";
    // The button row, centred under the picture.
    const int row = r.h - 24, pause = r.w / 2 + 63, stop = r.w / 2 + 103, mic = r.w / 2 + 168;

    // The countdown (3 s), then two seconds of sound.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    ClickAt(rec, mic, row);
    Window popup = 0;
    ASSERT_TRUE(WaitUntil([&] { return (popup = FindBySize(dpy, 42, 113)) != 0; }, 10000)) << "no volume pop-up";
    const ScreenRect p = RectOf(dpy, popup);
    EXPECT_NEAR(p.x + p.w / 2, r.x + mic, 2) << "the pop-up is not over its button";
    EXPECT_LT(p.y + p.h, r.y + row);
    // Its slider dragged down past its end, released outside: silence.
    const std::string sx = std::to_string(p.x + p.w / 2);
    Shell("xdotool mousemove " + sx + " " + std::to_string(p.y + p.h / 2) + " mousedown 1 mousemove " + sx + " " +
          std::to_string(p.y + p.h + 60) + " mouseup 1");
    EXPECT_TRUE(WaitUntil([&] { return !Viewable(dpy, popup); }, 10000)) << "the pop-up stayed open";
    std::this_thread::sleep_for(std::chrono::seconds(1));

    // Pause: the button turns to the start look; four seconds later resume.
    auto buttonPixels = [&] {
        Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates(dpy, rec, DefaultRootWindow(dpy), pause - 10, row - 10, &x, &y, &child);
        XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 20, 20, AllPlanes, ZPixmap);
        std::string bytes;
        if (!img) return bytes;
        for (int py = 0; py < 20; ++py)
            for (int px = 0; px < 20; ++px) bytes += std::to_string(XGetPixel(img, px, py)) + ",";
        XDestroyImage(img);
        return bytes;
    };
    // Away from the button, so that its hover look does not count.
    Shell("xdotool mousemove 5 5");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string recording = buttonPixels();
    ClickAt(rec, pause, row);
    const auto paused = std::chrono::steady_clock::now();
    Shell("xdotool mousemove 5 5");
    EXPECT_TRUE(WaitUntil([&] { return buttonPixels() != recording; }, 5000)) << "the pause button kept its look";
    std::this_thread::sleep_until(paused + std::chrono::seconds(4));
    ClickAt(rec, pause, row);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ClickAt(rec, stop, row);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count();

    EXPECT_TRUE(WaitUntil([&] { return !Viewable(dpy, rec); }, 30000)) << "the recording window stayed";
    ASSERT_TRUE(WaitUntil([] { return !ListedRecordings().empty(); }, 60000)) << program->Stderr();
    EXPECT_EQ(program->Wait(0), -1) << "stopping the recording ended the program";
    kill(program->pid, SIGTERM);
    EXPECT_EQ(program->Wait(60000), 0) << program->Stderr();

    const std::vector<std::string> listed = ListedRecordings();
    ASSERT_EQ(listed.size(), 1u);
    const std::string size = RunOutput(
        "ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 '" + listed[0] + "'");
    EXPECT_EQ(size, "640,360\n");
    // Without the countdown (3 s) and the pause (4 s) of the time the window
    // was up; a pause that did nothing would leave only the countdown out.
    const Probe probe = ProbeFile(listed[0]);
    EXPECT_GE(probe.seconds, 2.0);
    EXPECT_LT(probe.seconds, wall - 5.0) << "the paused stretch was recorded";
    // The sine source is heard at the start and not after the microphone
    // was turned down.
    EXPECT_GT(MaxVolume(listed[0], "-t 1"), -30.0);
    EXPECT_LT(MaxVolume(listed[0], "-sseof -1.5"), -50.0);
}

}  // namespace
