// Frame taps of the capture sources: grabbed, drawn and converted straight
// into an encoder's frame on the caller's thread.
#include <gtest/gtest.h>

#include "platform/modules/DirectFrames.h"
#include "platform/modules/testkit/ObsTestKit.h"
#include "platform/modules/x11/tests/X11SessionSuite.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <obs.h>
// After libobs: Xlib's macros must not reach its headers.
#include <X11/Xlib.h>
#include <X11/Xatom.h>

#include <chrono>
#include <thread>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace ombrilo::testkit;
namespace direct = ombrilo::direct;

namespace {

void Shell(const std::string& cmd) { ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd; }

struct Yuv {
    double y, u, v;
};

// What an RGB colour should become in a frame of this matrix and range.
Yuv Expected(uint32_t rgb, AVColorSpace space, AVColorRange range) {
    const double r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
    const bool bt601 = space == AVCOL_SPC_SMPTE170M;
    const double kr = bt601 ? 0.299 : 0.2126, kb = bt601 ? 0.114 : 0.0722, kg = 1 - kr - kb;
    const double y = kr * r + kg * g + kb * b;
    const double u = (b - y) / (2 * (1 - kb)), v = (r - y) / (2 * (1 - kr));
    if (range == AVCOL_RANGE_JPEG) return {y, 128 + u, 128 + v};
    return {16 + y * 219 / 255, 128 + u * 224 / 255, 128 + v * 224 / 255};
}

// Y, U and V at a pixel of an NV12 or I420 frame.
Yuv At(const AVFrame* f, int x, int y) {
    Yuv out;
    out.y = f->data[0][y * f->linesize[0] + x];
    if (f->format == AV_PIX_FMT_NV12) {
        const uint8_t* uv = f->data[1] + (y / 2) * f->linesize[1] + (x / 2) * 2;
        out.u = uv[0];
        out.v = uv[1];
    } else {
        out.u = f->data[1][(y / 2) * f->linesize[1] + x / 2];
        out.v = f->data[2][(y / 2) * f->linesize[2] + x / 2];
    }
    return out;
}

bool Near(const Yuv& a, const Yuv& b, double tol) {
    return std::fabs(a.y - b.y) <= tol && std::fabs(a.u - b.u) <= tol && std::fabs(a.v - b.v) <= tol;
}

std::string Show(const Yuv& c) { return std::to_string(c.y) + "," + std::to_string(c.u) + "," + std::to_string(c.v); }

AVFrame* NewFrame(AVPixelFormat fmt, int w, int h, AVColorSpace space, AVColorRange range) {
    AVFrame* f = av_frame_alloc();
    f->format = fmt;
    f->width = w;
    f->height = h;
    f->colorspace = space;
    f->color_range = range;
    if (av_frame_get_buffer(f, 32) < 0) av_frame_free(&f);
    return f;
}

class FrameTapTest : public ombrilo::capture_x11::test::X11SessionSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_session->Ok()) << m_session->Error();
        m_dpy = XOpenDisplay(nullptr);
        ASSERT_NE(m_dpy, nullptr);
        // A backdrop in one colour with a small square in another, both kept
        // away from the window manager.
        m_backdrop = Window(0, 0, 1280, 720, kBack);
        m_square = Window(300, 200, 40, 40, kSquare);
        Shell("xdotool mousemove 1270 710");
    }
    void TearDown() override {
        for (obs_source_t* s : m_sources) obs_source_release(s);
        m_sources.clear();
        if (m_dpy) XCloseDisplay(m_dpy);
    }
    unsigned long Window(int x, int y, int w, int h, unsigned long rgb) {
        XSetWindowAttributes a{};
        a.background_pixel = rgb;
        a.override_redirect = True;
        a.do_not_propagate_mask = ButtonPressMask | ButtonReleaseMask;
        ::Window win = XCreateWindow(m_dpy, DefaultRootWindow(m_dpy), x, y, w, h, 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWBackPixel | CWOverrideRedirect | CWDontPropagate, &a);
        XMapRaised(m_dpy, win);
        XSync(m_dpy, False);
        return win;
    }
    obs_source_t* Create(const char* id, obs_data_t* settings = nullptr) {
        obs_source_t* s =
            obs_source_create(id, (std::string(id) + std::to_string(m_sources.size())).c_str(), settings, nullptr);
        if (s) m_sources.push_back(s);
        return s;
    }

    static constexpr unsigned long kBack = 0x3060C0, kSquare = 0xE02010;
    std::vector<obs_source_t*> m_sources;
    Display* m_dpy = nullptr;
    unsigned long m_backdrop = 0, m_square = 0;
};

}  // namespace

