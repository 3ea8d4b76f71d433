// The camera module through libobs, with the test-pattern backend.
#include "platform/modules/testkit/ObsTestKit.h"
#include "platform/modules/v4l2/RecFrameSink.h"

#include <gtest/gtest.h>
#include <obs.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace ombrilo;

namespace {

testkit::ObsTestSession* g_session = nullptr;

class Env : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("OMBRILO_CAMERA_BACKEND", "testpattern", 1);
        testkit::ObsTestConfig cfg;
        cfg.modules = {"capture-v4l2"};
        cfg.registerTestSources = false;
        g_session = new testkit::ObsTestSession(cfg);
    }
    void TearDown() override {
        delete g_session;
        g_session = nullptr;
    }
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new Env);

struct Item {
    std::string name;
    std::string str;
    long long num = 0;
};

std::vector<Item> ListItems(obs_source_t* src, const char* prop) {
    std::vector<Item> out;
    obs_properties_t* props = obs_source_properties(src);
    obs_property_t* p = obs_properties_get(props, prop);
    for (size_t i = 0; p && i < obs_property_list_item_count(p); ++i) {
        Item it;
        it.name = obs_property_list_item_name(p, i);
        if (obs_property_list_format(p) == OBS_COMBO_FORMAT_STRING)
            it.str = obs_property_list_item_string(p, i);
        else
            it.num = obs_property_list_item_int(p, i);
        out.push_back(it);
    }
    obs_properties_destroy(props);
    return out;
}

void Press(obs_source_t* src, const char* button) {
    obs_properties_t* props = obs_source_properties(src);
    obs_property_t* p = obs_properties_get(props, button);
    ASSERT_NE(p, nullptr) << button;
    obs_property_button_clicked(p, src);
    obs_properties_destroy(props);
}

bool Active(obs_source_t* src) {
    obs_data_t* s = obs_source_get_settings(src);
    bool a = obs_data_get_bool(s, "active");
    obs_data_release(s);
    return a;
}

void SetKey(obs_source_t* src, const char* key, const std::string& v) {
    obs_data_t* d = obs_data_create();
    obs_data_set_string(d, key, v.c_str());
    obs_source_update(src, d);
    obs_data_release(d);
}
void SetKey(obs_source_t* src, const char* key, long long v) {
    obs_data_t* d = obs_data_create();
    obs_data_set_int(d, key, v);
    obs_source_update(src, d);
    obs_data_release(d);
}
void SetKey(obs_source_t* src, const char* key, bool v) {
    obs_data_t* d = obs_data_create();
    obs_data_set_bool(d, key, v);
    obs_source_update(src, d);
    obs_data_release(d);
}

struct Camera {
    obs_source_t* src = obs_source_create("dshow_input", "camera", nullptr, nullptr);
    ~Camera() {
        obs_source_remove(src);
        obs_source_release(src);
        // libobs destroys sources on a thread of its own; until then the
        // capture thread may still push into the sink.
        obs_wait_for_destroy_queue();
    }
};

// A frame sink that keeps the last BGRA frame it was given.
struct Sink {
    rec_frame_sink sink{&Sink::Push, this};
    std::mutex m;
    int frames = 0, w = 0, h = 0;
    std::vector<uint8_t> last;
    static void Push(void* ctx, const uint8_t* bgra, int w, int h, int stride, uint64_t) {
        auto* self = static_cast<Sink*>(ctx);
        std::lock_guard<std::mutex> g(self->m);
        ++self->frames;
        self->w = w;
        self->h = h;
        self->last.assign(bgra, bgra + (size_t)stride * h);
    }
    int Count() {
        std::lock_guard<std::mutex> g(m);
        return frames;
    }
    bool WaitMore(int n, int ms = 3000) {
        int start = Count();
        for (int i = 0; i < ms / 20; ++i) {
            if (Count() >= start + n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

// Bars from left to right: red, green, blue, white (0xAABBGGRR).
const uint32_t kBars[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};

class CameraModule : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(g_session && g_session->Ok()) << (g_session ? g_session->Error() : ""); }
};

}  // namespace

TEST_F(CameraModule, ListsFollowTheChosenDevice) {
    Camera cam;
    auto devices = ListItems(cam.src, "video_device_id");
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, "Ombrilo Test Camera");
    EXPECT_EQ(devices[0].str, "testpattern:0");
    EXPECT_EQ(devices[1].str, "testpattern:1");

