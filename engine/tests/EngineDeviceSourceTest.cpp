// Window, camera, microphone, system-sound and click-sound sources through
// the engine over our real modules. The camera uses the test-pattern backend.
#include "engine/tests/DeviceTestUtil.h"

// ---------------------------------------------------------------- window

TEST(WindowSource, KeysCloneAndWindowList) {
    auto* win = dynamic_cast<IRecSrcWindow*>(g_engine->CreateSource(kRecSrcWindow));
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->GetType(), kRecSrcWindow);
    win->SetWindowHost(0x80000001u);  // top bit set: widened without sign
    obs_data_t* s = obs_source_get_settings(win->GetObsSrc()->Get());
    EXPECT_EQ(obs_data_get_int(s, "window_host"), 0x80000001LL);
    obs_data_release(s);
    EXPECT_EQ(static_cast<unsigned>(win->GetWindowHost()), 0x80000001u);
    win->SetWindowTitle("Title");
    win->SetWindowClass("Class");
    win->SetWindowExe("prog");
    win->SetCursor(false);
    win->SetClickAnimate(1, true);
    win->SetClickAnimate(2, true);  // not a button
    win->SetClickColor(0, 0x7F112233);
    win->SetClickRadius(-1, 31);
    win->SetClickRadius(3, 99);
    EXPECT_FALSE(win->GetClickAnimate(2));
    EXPECT_EQ(win->GetClickColor(4), 0);

    s = obs_source_get_settings(win->GetObsSrc()->Get());
    std::string before = obs_data_get_json(s);
    obs_data_release(s);
    win->SetCompatible(true);
    s = obs_source_get_settings(win->GetObsSrc()->Get());
    EXPECT_EQ(std::string(obs_data_get_json(s)), before);
    obs_data_release(s);
    EXPECT_EQ(win->GetObsSrc()->GetId(), "window_capture");

    auto* clone = dynamic_cast<IRecSrcWindow*>(win->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->GetName(), win->GetName());
    EXPECT_EQ(clone->GetWindowTitle(), "Title");
    EXPECT_EQ(clone->GetWindowClass(), "Class");
    EXPECT_EQ(clone->GetWindowExe(), "prog");
    EXPECT_EQ(static_cast<unsigned>(clone->GetWindowHost()), 0x80000001u);
    EXPECT_FALSE(clone->GetCursor());
    EXPECT_TRUE(clone->GetClickAnimate(1));
    EXPECT_FALSE(clone->GetClickAnimate(0));
    EXPECT_EQ(clone->GetClickColor(0), 0x7F112233);
    EXPECT_EQ(clone->GetClickRadius(), 31);

    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    {
        TestWindow tw(dpy, "Listed window", 0x404040, 100, 60);
        auto list = win->GetWindowList();
        std::string exe = fs::read_symlink("/proc/self/exe").filename().string();
        EXPECT_NE(std::find(list.begin(), list.end(), "Listed window:OmbriloEngine:" + exe), list.end());
    }
    XCloseDisplay(dpy);
    IRecSrc* a = win;
    IRecSrc* b = clone;
    g_engine->FreeSource(&a);
    g_engine->FreeSource(&b);
}

TEST(CameraSource, CreatorListsAndActivation) {
    auto* cam = dynamic_cast<CObsRecSrcDShow*>(g_engine->CreateSource(kRecSrcDShow));
    ASSERT_NE(cam, nullptr);
    auto devices = cam->GetDeviceList();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices["Ombrilo Test Camera"], "testpattern:0");
    EXPECT_EQ(devices["Ombrilo Test Camera1"], "testpattern:1");  // same name, made unique

    // The creator takes the first device and the size whose name sorts last.
    EXPECT_EQ(cam->GetDeviceId(), "testpattern:0");
    auto sizes = cam->GetResolutionList();
    EXPECT_EQ(sizes.size(), 4u);
    EXPECT_EQ(sizes.rbegin()->first, "640x480");
    EXPECT_EQ(cam->GetResolution(), "640x480");
    EXPECT_EQ(cam->GetResType(), 1);
    EXPECT_FALSE(cam->IsActive());
    EXPECT_EQ(cam->GetSize(), (CRecSize{640, 480}));
    EXPECT_EQ(cam->GetFrameIntervalList(), (std::map<std::string, int>{{"15 fps", 666666}, {"30 fps", 333333}}));
    EXPECT_EQ(cam->GetResTypeList(), (std::map<std::string, int>{{"Custom", 1}, {"Device default", 0}}));

    // One press per change: a second SetActive(true) would close it again.
    cam->SetActive(true);
    EXPECT_TRUE(cam->IsActive());
    cam->SetActive(true);
    EXPECT_TRUE(cam->IsActive());
    cam->ShowConfigDialog();  // nothing to show here; must not disturb the device
    EXPECT_TRUE(cam->IsActive());

    auto* clone = dynamic_cast<CObsRecSrcDShow*>(cam->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetDeviceId(), "testpattern:0");
    EXPECT_EQ(clone->GetResolution(), "640x480");
    EXPECT_EQ(clone->GetResType(), 1);
    EXPECT_FALSE(clone->IsActive());

    cam->ReleaseObsSrc();
    EXPECT_NE(cam->GetObsSrc(), nullptr);
    EXPECT_FALSE(cam->IsActive());
    cam->SetActive(false);
    EXPECT_FALSE(cam->IsActive());

    // Freeing removes the libobs source too (no source left per reload).
    const std::string name = cam->GetName();
    IRecSrc* a = cam;
    g_engine->FreeSource(&a);
    obs_source_t* left = obs_get_source_by_name(name.c_str());
    EXPECT_EQ(left, nullptr);
    obs_source_release(left);
    IRecSrc* b = clone;
    g_engine->FreeSource(&b);
}