// Every format and matrix the output asks for, through both grab methods and
// with a crop: the square lands where the crop puts it, in the right colours.
TEST_F(FrameTapTest, ConvertsTheCroppedScreenIntoTheFramesFormatAndColours) {
    struct Case {
        const char* id;
        AVPixelFormat format;
        AVColorSpace space;
        AVColorRange range;
    };
    for (const Case& c : {Case{"monitor_capture", AV_PIX_FMT_NV12, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG},
                          Case{"monitor_capture", AV_PIX_FMT_YUV420P, AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG},
                          Case{"monitor_compatable_capture", AV_PIX_FMT_NV12, AVCOL_SPC_BT709, AVCOL_RANGE_JPEG}}) {
        SCOPED_TRACE(std::string(c.id) + " " + av_get_pix_fmt_name(c.format) + " " + av_color_space_name(c.space) +
                     " " + av_color_range_name(c.range));
        obs_source_t* s = Create(c.id);
        ASSERT_NE(s, nullptr);
        // The region 200,100 .. 840,460 of the screen: the square sits at 100,100 in it.
        const direct::Crop crop{200, 100, 1280 - 840, 720 - 460};
        direct::FrameTap* tap = direct::OpenFrameTap(s, crop);
        ASSERT_NE(tap, nullptr);
        AVFrame* f = NewFrame(c.format, 640, 360, c.space, c.range);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(tap->grab(tap->opaque));
        EXPECT_TRUE(tap->convert(tap->opaque, f));
        const Yuv back = Expected(kBack, c.space, c.range), square = Expected(kSquare, c.space, c.range);
        EXPECT_TRUE(Near(At(f, 20, 20), back, 1.5)) << Show(At(f, 20, 20)) << " want " << Show(back);
        EXPECT_TRUE(Near(At(f, 120, 120), square, 1.5)) << Show(At(f, 120, 120)) << " want " << Show(square);
        EXPECT_TRUE(Near(At(f, 96, 120), back, 1.5)) << "left of the square";
        EXPECT_TRUE(Near(At(f, 144, 120), back, 1.5)) << "right of the square";
        direct::CloseFrameTap(tap);
        av_frame_free(&f);
    }
}

