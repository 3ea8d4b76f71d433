// The program's tray icon as a user meets it, with a tray host (trayer)
// beside it: its menu follows the recording state and its entries pause,
// continue, hide the floating ball, stop, bring back the main window that
// the close prompt hid to the tray (as do a left click and a second start),
// and exit. Without a tray host, closing to the tray minimises instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shell/tests/ProgramRun.h"

using namespace ombrilo::shell::test;
namespace fs = std::filesystem;

namespace {

const char* kTitle = "Vornhal Screen Recorder";
const char* kClass = "ClsOmbrilo";

std::string ClassOf(Display* dpy, Window w) {
    XClassHint hint{};
    std::string cls;
    if (XGetClassHint(dpy, w, &hint)) {
        if (hint.res_class) cls = hint.res_class;
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
    }
    return cls;
}

std::vector<Window> Children(Display* dpy, Window parent) {
    Window root = 0, par = 0, *kids = nullptr;
    unsigned n = 0;
    std::vector<Window> out;
    if (XQueryTree(dpy, parent, &root, &par, &kids, &n)) out.assign(kids, kids + n);
    if (kids) XFree(kids);
    return out;
}

// The first window of class `cls` below `parent`, inside a window whose
// class contains `inside` (anywhere when `inside` is empty).
Window FindByClass(Display* dpy, Window parent, const std::string& cls, const std::string& inside, bool within) {
    for (Window w : Children(dpy, parent)) {
        const std::string c = ClassOf(dpy, w);
        const bool nowWithin = within || inside.empty() || c.find(inside) != std::string::npos;
        if (nowWithin && c == cls) return w;
        if (Window found = FindByClass(dpy, w, cls, inside, nowWithin)) return found;
    }
    return 0;
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

Rect RootRect(Display* dpy, Window w) {
    XWindowAttributes wa{};
    Rect r;
    if (!XGetWindowAttributes(dpy, w, &wa)) return r;
    Window child = 0;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &r.x, &r.y, &child);
    r.w = wa.width;
    r.h = wa.height;
    return r;
}

// The program's mapped pop-ups (menus, the floating ball): override-redirect
// top-level windows of its class.
std::set<Window> Popups(Display* dpy) {
    std::set<Window> out;
    for (Window w : Children(dpy, DefaultRootWindow(dpy))) {
        XWindowAttributes wa{};
        if (XGetWindowAttributes(dpy, w, &wa) && wa.map_state == IsViewable && wa.override_redirect &&
            ClassOf(dpy, w) == kClass)
            out.insert(w);
    }
    return out;
}

// The screen's pixels in `r`, as 0xRRGGBB.
std::vector<unsigned long> Pixels(Display* dpy, const Rect& r) {
    std::vector<unsigned long> out;
    XSync(dpy, False);
    XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), r.x, r.y, unsigned(r.w), unsigned(r.h), AllPlanes, ZPixmap);
    if (!img) return out;
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) out.push_back(XGetPixel(img, x, y) & 0xFFFFFF);
    XDestroyImage(img);
    return out;
}

// The menu's entries as the user sees them: bands of rows with dark text
// and icon pixels, separated by rows of background. Their centres, top down.
std::vector<int> EntryRows(Display* dpy, const Rect& menu) {
    const std::vector<unsigned long> px = Pixels(dpy, menu);
    std::vector<int> centres;
    int bandStart = -1;
    for (int y = 0; y <= menu.h; ++y) {
        bool dark = false;
        for (int x = 0; y < menu.h && x < menu.w && !dark; ++x) {
            const unsigned long p = px.size() == size_t(menu.w * menu.h) ? px[size_t(y * menu.w + x)] : 0xFFFFFF;
            dark = (p >> 16 & 0xFF) < 0x90 && (p >> 8 & 0xFF) < 0x90 && (p & 0xFF) < 0x90;
        }
        if (dark && bandStart < 0) bandStart = y;
        if (!dark && bandStart >= 0) {
            centres.push_back((bandStart + y) / 2);
            bandStart = -1;
        }
    }
    return centres;
}

