// Measures what monitor capture costs while libobs renders and converts
// every frame for a recording: CPU seconds per second of this process and
// of the X server, and frames rendered / lagged. Compares our
// "monitor_capture" (capture thread + texture upload) with a bare async
// source fed by the same grabber (obs_source_output_video), and with an
// empty canvas. Run through bench-monitor-capture.sh.
#include "platform/modules/testkit/ObsTestKit.h"
#include "platform/x11/ScreenGrabber.h"
#include "platform/x11/X11Display.h"

#include <obs-module.h>
#include <util/platform.h>

// After libobs: Xlib's macros must not reach its headers.
#include <X11/Xlib.h>
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace ombrilo;

namespace {

double SelfCpu() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// The Xvfb that the session wrapper (our parent) started.
int FindXServer() {
    const int parent = getppid();
    DIR* d = opendir("/proc");
    int found = 0;
    while (dirent* e = d ? readdir(d) : nullptr) {
        int pid = atoi(e->d_name);
        if (pid <= 0) continue;
        std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(f, line);
        size_t close = line.rfind(')');
        if (line.find("(Xvfb)") == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state;
        int ppid;
        rest >> state >> ppid;
        if (ppid == parent) found = pid;
    }
    if (d) closedir(d);
    return found;
}

double ProcessCpu(int pid) {
    if (pid <= 0) return 0;
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(f, line);
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / sysconf(_SC_CLK_TCK);
}

// The alternative road: a capture thread handing BGRA frames to libobs as
// async video. Same grabber, no cursor.
struct AsyncCapture {
    obs_source_t* source = nullptr;
    std::atomic<bool> stop{false};
    std::thread thread;
    uint32_t w = 0, h = 0;
};

void* AsyncCreate(obs_data_t*, obs_source_t* source) {
    auto* a = new AsyncCapture;
    a->source = source;
    obs_video_info ovi{};
    obs_get_video_info(&ovi);
    a->w = ovi.base_width;
    a->h = ovi.base_height;
    a->thread = std::thread([a, ovi] {
        x11::DisplayConnection dpy;
        x11::ScreenGrabber grabber(dpy.get());
        std::vector<uint8_t> buf;
        uint64_t interval = 1'000'000'000ull * ovi.fps_den / ovi.fps_num, next = os_gettime_ns();
        while (!a->stop) {
            if (grabber.Grab(0, 0, a->w, a->h, buf)) {
                obs_source_frame frame = {};
                frame.data[0] = buf.data();
                frame.linesize[0] = a->w * 4;
                frame.width = a->w;
                frame.height = a->h;
                frame.format = VIDEO_FORMAT_BGRA;
                frame.timestamp = os_gettime_ns();
                obs_source_output_video(a->source, &frame);
            }
            next += interval;
            os_sleepto_ns(next);
        }
    });
    return a;
}

void RegisterAsync() {
    obs_source_info info = {};
    info.id = "bench_async_capture";
    info.type = OBS_SOURCE_TYPE_INPUT;
    info.output_flags = OBS_SOURCE_ASYNC_VIDEO;
    info.get_name = [](void*) { return "bench async"; };
    info.create = AsyncCreate;
    info.destroy = [](void* d) {
        auto* a = static_cast<AsyncCapture*>(d);
        a->stop = true;
        a->thread.join();
        delete a;
    };
    obs_register_source(&info);
}

std::atomic<uint64_t> g_rawFrames{0};
void OnRaw(void*, video_data*) { ++g_rawFrames; }

}  // namespace

int main(int argc, char** argv) {
    const std::string variant = argc > 1 ? argv[1] : "module";
    const int seconds = argc > 2 ? atoi(argv[2]) : 10;
    x11::DisplayConnection probe;
    if (!probe) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const int sw = DisplayWidth(probe.get(), DefaultScreen(probe.get()));
    const int sh = DisplayHeight(probe.get(), DefaultScreen(probe.get()));

    testkit::ObsTestConfig cfg;
    cfg.width = sw;
    cfg.height = sh;
    cfg.fps = 30;
    cfg.modules = {"capture-x11"};
    cfg.registerTestSources = false;
    testkit::ObsTestSession session(cfg);
    if (!session.Ok()) {
        std::fprintf(stderr, "libobs: %s\n", session.Error().c_str());
        return 1;
    }
    RegisterAsync();
    obs_source_t* src = nullptr;
    if (variant == "module")
        src = obs_source_create("monitor_capture", "bench", nullptr, nullptr);
    else if (variant == "async")
        src = obs_source_create("bench_async_capture", "bench", nullptr, nullptr);
    session.SetMainSource(src);
    // What a recording adds: NV12 conversion and read-back of every frame.
    video_scale_info conv = {VIDEO_FORMAT_NV12, static_cast<uint32_t>(sw), static_cast<uint32_t>(sh),
                             VIDEO_RANGE_PARTIAL, VIDEO_CS_709};
    obs_add_raw_video_callback(&conv, OnRaw, nullptr);
    session.WaitFrames(30);

    const int xpid = FindXServer();
    const uint32_t lagged0 = obs_get_lagged_frames(), total0 = obs_get_total_frames();
    const uint64_t raw0 = g_rawFrames;
    const double cpu0 = SelfCpu(), x0 = ProcessCpu(xpid);
    const uint64_t t0 = os_gettime_ns();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double wall = (os_gettime_ns() - t0) / 1e9;
    const double cpu = SelfCpu() - cpu0, xcpu = ProcessCpu(xpid) - x0;
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);

    std::printf(
        "%-7s %4dx%-4d  cpu/s process %.2f  X server %.2f  frames %u (expected %.0f) to recording %llu  "
        "lagged %u  peak RSS %ld MiB\n",
        variant.c_str(), sw, sh, cpu / wall, xpid ? xcpu / wall : -1.0, obs_get_total_frames() - total0, wall * 30,
        static_cast<unsigned long long>(g_rawFrames - raw0), obs_get_lagged_frames() - lagged0, ru.ru_maxrss / 1024);

    obs_remove_raw_video_callback(OnRaw, nullptr);
    session.SetMainSource(nullptr);
    obs_source_release(src);
    return 0;
}
