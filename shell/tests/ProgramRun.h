#pragma once
// The real program started in a test on the session's display, and the look-up
// of its windows by title.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ombrilo::shell::test {

inline const std::string kProgram = std::string(OMBRILO_BIN_DIR) + "/ombrilo";

inline std::string ReadFile(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A started program; killed if a test leaves it running. Its stderr goes to
// errFile, its stdout beside it (errFile + ".out").
struct Program {
    pid_t pid = -1;
    std::string errPath;
    explicit Program(const std::string& errFile, const std::string& program = kProgram,
                     const std::vector<std::string>& args = {})
        : errPath(errFile) {
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, (errPath + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~Program() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // The exit status, or -1 when it did not end in time.
    int Wait(int ms) {
        for (int waited = 0; waited < ms; waited += 50) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    std::string Stderr() const { return ReadFile(errPath); }
    std::string Stdout() const { return ReadFile(errPath + ".out"); }
};

// Windows come and go while the tests walk the tree.
inline int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

inline Display* OpenDisplay() {
    XSetErrorHandler(IgnoreXErrors);
    return XOpenDisplay(nullptr);
}

inline std::string WindowName(Display* dpy, Window w) {
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(dpy, w, netName, 0, 256, False, utf8, &type, &format, &n, &after, &data) == Success &&
        data) {
        name.assign(reinterpret_cast<char*>(data), n);
        XFree(data);
    }
    return name;
}

// The first viewable window under parent (depth first) that `match` takes.
inline Window FindViewable(Display* dpy, Window parent,
                           const std::function<bool(Window, const XWindowAttributes&)>& match) {
    Window root = 0, par = 0, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, parent, &root, &par, &kids, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        XWindowAttributes wa{};
        if (XGetWindowAttributes(dpy, kids[i], &wa) && wa.map_state == IsViewable && match(kids[i], wa))
            found = kids[i];
        else
            found = FindViewable(dpy, kids[i], match);
    }
    if (kids) XFree(kids);
    return found;
}

// A mapped window of the program's process titled exactly `title`.
inline Window FindWindow(Display* dpy, Window parent, const std::string& title) {
    return FindViewable(dpy, parent, [&](Window w, const XWindowAttributes&) { return WindowName(dpy, w) == title; });
}

inline Window WaitForWindow(Display* dpy, const std::string& title, int ms) {
    for (int waited = 0; waited < ms; waited += 100) {
        if (Window w = FindWindow(dpy, DefaultRootWindow(dpy), title)) return w;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

inline void WaitGone(Display* dpy, const std::string& title, int ms) {
    for (int waited = 0; waited < ms && FindWindow(dpy, DefaultRootWindow(dpy), title); waited += 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

inline bool Viewable(Display* dpy, Window w) {
    XWindowAttributes wa{};
    return XGetWindowAttributes(dpy, w, &wa) && wa.map_state == IsViewable;
}

// The window manager's active window (0 when none).
inline Window ActiveWindow(Display* dpy) {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    Window active = 0;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
        data) {
        if (n == 1) active = *reinterpret_cast<Window*>(data);
        XFree(data);
    }
    return active;
}

// What a window manager's close does: ask the window to close itself.
inline void RequestClose(Display* dpy, Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, w, False, NoEventMask, &ev);
    XFlush(dpy);
}

// Closing the main window ends the program at once (no close prompt; the
// prompt's own tests cover it).
inline void SetCloseExits() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (!configHome) return;
    const std::filesystem::path folder = std::filesystem::path(configHome) / "Ombrilo";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "setting.ini") << "[window]\nwindow_close_tip=0\nwindow_close_type=1\n";
}

// The output of a command (its first 64 KiB).
inline std::string RunOutput(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0 && out.size() < 65536) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// The recordings the program listed, from its file list.
inline std::vector<std::string> ListedRecordings() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::ifstream f(std::filesystem::path(dataHome ? dataHome : "") / "Ombrilo" / "data-info-files.xml");
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string xml = ss.str();
    std::vector<std::string> paths;
    for (size_t at = xml.find("path=\""); at != std::string::npos; at = xml.find("path=\"", at)) {
        at += 6;
        paths.push_back(xml.substr(at, xml.find('"', at) - at));
    }
    return paths;
}

// A playable recording: its duration in seconds from ffprobe (0 when it
// cannot be read) and its stream kinds.
struct Probe {
    double seconds = 0;
    std::string streams;
};
inline Probe ProbeFile(const std::string& path) {
    Probe p;
    const std::string q = "'" + path + "'";
    p.seconds = std::atof(
        RunOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 " + q + " 2>/dev/null").c_str());
    p.streams = RunOutput("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 " + q + " 2>/dev/null");
    return p;
}

struct Rgb {
    int r, g, b;
};
inline bool Near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) < 16 && std::abs(a.g - b.g) < 16 && std::abs(a.b - b.b) < 16;
}

// Pixels of the screen inside the window's rectangle (x, y, w, h in window
// coordinates) that are near `colour`.
inline int CountNear(Display* dpy, Window win, int x, int y, int w, int h, Rgb colour) {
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

// Where a window's top-left corner lies on the screen, and its size.
struct ScreenRect {
    int x = 0, y = 0, w = 0, h = 0;
};
inline ScreenRect RectOf(Display* dpy, Window w) {
    ScreenRect r;
    XWindowAttributes wa{};
    Window child = 0;
    if (!XGetWindowAttributes(dpy, w, &wa)) return r;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &r.x, &r.y, &child);
    r.w = wa.width;
    r.h = wa.height;
    return r;
}

inline bool WaitUntil(const std::function<bool()>& done, int ms) {
    for (int waited = 0; waited < ms; waited += 100) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

}  // namespace ombrilo::shell::test