// WM_STATE: 0 withdrawn (also when there is none), 1 normal, 3 iconic.
long WmState(Display* dpy, Window w) {
    Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    long state = 0;
    if (XGetWindowProperty(dpy, w, wmState, 0, 2, False, wmState, &type, &format, &n, &after, &data) == Success &&
        data) {
        if (n >= 1) state = reinterpret_cast<long*>(data)[0];
        XFree(data);
    }
    return state;
}

bool Shell(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

class TrayRun : public ::testing::Test {
protected:
    void SetUp() override {
        dpy = OpenDisplay();
        ASSERT_NE(dpy, nullptr);
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        const char* configHome = std::getenv("XDG_CONFIG_HOME");
        ASSERT_TRUE(dataHome && configHome);
        fs::remove_all(fs::path(dataHome) / "Ombrilo");
        settings = fs::path(configHome) / "Ombrilo" / "setting.ini";
        fs::create_directories(settings.parent_path());
        // Closing hides to the tray without asking.
        WriteSettings(0);
        tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    }
    void TearDown() override {
        program.reset();
        if (trayer) {
            kill(trayer->pid, SIGTERM);
            trayer->Wait(5000);
        }
        fs::remove(settings);
        if (dpy) XCloseDisplay(dpy);
    }
    // Closing hides to the tray, after asking when `ask` is 1.
    void WriteSettings(int ask) {
        std::ofstream(settings) << "[window]\nwindow_close_tip=" << ask << "\nwindow_close_type=0\n";
    }
    // Closes the main window and takes the close prompt's choice as it
    // stands ("Minimize to system tray", the one the settings preselect).
    void CloseThroughThePrompt(bool tryTheTray = false) {
        RequestClose(dpy, main);
        const Window prompt = WaitForWindow(dpy, "Close", 20000);
        ASSERT_NE(prompt, 0u) << "no close prompt";
        if (tryTheTray) {
            // The tray's menu stays shut while the prompt is open.
            const std::set<Window> before = Popups(dpy);
            ASSERT_TRUE(ClickIcon(3));
            std::this_thread::sleep_for(std::chrono::seconds(2));
            const std::set<Window> after = Popups(dpy);
            EXPECT_EQ(after, before) << "a menu opened over the prompt";
            if (after != before) Shell("xdotool key Escape");
        }
        const Rect r = RootRect(dpy, prompt);
        // OK sits at the bottom right.
        ASSERT_TRUE(Shell("xdotool mousemove " + std::to_string(r.x + r.w - 60) + " " + std::to_string(r.y + r.h - 53) +
                          " sleep 0.3 click 1"));
        ASSERT_TRUE(WaitUntil([&] { return !Viewable(dpy, prompt); }, 10000)) << "the prompt stayed";
    }
    bool StartTrayHost() {
        trayer = std::make_unique<Program>(
            tmp + "/ombrilo-trayer-" + std::to_string(getpid()) + ".err", "/usr/bin/trayer",
            std::vector<std::string>{"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
        Atom selection = XInternAtom(dpy, ("_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(dpy))).c_str(), False);
        return trayer->pid > 0 && WaitUntil([&] { return XGetSelectionOwner(dpy, selection) != None; }, 20000);
    }
    bool StartProgram() {
        program = std::make_unique<Program>(tmp + "/ombrilo-tray-" + std::to_string(getpid()) + ".err");
        main = program->pid > 0 ? WaitForWindow(dpy, kTitle, 60000) : 0;
        return main != 0;
    }
    // Clicks the program's icon in the tray host with `button`.
    bool ClickIcon(int button) {
        Window icon = 0;
        if (!WaitUntil([&] { return (icon = FindByClass(dpy, DefaultRootWindow(dpy), kClass, "rayer", false)); },
                       30000)) {
            ADD_FAILURE() << "no tray icon of the program inside the tray host";
            return false;
        }
        const Rect at = RootRect(dpy, icon);
        return Shell("xdotool mousemove " + std::to_string(at.x + at.w / 2) + " " + std::to_string(at.y + at.h / 2) +
                     " click " + std::to_string(button));
    }
    // Right-clicks the tray icon and waits for the menu; its rectangle.
    Rect OpenMenu() {
        Rect menu;
        const std::set<Window> before = Popups(dpy);
        Window popup = 0;
        // A click that reaches the icon before the program has taken it into
        // the tray host is lost on a loaded machine: click again while no
        // menu has come.
        for (int attempt = 0; attempt < 3 && !popup; ++attempt) {
            if (!ClickIcon(3)) return menu;
            WaitUntil(
                [&] {
                    for (Window w : Popups(dpy))
                        if (!before.count(w) && WindowName(dpy, w) != "Floating ball") popup = w;
                    return popup != 0;
                },
                10000);
        }
        if (!popup) {
            ADD_FAILURE() << "no menu opened on a right click of the tray icon";
            return menu;
        }
        menuWindow = popup;
        // Painted once its entries stop changing.
        std::vector<int> last;
        WaitUntil(
            [&] {
                std::vector<int> now = EntryRows(dpy, RootRect(dpy, popup));
                const bool same = !now.empty() && now == last;
                last = now;
                return same;
            },
            10000);
        return RootRect(dpy, popup);
    }
    // Opens the menu and picks its entry `index` (from 1) with the mouse,
    // after checking how many entries it shows.
    void Choose(size_t entries, size_t index, const char* what) {
        SCOPED_TRACE(what);
        const Rect menu = OpenMenu();
        ASSERT_GT(menu.w, 0);
        const std::vector<int> rows = EntryRows(dpy, menu);
        ASSERT_EQ(rows.size(), entries);
        if (index == 0) {
            ASSERT_TRUE(Shell("xdotool key Escape"));
        } else {
            ASSERT_TRUE(Shell("xdotool mousemove " + std::to_string(menu.x + menu.w / 2) + " " +
                              std::to_string(menu.y + rows[index - 1]) + " sleep 0.3 click 1"));
        }
        ASSERT_TRUE(WaitUntil([&] { return !Viewable(dpy, menuWindow); }, 10000)) << "the menu stayed open";
    }
    Window Ball() { return FindWindow(dpy, DefaultRootWindow(dpy), "Floating ball"); }
    // Whether the floating ball's picture (its running time) changes within
    // `ms`.
    bool BallChanges(int ms) {
        const Window ball = Ball();
        if (!ball) return false;
        const Rect r = RootRect(dpy, ball);
        const std::vector<unsigned long> first = Pixels(dpy, r);
        return WaitUntil([&] { return Pixels(dpy, r) != first; }, ms);
    }

    Display* dpy = nullptr;
    fs::path settings;
    std::string tmp;
    std::unique_ptr<Program> trayer, program;
    Window main = 0, menuWindow = 0;
};

TEST_F(TrayRun, TheMenuFollowsTheRecordingAndItsEntriesDriveIt) {
    WriteSettings(1);
    ASSERT_TRUE(StartTrayHost()) << "trayer did not take the tray";
    ASSERT_TRUE(StartProgram()) << program->Stderr();

    // Idle: open main window, settings, exit. It has no entry to start a
    // recording: the start hot key does.
    ASSERT_NO_FATAL_FAILURE(Choose(3, 0, "idle"));

    ASSERT_TRUE(Shell("xdotool key ctrl+r"));
    ASSERT_TRUE(WaitUntil([&] { return Ball() != 0; }, 30000)) << program->Stderr();
    // The countdown (modal: the tray ignores clicks meanwhile), then the
    // ball's time runs.
    WaitUntil([&] { return FindWindow(dpy, DefaultRootWindow(dpy), "Countdown") != 0; }, 5000);
    ASSERT_TRUE(WaitUntil([&] { return FindWindow(dpy, DefaultRootWindow(dpy), "Countdown") == 0; }, 30000));
    ASSERT_TRUE(BallChanges(15000)) << "the recording did not start";

    // Recording: pause, stop, the ball, and the three fixed entries. Pause
    // holds the ball's time; continue lets it run again.
    ASSERT_NO_FATAL_FAILURE(Choose(6, 1, "recording: pause"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(BallChanges(3000)) << "the time ran on while paused";
    ASSERT_NO_FATAL_FAILURE(Choose(6, 1, "paused: continue"));
    EXPECT_TRUE(BallChanges(15000)) << "the time did not run again";

    // The third entry hides the ball; its entry stays (now to show it).
    ASSERT_NO_FATAL_FAILURE(Choose(6, 3, "recording: hide the floating ball"));
    EXPECT_TRUE(WaitUntil([&] { return Ball() == 0; }, 10000)) << "the floating ball stayed";

    ASSERT_NO_FATAL_FAILURE(Choose(6, 2, "recording: stop"));
    ASSERT_TRUE(WaitUntil([] { return !ListedRecordings().empty(); }, 60000)) << program->Stderr();
    ASSERT_NO_FATAL_FAILURE(Choose(3, 0, "idle again"));

    // Closed to the tray through the prompt: withdrawn, not minimised; the
    // menu's first entry brings it back.
    ASSERT_TRUE(WaitUntil([&] { return Viewable(dpy, main); }, 20000)) << "the main window did not come back";
    ASSERT_NO_FATAL_FAILURE(CloseThroughThePrompt(true));
    ASSERT_TRUE(WaitUntil([&] { return !Viewable(dpy, main); }, 10000)) << "closing left the window up";
    EXPECT_EQ(WmState(dpy, main), WithdrawnState);
    EXPECT_EQ(program->Wait(0), -1) << "closing to the tray ended the program";
    ASSERT_NO_FATAL_FAILURE(Choose(3, 1, "hidden: open the main window"));
    EXPECT_TRUE(WaitUntil([&] { return Viewable(dpy, main); }, 10000)) << "the main window stayed hidden";
    // A left click on the icon brings it back too.
    ASSERT_NO_FATAL_FAILURE(CloseThroughThePrompt());
    ASSERT_TRUE(WaitUntil([&] { return !Viewable(dpy, main); }, 10000)) << "closing left the window up";
    ASSERT_TRUE(ClickIcon(1));
    EXPECT_TRUE(WaitUntil([&] { return Viewable(dpy, main); }, 10000)) << "a left click left the window hidden";
    // So does starting the program again, which then ends at once.
    ASSERT_NO_FATAL_FAILURE(CloseThroughThePrompt());
    ASSERT_TRUE(WaitUntil([&] { return !Viewable(dpy, main); }, 10000)) << "closing left the window up";
    {
        Program second(tmp + "/ombrilo-tray-second-" + std::to_string(getpid()) + ".err");
        ASSERT_GT(second.pid, 0);
        EXPECT_EQ(second.Wait(30000), 0) << second.Stderr();
    }
    EXPECT_TRUE(WaitUntil([&] { return Viewable(dpy, main) && ActiveWindow(dpy) == main; }, 10000))
        << "a second start left the window hidden or inactive";

    // The last entry ends the program.
    ASSERT_NO_FATAL_FAILURE(Choose(3, 3, "idle: exit"));
    EXPECT_EQ(program->Wait(60000), 0) << program->Stderr();
    const std::vector<std::string> listed = ListedRecordings();
    ASSERT_EQ(listed.size(), 1u);
    const Probe probe = ProbeFile(listed[0]);
    EXPECT_GE(probe.seconds, 2.0) << listed[0];
    EXPECT_NE(probe.streams.find("video"), std::string::npos) << probe.streams;
    EXPECT_NE(probe.streams.find("audio"), std::string::npos) << probe.streams;
}

// With nothing to hold the icon, the window is minimised, so that it can
// still be found on the desktop.
TEST_F(TrayRun, WithoutATrayHostClosingToTheTrayMinimises) {
    ASSERT_TRUE(StartProgram()) << program->Stderr();
    RequestClose(dpy, main);
    ASSERT_TRUE(WaitUntil([&] { return WmState(dpy, main) == IconicState; }, 10000))
        << "WM_STATE " << WmState(dpy, main);
    EXPECT_EQ(program->Wait(0), -1) << "closing to the tray ended the program";
    kill(program->pid, SIGTERM);
    EXPECT_EQ(program->Wait(60000), 0) << program->Stderr();
}

}  // namespace