TEST(CameraSource, SizeOfResolutionTexts) {
    struct Case {
        const char* text;
        CRecSize size;
    } cases[] = {
        {"1920x1080", {1920, 1080}},
        {"", {0, 0}},
        {"1920x", {1920, 0}},
        {"x720", {0, 720}},
        {"abc", {0, 0}},
        {"640x480junk", {640, 480}},
        {"99999999999x1", {2147483647, 1}},
    };
    auto* cam = dynamic_cast<CObsRecSrcDShow*>(g_engine->CreateSource(kRecSrcDShow));
    ASSERT_NE(cam, nullptr);
    for (const auto& c : cases) {
        cam->SetResolution(c.text);
        EXPECT_EQ(cam->GetSize(), c.size) << c.text;
    }
    IRecSrc* a = cam;
    g_engine->FreeSource(&a);
}

TEST(AudioSources, DeviceListVolumeAndClones) {
    auto* mic = dynamic_cast<IRecSrcADev*>(g_engine->CreateSource(kRecSrcADevIn));
    ASSERT_NE(mic, nullptr);
    auto list = mic->GetDeviceList();
    EXPECT_EQ(list["Default"], "default");
    EXPECT_EQ(mic->GetSize(), (CRecSize{0, 0}));
    mic->SetDeviceId("ombrilo_sine");
    mic->SetUseDeviceTiming(true);
    mic->SetVolume(0.3f);
    mic->SetMuted(true);
    EXPECT_FLOAT_EQ(mic->GetVolume(), 0.3f);  // mute leaves the volume
    mic->SetEnabled(false);
    auto* copy = dynamic_cast<IRecSrcADev*>(mic->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetType(), kRecSrcADevIn);
    EXPECT_EQ(copy->GetDeviceId(), "ombrilo_sine");
    EXPECT_TRUE(copy->GetUseDeviceTiming());
    EXPECT_FLOAT_EQ(copy->GetVolume(), 0.3f);
    EXPECT_TRUE(copy->IsMuted());
    EXPECT_FALSE(copy->IsEnabled());

    auto* click = dynamic_cast<IRecSrcClickSound*>(g_engine->CreateSource(kRecSrcClickSound));
    ASSERT_NE(click, nullptr);
    click->SetVolume(0.2f);
    auto* clickCopy = dynamic_cast<IRecSrcClickSound*>(click->Clone());
    ASSERT_NE(clickCopy, nullptr);
    EXPECT_FLOAT_EQ(clickCopy->GetVolume(), 1.0f);

    auto* sys = dynamic_cast<IRecSrcADev*>(g_engine->CreateSource(kRecSrcADevOut));
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->GetDeviceList()["Default"], "default");
    EXPECT_NE(sys->GetDeviceList().size(), 1u);  // the null sink is there too

    for (IRecSrc* s : std::vector<IRecSrc*>{mic, copy, click, clickCopy, sys}) g_engine->FreeSource(&s);
}

// Sources with X connections of their own, made and freed in quick turns:
// connections opening while others close once corrupted the heap.
TEST(X11Sources, ComeAndGoQuickly) {
    for (int i = 0; i < 30; ++i) {
        IRecSrc* click = g_engine->CreateSource(kRecSrcClickSound);
        IRecSrc* clickCopy = click->Clone();
        auto* win = dynamic_cast<IRecSrcWindow*>(g_engine->CreateSource(kRecSrcWindow));
        ASSERT_NE(win, nullptr);
        win->SetWindowTitle("Nobody has this title");
        IRecSrc* winCopy = win->Clone();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        IRecSrc* w = win;
        for (IRecSrc* s : {click, clickCopy, w, winCopy}) g_engine->FreeSource(&s);
    }
    // Still alive and working: a new window source lists windows.
    auto* win = dynamic_cast<IRecSrcWindow*>(g_engine->CreateSource(kRecSrcWindow));
    ASSERT_NE(win, nullptr);
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    {
        TestWindow tw(dpy, "After the churn", 0x101010, 80, 60);
        auto list = win->GetWindowList();
        EXPECT_TRUE(std::any_of(list.begin(), list.end(),
                                [](const std::string& v) { return v.rfind("After the churn:", 0) == 0; }));
    }
    XCloseDisplay(dpy);
    IRecSrc* s = win;
    g_engine->FreeSource(&s);
}
