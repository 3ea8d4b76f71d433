// Window, camera, microphone, system-sound and click-sound sources recorded
// through the engine's file output and checked with ffmpeg. The camera uses
// the test-pattern backend.
#include "engine/tests/DeviceTestUtil.h"

TEST_F(Recording, CoveredWindowRecordedByTitleAndFoundAgain) {
    const unsigned long red = 0xD02020, blue = 0x2040E0, green = 0x20B040;
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    auto target = std::make_unique<TestWindow>(dpy, "Engine target", red, 240, 140);
    int x, y;
    target->Origin(x, y);
    XSetWindowAttributes a{};
    a.background_pixel = blue;
    a.override_redirect = True;
    Window cover = XCreateWindow(dpy, DefaultRootWindow(dpy), x + 120, y - 10, 240, 160, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWBackPixel | CWOverrideRedirect, &a);
    XMapRaised(dpy, cover);
    XSync(dpy, False);
    Sh("xdotool mousemove 1270 710");

    // The window with its window manager frame.
    const ombrilo::x11::FrameExtents e = target->Extents();
    ASSERT_GT(e.top, 0);
    const int dw = e.left + e.right, dh = e.top + e.bottom;
    auto* win = Add<IRecSrcWindow>(kRecSrcWindow);
    ASSERT_NE(win, nullptr);
    win->SetWindowTitle("Engine target");
    ASSERT_TRUE(WaitFor([&] { return win->GetSize() == CRecSize{240 + dw, 140 + dh}; }, 5000));

    fs::path first = dir / "window.mp4";
    Record(first, 2.0, true);
    auto rgb = DecodeFrame(first, 1.0, 640, 360);
    EXPECT_TRUE(AreaIs(rgb, 640, e.left, e.top, 240, 140, red)) << "the whole window, the covered half too";

    // Destroyed and made again under the same title: the source finds it.
    target.reset();
    target = std::make_unique<TestWindow>(dpy, "Engine target", green, 200, 100);
    ASSERT_TRUE(WaitFor([&] { return win->GetSize() == CRecSize{200 + dw, 100 + dh}; }, 5000));
    fs::path second = dir / "window-again.mp4";
    Record(second, 2.0, true);
    rgb = DecodeFrame(second, 1.0, 640, 360);
    EXPECT_TRUE(AreaIs(rgb, 640, e.left, e.top, 200, 100, green));

    target.reset();
    XDestroyWindow(dpy, cover);
    XCloseDisplay(dpy);
}

// ---------------------------------------------------------------- camera