// The pointer is drawn into the tap's frames where it is, only when asked.
TEST_F(FrameTapTest, DrawsThePointerWhereItIs) {
    Shell("xdotool mousemove 500 300");
    for (bool cursor : {true, false}) {
        SCOPED_TRACE(cursor ? "cursor" : "no cursor");
        obs_data_t* d = obs_data_create();
        obs_data_set_bool(d, "capture_cursor", cursor);
        obs_source_t* s = Create("monitor_capture", d);
        obs_data_release(d);
        ASSERT_NE(s, nullptr);
        direct::FrameTap* tap = direct::OpenFrameTap(s, {});
        ASSERT_NE(tap, nullptr);
        AVFrame* f = NewFrame(AV_PIX_FMT_NV12, 1280, 720, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
        ASSERT_TRUE(tap->grab(tap->opaque));
        ASSERT_TRUE(tap->convert(tap->opaque, f));
        const Yuv back = Expected(kBack, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
        int nearPointer = 0, farAway = 0;
        for (int y = 290; y < 330; ++y)
            for (int x = 490; x < 530; ++x) {
                nearPointer += !Near(At(f, x, y), back, 6);
                farAway += !Near(At(f, x + 300, y + 200), back, 6);
            }
        if (cursor)
            EXPECT_GT(nearPointer, 10);
        else
            EXPECT_EQ(nearPointer, 0);
        EXPECT_EQ(farAway, 0);
        direct::CloseFrameTap(tap);
        av_frame_free(&f);
    }
}

// A scaled capture has no tap: its picture is not the screen's pixels.
TEST_F(FrameTapTest, ScaledCaptureOffersNoTap) {
    obs_data_t* d = obs_data_create();
    obs_data_set_int(d, "scale_width", 640);
    obs_data_set_int(d, "scale_height", 360);
    obs_source_t* s = Create("monitor_capture", d);
    obs_data_release(d);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(direct::OpenFrameTap(s, {}), nullptr);
    // Not scaled: there is one.
    obs_data_t* plain = obs_data_create();
    obs_data_set_int(plain, "scale_width", 1280);
    obs_data_set_int(plain, "scale_height", 720);
    obs_source_update(s, plain);
    obs_data_release(plain);
    m_session->WaitFrames(2);
    direct::FrameTap* tap = direct::OpenFrameTap(s, {});
    EXPECT_NE(tap, nullptr);
    direct::CloseFrameTap(tap);
}

// A window capture's tap grabs the window it found, frame and all, and is
// refused for a crop (the canvas then composites the window).
TEST_F(FrameTapTest, WindowTapGrabsTheFoundWindow) {
    constexpr unsigned long kGreen = 0x20C040;
    XSetWindowAttributes a{};
    a.background_pixel = kGreen;
    a.event_mask = StructureNotifyMask;
    ::Window win = XCreateWindow(m_dpy, DefaultRootWindow(m_dpy), 100, 100, 200, 120, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWBackPixel | CWEventMask, &a);
    const std::string title = "Ombrilo tap window";
    XStoreName(m_dpy, win, title.c_str());
    XChangeProperty(m_dpy, win, XInternAtom(m_dpy, "_NET_WM_NAME", False), XInternAtom(m_dpy, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XMapRaised(m_dpy, win);
    XEvent ev;
    do XNextEvent(m_dpy, &ev);
    while (ev.type != MapNotify);

    obs_data_t* d = obs_data_create();
    obs_data_set_string(d, "window_title", title.c_str());
    obs_data_set_bool(d, "cursor", false);
    obs_source_t* s = Create("window_capture", d);
    obs_data_release(d);
    ASSERT_NE(s, nullptr);
    // The source looks for the window on its own thread.
    direct::FrameTap* tap = nullptr;
    for (int i = 0; i < 200 && !tap; ++i) {
        tap = direct::OpenFrameTap(s, {});
        if (!tap) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(tap, nullptr);
    EXPECT_EQ(direct::OpenFrameTap(s, direct::Crop{10, 0, 0, 0}), nullptr);

    bool grabbed = false;
    for (int i = 0; i < 100 && !grabbed; ++i) {
        grabbed = tap->grab(tap->opaque);
        if (!grabbed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(grabbed);
    // The source learns its size from its own grabs, which it makes only
    // while something renders it: show it on the output for that.
    obs_set_output_source(0, s);
    for (int i = 0; i < 200 && obs_source_get_width(s) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    obs_set_output_source(0, nullptr);
    const int w = static_cast<int>(obs_source_get_width(s)), h = static_cast<int>(obs_source_get_height(s));
    ASSERT_GE(w, 200);
    ASSERT_GE(h, 120);
    AVFrame* f = NewFrame(AV_PIX_FMT_NV12, w & ~1, h & ~1, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
    ASSERT_TRUE(tap->convert(tap->opaque, f));
    // The bottom middle is inside the window whatever frame the manager adds.
    const Yuv want = Expected(kGreen, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
    const Yuv got = At(f, w / 2, (h & ~1) - 20);
    EXPECT_TRUE(Near(got, want, 1.5)) << Show(got) << " want " << Show(want);
    direct::CloseFrameTap(tap);
    av_frame_free(&f);
    XDestroyWindow(m_dpy, win);
    XSync(m_dpy, False);
}

// A tap that grabs the capture's own picture (the whole monitor) feeds the
// capture's texture while it grabs: the capture's thread stops grabbing a
// second time, the source shows what the tap grabbed, and the thread takes
// over again once the tap stops. A cropped tap grabs another picture and
// leaves the thread alone.
TEST_F(FrameTapTest, CaptureTakesTheTapsGrabsWhileItGrabsTheSamePicture) {
    obs_source_t* s = Create("monitor_capture");
    ASSERT_NE(s, nullptr);
    struct Counts {
        long long grabs = -1, renders = -1, taken = -1;
    };
    auto counts = [&] {
        Counts c;
        calldata_t cd{};
        if (proc_handler_call(obs_source_get_proc_handler(s), "get_capture_counts", &cd)) {
            c.grabs = calldata_int(&cd, "grabs");
            c.renders = calldata_int(&cd, "renders");
            c.taken = calldata_int(&cd, "taken");
        }
        calldata_free(&cd);
        return c;
    };
    m_session->SetMainSource(s);
    ASSERT_TRUE(m_session->WaitFrames(10));
    ASSERT_GT(counts().grabs, 2) << "the capture does not grab while shown";
    AVFrame* f = NewFrame(AV_PIX_FMT_NV12, 1280, 720, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
    ASSERT_NE(f, nullptr);

    struct Case {
        const char* name;
        direct::Crop crop;
        bool shared;
    };
    for (const Case& c : {Case{"whole monitor", {}, true}, Case{"cropped", {0, 0, 640, 360}, false}}) {
        SCOPED_TRACE(c.name);
        direct::FrameTap* tap = direct::OpenFrameTap(s, c.crop);
        ASSERT_NE(tap, nullptr);
        auto grabFor = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                EXPECT_TRUE(tap->grab(tap->opaque));
                m_session->WaitFrames(1);
            }
        };
        grabFor(5);  // a grab of the thread's own may still be under way
        const Counts before = counts();
        grabFor(20);
        const Counts after = counts();
        EXPECT_GE(after.renders - before.renders, 15);
        if (c.shared) {
            EXPECT_EQ(after.grabs, before.grabs) << "the capture grabbed beside the tap";
            EXPECT_GE(after.taken - before.taken, 10) << "the tap's grabs did not reach the texture";
            // The source shows what the tap grabbed last.
            XSetWindowBackground(m_dpy, m_backdrop, 0x40A010);
            XClearWindow(m_dpy, m_backdrop);
            XSync(m_dpy, False);
            bool shows = false;
            uint32_t px = 0, w = 0, h = 0;
            for (int i = 0; i < 100 && !shows; ++i) {
                grabFor(1);
                std::vector<uint8_t> img;
                shows = m_session->ReadFrame(s, img, w, h) && w == 1280 &&
                        ColorNear(px = PixelAt(img, w, 900, 500), 0xFF10A040, 3);
            }
            EXPECT_TRUE(shows) << "the source does not show the tap's grabs: " << std::hex << px << std::dec << " " << w
                               << "x" << h;
            EXPECT_EQ(counts().grabs, after.grabs);
            XSetWindowBackground(m_dpy, m_backdrop, kBack);
            XClearWindow(m_dpy, m_backdrop);
            XSync(m_dpy, False);
        } else {
            EXPECT_EQ(after.taken, before.taken) << "a cropped grab went into the whole monitor's texture";
            EXPECT_GE(after.grabs - before.grabs, 10) << "the capture stopped grabbing for a tap of another picture";
        }
        direct::CloseFrameTap(tap);
        // Without the tap the capture's own thread grabs again.
        const long long stopped = counts().grabs;
        ASSERT_TRUE(m_session->WaitFrames(10));
        EXPECT_GE(counts().grabs - stopped, 3);
    }
    av_frame_free(&f);
    m_session->SetMainSource(nullptr);
}
