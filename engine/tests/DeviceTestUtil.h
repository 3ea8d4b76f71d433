#pragma once
// Shared pieces of the engine's device-source tests: one engine on the test
// display, X test windows, a recording fixture and decoding with ffmpeg.
#include <gtest/gtest.h>

#include <obs.h>
#include <util/platform.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>

#include "engine/CaptureEngine.h"
#include "engine/EngineHelpers.h"
#include "engine/IRecTask.h"
#include "engine/ObsRecSrcDevices.h"
#include "engine/ObsRecTask.h"
#include "engine/ObsffmpegRecOutput.h"
#include "engine/tests/EngineTestUtil.h"
#include "engine/tests/RecallRecorder.h"
#include "platform/modules/pulse/tests/AudioProbe.h"
#include "platform/x11/Windows.h"
// After libobs: Xlib's macros must not reach its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace fs = std::filesystem;

namespace {

inline CCaptureEngine* g_engine = nullptr;
constexpr int kRate = 48000;

// The camera module picks its backend when it loads.
class DeviceEngineEnv : public EngineTestEnv {
public:
    DeviceEngineEnv() : EngineTestEnv(g_engine) {}
    void SetUp() override {
        setenv("OMBRILO_CAMERA_BACKEND", "testpattern", 1);
        EngineTestEnv::SetUp();
    }
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new DeviceEngineEnv);

inline int Sh(const std::string& cmd) { return std::system(cmd.c_str()); }

inline std::vector<uint8_t> ReadAll(const std::string& cmd) {
    std::vector<uint8_t> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.insert(out.end(), buf, buf + n);
    pclose(p);
    return out;
}

// Mono float samples of an audio file at kRate.
inline std::vector<float> DecodeAudio(const fs::path& file) {
    auto bytes = ReadAll("ffmpeg -v error -i '" + file.string() + "' -f f32le -ac 1 -ar 48000 -");
    std::vector<float> s(bytes.size() / sizeof(float));
    std::memcpy(s.data(), bytes.data(), s.size() * sizeof(float));
    return s;
}

// One RGB frame of a video file at `seconds`.
inline std::vector<uint8_t> DecodeFrame(const fs::path& file, double seconds, int w, int h) {
    auto rgb = ReadAll("ffmpeg -v error -ss " + std::to_string(seconds) + " -i '" + file.string() +
                       "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    if (rgb.size() != static_cast<size_t>(w) * h * 3) rgb.clear();
    return rgb;
}

inline bool RgbNear(const std::vector<uint8_t>& rgb, int w, int x, int y, unsigned long want, int tol) {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
    int c[3] = {static_cast<int>(want >> 16 & 0xFF), static_cast<int>(want >> 8 & 0xFF), static_cast<int>(want & 0xFF)};
    for (int i = 0; i < 3; ++i)
        if (std::abs(p[i] - c[i]) > tol) return false;
    return true;
}

// A scene, the file output and a folder for the files of one test.
class Recording : public ::testing::Test {
protected:
    void SetUp() override {
        dir = TestFolder();
        task = static_cast<CObsRecTask*>(g_engine->CreateTask());
        task->SetOutputChannel(0);
        out = static_cast<CObsffmpegRecOutput*>(g_engine->CreateOutput(0));
        ASSERT_NE(out, nullptr);
        out->SetRecall(&recall);
    }
    void TearDown() override {
        StopAndFreeOutput(g_engine, out, recall);
        IRecTask* t = task;
        g_engine->FreeTask(&t);
    }
    template <typename T>
    T* Add(int type) {
        return dynamic_cast<T*>(task->CreateSource(type));
    }
    // Records `seconds` into file (container from its extension).
    void Record(const fs::path& file, double seconds, bool video) {
        CRecOutputParams p = SoftwareParams(file);
        p.needVideo = video;
        recall.Clear();
        ASSERT_TRUE(out->SetParams(p));
        ASSERT_TRUE(out->Start()) << out->GetLastError();
        ASSERT_TRUE(recall.WaitFor("start"));
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
        ASSERT_TRUE(out->Stop(false));
        ASSERT_TRUE(recall.WaitFor("deactivate", 20000));
        ASSERT_TRUE(fs::exists(file));
        // What ffprobe sees: a video stream only when asked for, always audio.
        auto probe = ReadAll("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 '" + file.string() + "'");
        std::string streams(probe.begin(), probe.end());
        EXPECT_EQ(streams.find("video") != std::string::npos, video) << streams;
        EXPECT_NE(streams.find("audio"), std::string::npos) << streams;
    }

    fs::path dir;
    CObsRecTask* task = nullptr;
    CObsffmpegRecOutput* out = nullptr;
    RecallRecorder recall;
};

// A managed top-level window of one colour with a title, class and pid.
class TestWindow {
public:
    TestWindow(Display* dpy, const std::string& title, unsigned long rgb, int w, int h) : m_dpy(dpy) {
        XSetWindowAttributes a{};
        a.background_pixel = rgb;
        a.event_mask = StructureNotifyMask;
        m_win = XCreateWindow(dpy, DefaultRootWindow(dpy), 30, 30, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                              CWBackPixel | CWEventMask, &a);
        XStoreName(dpy, m_win, title.c_str());
        XChangeProperty(dpy, m_win, XInternAtom(dpy, "_NET_WM_NAME", False), XInternAtom(dpy, "UTF8_STRING", False), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                        static_cast<int>(title.size()));
        const char cls[] = "OmbriloEngine\0OmbriloEngine";
        XChangeProperty(dpy, m_win, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(cls), sizeof cls);
        long pid = getpid();
        XChangeProperty(dpy, m_win, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pid), 1);
        XMapRaised(dpy, m_win);
        XEvent ev;
        do XWindowEvent(dpy, m_win, StructureNotifyMask, &ev);
        while (ev.type != MapNotify);
        XSync(dpy, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ~TestWindow() {
        XDestroyWindow(m_dpy, m_win);
        XSync(m_dpy, False);
    }
    void Origin(int& x, int& y) {
        Window child;
        XTranslateCoordinates(m_dpy, m_win, DefaultRootWindow(m_dpy), 0, 0, &x, &y, &child);
    }
    Window id() const { return m_win; }
    ombrilo::x11::FrameExtents Extents() const { return ombrilo::x11::GetFrameExtents(m_dpy, m_win); }

private:
    Display* m_dpy;
    Window m_win;
};

// Whether the w x h area at (left, top) of the picture has the colour.
inline bool AreaIs(const std::vector<uint8_t>& rgb, int frameW, int left, int top, int w, int h, unsigned long colour) {
    if (rgb.empty()) return false;
    for (int y = 4; y < h - 4; y += (h - 8) / 6)
        for (int x = 4; x < w - 4; x += (w - 8) / 10)
            if (!RgbNear(rgb, frameW, left + x, top + y, colour, 24)) return false;
    return true;
}

}  // namespace