    auto types = ListItems(cam.src, "res_type");
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].name, "Device default");
    EXPECT_EQ(types[0].num, 0);
    EXPECT_EQ(types[1].name, "Custom");
    EXPECT_EQ(types[1].num, 1);

    EXPECT_TRUE(ListItems(cam.src, "resolution").empty());  // no device yet

    struct Case {
        const char* device;
        const char* resolution;
        std::vector<std::string> sizes;
        std::map<std::string, long long> rates;
    } cases[] = {
        {"testpattern:0",
         "640x480",
         {"320x240", "640x480", "1280x720", "1920x1080"},
         {{"30 fps", 333333}, {"15 fps", 666666}}},
        {"testpattern:0", "1920x1080", {"320x240", "640x480", "1280x720", "1920x1080"}, {{"30 fps", 333333}}},
        {"testpattern:1", "640x360", {"640x360"}, {{"30 fps", 333333}, {"20 fps", 500000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.resolution);
        SetKey(cam.src, "video_device_id", std::string(c.device));
        SetKey(cam.src, "resolution", std::string(c.resolution));
        std::vector<std::string> sizes;
        for (const auto& it : ListItems(cam.src, "resolution")) {
            EXPECT_EQ(it.name, it.str);
            sizes.push_back(it.str);
        }
        EXPECT_EQ(sizes, c.sizes);
        std::map<std::string, long long> rates;
        for (const auto& it : ListItems(cam.src, "frame_interval")) rates[it.name] = it.num;
        EXPECT_EQ(rates, c.rates);
    }
}

TEST_F(CameraModule, DefaultsAreTheContractsOnes) {
    Camera cam;
    obs_data_t* s = obs_source_get_settings(cam.src);
    EXPECT_STREQ(obs_data_get_string(s, "video_device_id"), "");
    EXPECT_STREQ(obs_data_get_string(s, "resolution"), "");
    EXPECT_EQ(obs_data_get_int(s, "res_type"), 0);
    EXPECT_EQ(obs_data_get_int(s, "frame_interval"), -1);
    EXPECT_FALSE(obs_data_get_bool(s, "active"));
    EXPECT_FALSE(obs_data_get_bool(s, "deactivate_when_not_showing"));
    EXPECT_EQ(obs_data_get_int(s, "transport_image_data"), 0);
    obs_data_release(s);
}

// YUYV straight through and MJPEG decoded: both show the four bars, on the
// canvas and in the preview's frame sink.
TEST_F(CameraModule, ActivatedCameraShowsThePattern) {
    struct Case {
        const char *device, *resolution;
        long long interval;
        uint32_t w, h;
    } cases[] = {
        {"testpattern:0", "640x480", 333333, 640, 480},
        {"testpattern:0", "320x240", 666666, 320, 240},
        {"testpattern:0", "1920x1080", -1, 1920, 1080},  // MJPEG only at this size
        {"testpattern:1", "640x360", 500000, 640, 360},
        {"testpattern:0", "1920x", -1, 640, 480},    // unusable text: device default
        {"testpattern:0", "800x600", -1, 640, 480},  // size not offered: device default
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.resolution);
        Sink sink;  // outlives the camera
        Camera cam;
        SetKey(cam.src, "video_device_id", std::string(c.device));
        SetKey(cam.src, "resolution", std::string(c.resolution));
        SetKey(cam.src, "res_type", 1LL);
        SetKey(cam.src, "frame_interval", c.interval);
        SetKey(cam.src, "transport_image_data", (long long)(uintptr_t)&sink.sink);
        g_session->SetMainSource(cam.src);
        EXPECT_FALSE(Active(cam.src));
        EXPECT_FALSE(sink.WaitMore(1, 300));  // closed until activated

        Press(cam.src, "activate");
        EXPECT_TRUE(Active(cam.src));
        ASSERT_TRUE(sink.WaitMore(3));
        ASSERT_TRUE(g_session->WaitFrames(5));
        EXPECT_EQ(obs_source_get_width(cam.src), c.w);
        EXPECT_EQ(obs_source_get_height(cam.src), c.h);

        std::vector<uint8_t> img;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(g_session->ReadFrame(cam.src, img, w, h));
        ASSERT_EQ(w, c.w);
        for (int i = 0; i < 4; ++i) {
            uint32_t px = testkit::PixelAt(img, w, (uint32_t)(w * (2 * i + 1) / 8), h / 2);
            EXPECT_TRUE(testkit::ColorNear(px, kBars[i], 12)) << "bar " << i << " " << std::hex << px;
        }
        {
            std::lock_guard<std::mutex> g(sink.m);
            ASSERT_EQ(sink.w, (int)c.w);
            for (int i = 0; i < 4; ++i) {
                const uint8_t* p = &sink.last[((size_t)(c.h / 2) * c.w + c.w * (2 * i + 1) / 8) * 4];
                uint32_t abgr = 0xFF000000u | (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
                EXPECT_TRUE(testkit::ColorNear(abgr, kBars[i], 12)) << "sink bar " << i << " " << std::hex << abgr;
            }
        }

        // Unhooking the sink stops the pushes at once; "activate" closes.
        SetKey(cam.src, "transport_image_data", 0LL);
        Press(cam.src, "activate");  // applies the pending settings before it returns
        int n = sink.Count();
        EXPECT_FALSE(Active(cam.src));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(sink.Count(), n);
        g_session->SetMainSource(nullptr);
    }
}

TEST_F(CameraModule, ActiveStaysTheModulesAndDeviceClosesWhileHidden) {
    Sink sink;  // outlives the camera
    Camera cam;
    SetKey(cam.src, "video_device_id", std::string("testpattern:0"));
    SetKey(cam.src, "transport_image_data", (long long)(uintptr_t)&sink.sink);

    // A whole-settings copy claiming "active" does not open anything.
    SetKey(cam.src, "active", true);
    ASSERT_TRUE(g_session->WaitFrames(2));  // settings reach video sources on the next frame
    EXPECT_FALSE(Active(cam.src));
    EXPECT_FALSE(sink.WaitMore(1, 300));

    // Without a device, activating fails and "active" stays false.
    Camera none;
    Press(none.src, "activate");
    EXPECT_FALSE(Active(none.src));

    SetKey(cam.src, "deactivate_when_not_showing", true);
    Press(cam.src, "activate");
    EXPECT_TRUE(Active(cam.src));
    EXPECT_FALSE(sink.WaitMore(1, 300));  // not shown anywhere: stays closed
    g_session->SetMainSource(cam.src);
    EXPECT_TRUE(sink.WaitMore(3));
    g_session->SetMainSource(nullptr);
    ASSERT_TRUE(g_session->WaitFrames(3));  // hiding takes effect on a video tick
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(sink.WaitMore(1, 300));  // hidden again: closed
    EXPECT_TRUE(Active(cam.src));

    // A device switch while open reopens on the new device (default format).
    SetKey(cam.src, "deactivate_when_not_showing", false);
    EXPECT_TRUE(sink.WaitMore(2));
    SetKey(cam.src, "video_device_id", std::string("testpattern:1"));
    ASSERT_TRUE(g_session->WaitFrames(2));  // the switch applies on a video tick
    EXPECT_TRUE(sink.WaitMore(2));
    {
        std::lock_guard<std::mutex> g(sink.m);
        EXPECT_EQ(sink.w, 640);
        EXPECT_EQ(sink.h, 360);
    }
    SetKey(cam.src, "transport_image_data", 0LL);
}

namespace {

struct Control {
    long long id = 0, type = 0, min = 0, max = 0, value = 0;
    bool readOnly = false;
    std::vector<std::string> menu;
};

std::map<std::string, Control> Controls(obs_source_t* src) {
    std::map<std::string, Control> out;
    calldata_t cd = {};
    proc_handler_call(obs_source_get_proc_handler(src), "get_camera_controls", &cd);
    const char* json = calldata_string(&cd, "json");
    obs_data_t* root = json ? obs_data_create_from_json(json) : nullptr;
    calldata_free(&cd);
    if (!root) return out;
    obs_data_array_t* list = obs_data_get_array(root, "controls");
    for (size_t i = 0; list && i < obs_data_array_count(list); ++i) {
        obs_data_t* o = obs_data_array_item(list, i);
        Control c{obs_data_get_int(o, "id"),
                  obs_data_get_int(o, "type"),
                  obs_data_get_int(o, "min"),
                  obs_data_get_int(o, "max"),
                  obs_data_get_int(o, "value"),
                  obs_data_get_bool(o, "read_only"),
                  {}};
        obs_data_array_t* menu = obs_data_get_array(o, "menu");
        for (size_t m = 0; menu && m < obs_data_array_count(menu); ++m) {
            obs_data_t* item = obs_data_array_item(menu, m);
            c.menu.push_back(obs_data_get_string(item, "label"));
            obs_data_release(item);
        }
        obs_data_array_release(menu);
        out[obs_data_get_string(o, "name")] = c;
        obs_data_release(o);
    }
    obs_data_array_release(list);
    obs_data_release(root);
    return out;
}

bool SetControl(obs_source_t* src, long long id, long long value) {
    calldata_t cd = {};
    calldata_set_int(&cd, "id", id);
    calldata_set_int(&cd, "value", value);
    proc_handler_call(obs_source_get_proc_handler(src), "set_camera_control", &cd);
    bool ok = calldata_bool(&cd, "ok");
    calldata_free(&cd);
    return ok;
}

}  // namespace

// The device's controls as the settings dialog reads and sets them: the
// test camera's table, values it refuses, and what was set applied again
// when a source opens the device.
TEST_F(CameraModule, DeviceControlsAreListedSetAndKept) {
    constexpr long long kBrightness = 0x00980900, kAutoWb = 0x0098090c, kWbTemperature = 0x0098091a;
    {
        Camera cam;
        EXPECT_TRUE(Controls(cam.src).empty());  // no device chosen
        SetKey(cam.src, "video_device_id", std::string("testpattern:1"));
        auto controls = Controls(cam.src);
        ASSERT_EQ(controls.size(), 7u);
        EXPECT_EQ(controls["Brightness"].id, kBrightness);
        EXPECT_EQ(controls["Brightness"].min, -64);
        EXPECT_EQ(controls["Brightness"].max, 64);
        EXPECT_EQ(controls["White Balance, Automatic"].type, 2);
        EXPECT_EQ(controls["Power Line Frequency"].menu, (std::vector<std::string>{"Disabled", "50 Hz", "60 Hz"}));
        EXPECT_TRUE(controls["White Balance Temperature"].readOnly);  // while automatic

        struct Step {
            long long id, value;
            bool ok;
        } steps[] = {
            {kBrightness, 20, true},
            {kBrightness, 65, false},       // past the maximum
            {kWbTemperature, 5000, false},  // set by the camera while automatic
            {kAutoWb, 0, true},
            {kWbTemperature, 5000, true},  // manual: now it takes it
            {0x12345678, 1, false},        // no such control
        };
        for (const Step& s : steps) EXPECT_EQ(SetControl(cam.src, s.id, s.value), s.ok) << s.id << "=" << s.value;
        controls = Controls(cam.src);
        EXPECT_EQ(controls["Brightness"].value, 20);
        EXPECT_EQ(controls["White Balance Temperature"].value, 5000);
        EXPECT_FALSE(controls["White Balance Temperature"].readOnly);
        // What was set is in the source's settings.
        obs_data_t* s = obs_source_get_settings(cam.src);
        obs_data_t* kept = obs_data_get_obj(s, "camera_controls");
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(obs_data_get_int(kept, std::to_string(kBrightness).c_str()), 20);
        EXPECT_FALSE(obs_data_has_user_value(kept, "305419896"));
        obs_data_release(kept);
        obs_data_release(s);
    }
    // A source whose settings keep a value sets it when it opens the device.
    Sink sink;
    Camera cam;
    obs_data_t* d = obs_data_create();
    obs_data_t* kept = obs_data_create();
    obs_data_set_int(kept, std::to_string(kBrightness).c_str(), -30);
    obs_data_set_obj(d, "camera_controls", kept);
    obs_data_set_string(d, "video_device_id", "testpattern:1");
    obs_data_set_int(d, "transport_image_data", (long long)(uintptr_t)&sink.sink);
    obs_source_update(cam.src, d);
    obs_data_release(kept);
    obs_data_release(d);
    EXPECT_EQ(Controls(cam.src)["Brightness"].value, 20);  // not open yet
    Press(cam.src, "activate");
    ASSERT_TRUE(sink.WaitMore(1));
    EXPECT_EQ(Controls(cam.src)["Brightness"].value, -30);
    SetKey(cam.src, "transport_image_data", 0LL);
    Press(cam.src, "activate");
}