TEST_F(Recording, CameraRecordingShowsThePattern) {
    auto* cam = Add<CObsRecSrcDShow>(kRecSrcDShow);
    ASSERT_NE(cam, nullptr);
    cam->SetResolution("320x240");
    cam->SetFrameInterval(333333);
    cam->SetActive(true);
    ASSERT_TRUE(cam->IsActive());
    ASSERT_TRUE(WaitFor([&] { return cam->GetObsSrc()->GetSize() == CRecSize{320, 240}; }, 5000));
    fs::path file = dir / "camera.mp4";
    Record(file, 2.0, true);
    auto rgb = DecodeFrame(file, 1.0, 640, 360);
    ASSERT_FALSE(rgb.empty());
    const unsigned long bars[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(RgbNear(rgb, 640, 40 + 80 * i, 120, bars[i], 40)) << "bar " << i;
    cam->SetActive(false);
}

// ------------------------------------------------------------------ audio

TEST_F(Recording, MicrophoneToWavWithVolumeAndMute) {
    auto* mic = Add<IRecSrcADev>(kRecSrcADevIn);
    ASSERT_NE(mic, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // stream up

    // Middle of each file, away from start-up and stop.
    auto middle = [](const std::vector<float>& s) {
        return std::vector<float>(s.begin() + std::min(s.size(), (size_t)kRate / 2),
                                  s.begin() + std::min(s.size(), (size_t)kRate * 5 / 2));
    };
    fs::path full = dir / "mic.wav";
    Record(full, 3.0, false);
    auto a = middle(DecodeAudio(full));
    ASSERT_GT(a.size(), (size_t)kRate);
    EXPECT_NEAR(ombrilo::audiotest::Frequency(a, kRate), 440.0, 5.0);
    double rmsFull = ombrilo::audiotest::Rms(a);
    ASSERT_GT(rmsFull, 0.05);

    mic->SetVolume(0.5f);
    fs::path half = dir / "mic-half.wav";
    Record(half, 3.0, false);
    double rmsHalf = ombrilo::audiotest::Rms(middle(DecodeAudio(half)));
    std::printf("microphone: %.2f Hz, rms %.4f, at volume 0.5 %.4f (ratio %.3f)\n",
                ombrilo::audiotest::Frequency(a, kRate), rmsFull, rmsHalf, rmsHalf / rmsFull);
    EXPECT_NEAR(rmsHalf / rmsFull, 0.5, 0.05);

    mic->SetMuted(true);
    fs::path muted = dir / "mic-muted.wav";
    Record(muted, 3.0, false);
    double rmsMuted = ombrilo::audiotest::Rms(middle(DecodeAudio(muted)));
    std::printf("microphone muted: rms %.6f\n", rmsMuted);
    EXPECT_LT(rmsMuted, rmsFull * 0.01);
}

TEST_F(Recording, SystemSoundToWav) {
    fs::path tone = dir / "tone.wav";
    ASSERT_EQ(Sh("sox -q -n -r 48000 -c 2 -b 16 '" + tone.string() + "' synth 8 sine 1000 vol 0.5"), 0);
    auto* sys = Add<IRecSrcADev>(kRecSrcADevOut);
    ASSERT_NE(sys, nullptr);
    sys->SetDeviceId("ombrilo_null");
    std::string pidFile = (dir / "paplay.pid").string();
    ASSERT_EQ(Sh("paplay --device=ombrilo_null '" + tone.string() + "' & echo $! > '" + pidFile + "'"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // the null sink starts in bursts
    fs::path file = dir / "system.wav";
    Record(file, 3.0, false);
    Sh("kill $(cat '" + pidFile + "') 2>/dev/null");
    auto s = DecodeAudio(file);
    ASSERT_GT(s.size(), (size_t)kRate * 2);
    std::vector<float> mid(s.begin() + kRate / 2, s.begin() + kRate * 2);
    std::printf("system sound: %.2f Hz\n", ombrilo::audiotest::Frequency(mid, kRate));
    EXPECT_NEAR(ombrilo::audiotest::Frequency(mid, kRate), 1000.0, 10.0);
    EXPECT_GT(ombrilo::audiotest::Rms(mid), 0.2);
}

TEST_F(Recording, ClickSoundAtThePressOnly) {
    auto* click = Add<IRecSrcClickSound>(kRecSrcClickSound);
    ASSERT_NE(click, nullptr);
    Sh("xdotool mousemove 1270 710");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    uint64_t startNs = 0, pressNs = 0, pressedNs = 0;
    std::thread clicker([&] {
        ASSERT_TRUE(recall.WaitFor("start"));
        startNs = os_gettime_ns();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        // The press happens somewhere inside this call: starting the helper
        // takes tenths of a second on a loaded machine.
        pressNs = os_gettime_ns();
        Sh("xdotool click 1");
        pressedNs = os_gettime_ns();
    });
    fs::path file = dir / "clicks.wav";
    Record(file, 3.0, false);
    clicker.join();
    auto s = DecodeAudio(file);
    ASSERT_GT(s.size(), (size_t)kRate * 2);
    size_t peak = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::abs(s[i]) > std::abs(s[peak])) peak = i;
    ASSERT_GT(std::abs(s[peak]), 0.1f);
    double peakSec = static_cast<double>(peak) / kRate;
    const double pressSec = static_cast<double>(pressNs - startNs) / 1e9;
    const double pressedSec = static_cast<double>(pressedNs - startNs) / 1e9;
    std::printf("click: peak at %.3f s, press between %.3f and %.3f s\n", peakSec, pressSec, pressedSec);
    EXPECT_GT(peakSec, pressSec - 0.25) << "click before the press";
    EXPECT_LT(peakSec, pressedSec + 0.25) << "click long after the press";
    size_t from = peak > (size_t)kRate / 20 ? peak - kRate / 20 : 0, to = peak + kRate / 10;
    EXPECT_LT(ombrilo::audiotest::Rms(s, 0, from), 0.002);
    EXPECT_LT(ombrilo::audiotest::Rms(s, to), 0.002);
}
