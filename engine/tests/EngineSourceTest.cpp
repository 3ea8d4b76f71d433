// Capture sources through the engine over our real capture modules on the
// test display (one 1280x720 screen; virtual XRandR monitors where needed).
#include <gtest/gtest.h>

#include <obs.h>

#include <cstdlib>
#include <filesystem>

#include "engine/CaptureEngine.h"
#include "engine/EngineHelpers.h"
#include "engine/IRecTask.h"
#include "engine/ObsRecSrcBasic.h"
#include "engine/ObsRecSrcMonitor.h"
#include "engine/tests/EngineTestUtil.h"

namespace fs = std::filesystem;

namespace {

CCaptureEngine* g_engine = nullptr;

const auto* g_env = ::testing::AddGlobalTestEnvironment(new EngineTestEnv(g_engine));

void Shell(const std::string& cmd) { ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd; }

template <typename T>
T* Make(int type) {
    return dynamic_cast<T*>(g_engine->CreateSource(type));
}

struct Freed {
    IRecSrc* src;
    ~Freed() { g_engine->FreeSource(&src); }
};

}  // namespace

TEST(MonitorSource, StartsAtTheDefaultMonitorsNativeSize) {
    auto* mon = Make<IRecSrcMonitor>(kRecSrcMonitor);
    ASSERT_NE(mon, nullptr);
    Freed f{mon};
    EXPECT_EQ(mon->GetType(), kRecSrcMonitor);
    EXPECT_EQ(mon->GetObsSrc()->GetId(), "monitor_capture");
    auto list = mon->GetMonitorList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.begin()->second, mon->GetMonitor());
    EXPECT_EQ(mon->GetScaleSize(), (CRecSize{1280, 720}));
    EXPECT_EQ(mon->GetSize(), (CRecSize{1280, 720}));
    EXPECT_TRUE(WaitFor([&] { return mon->GetObsSrc()->GetSize() == CRecSize{1280, 720}; }));
}

TEST(MonitorSource, SetMonitorFollowsTheChosenMonitorsSize) {
    Shell(
        "xrandr --setmonitor EngLeft 500/100x720/90+0+0 none && "
        "xrandr --setmonitor EngRight 780/100x720/90+500+0 none");
    auto* mon = Make<IRecSrcMonitor>(kRecSrcMonitor);
    Freed f{mon};
    int right = -1;
    for (const auto& [name, number] : mon->GetMonitorList())
        if (name.find("780") != std::string::npos) right = number;
    ASSERT_GE(right, 0);
    mon->SetMonitor(right);
    EXPECT_EQ(mon->GetMonitor(), right);
    EXPECT_EQ(mon->GetSize(), (CRecSize{780, 720}));
    EXPECT_EQ(mon->GetScaleSize(), (CRecSize{780, 720}));
    // A number that matches no entry keeps the last size.
    mon->SetMonitor(99);
    EXPECT_EQ(mon->GetSize(), (CRecSize{780, 720}));
    Shell("xrandr --delmonitor EngRight; xrandr --delmonitor EngLeft");
}

TEST(MonitorSource, ClickAndCursorKeys) {
    auto* mon = Make<IRecSrcMonitor>(kRecSrcMonitor);
    Freed f{mon};
    mon->SetClickRadius(-1, 33);
    EXPECT_EQ(mon->GetClickRadius(), 33);
    mon->SetClickRadius(2, 99);  // not a button: nothing written
    EXPECT_EQ(mon->GetClickRadius(), 33);
    mon->SetClickColor(0, static_cast<int>(0x800000FF));
    mon->SetClickColor(1, 0x00FF00);
    mon->SetClickColor(7, 0x123456);
    EXPECT_EQ(static_cast<uint32_t>(mon->GetClickColor(0)), 0x800000FFu);
    EXPECT_EQ(mon->GetClickColor(1), 0x00FF00);
    EXPECT_EQ(mon->GetClickColor(5), 0);
    mon->SetClickAnimate(1, true);
    EXPECT_TRUE(mon->GetClickAnimate(1));
    EXPECT_FALSE(mon->GetClickAnimate(0));
    EXPECT_FALSE(mon->GetClickAnimate(3));
    mon->SetCaptureCursor(false);
    EXPECT_FALSE(mon->GetCaptureCursor());
    mon->SetCaptureCursor(true);
    EXPECT_TRUE(mon->GetCaptureCursor());
}

TEST(MonitorSource, CompatibleSwitchRefilesTheSourceAndKeepsSettings) {
    ASSERT_TRUE(HasCompatibleMonitorCapture());
    IRecTask* task = g_engine->CreateTask();
    auto* mon = dynamic_cast<IRecSrcMonitor*>(task->CreateSource(kRecSrcMonitor));
    ASSERT_NE(mon, nullptr);
    mon->SetClickRadius(0, 41);
    const std::string oldName = mon->GetName();
    mon->SetCompatible(true);
    const std::string newName = mon->GetName();
    EXPECT_NE(newName, oldName);
    EXPECT_EQ(mon->GetObsSrc()->GetId(), "monitor_compatable_capture");
    EXPECT_EQ(task->FindSource(oldName), nullptr);
    EXPECT_EQ(task->FindSource(newName), mon);
    EXPECT_EQ(task->ListInZOrder().size(), 1u);
    EXPECT_EQ(mon->GetClickRadius(), 41);
    EXPECT_EQ(mon->GetSize(), (CRecSize{1280, 720}));
    mon->SetCompatible(true);  // already compatible: nothing changes
    EXPECT_EQ(mon->GetName(), newName);

    // A copy is always the plain capture with the same settings.
    IRecSrc* copy = mon->Clone();
    auto* copyMon = dynamic_cast<IRecSrcMonitor*>(copy);
    EXPECT_EQ(copy->GetObsSrc()->GetId(), "monitor_capture");
    EXPECT_EQ(copyMon->GetClickRadius(), 41);
    EXPECT_EQ(copy->GetSize(), (CRecSize{1280, 720}));
    EXPECT_EQ(copy->GetTask(), nullptr);
    g_engine->FreeSource(&copy);

    mon->SetCompatible(false);
    EXPECT_EQ(mon->GetObsSrc()->GetId(), "monitor_capture");
    g_engine->FreeTask(&task);
}

TEST(MonitorSource, ReleasedSourceIsRefusedByTasks) {
    auto* mon = Make<IRecSrcMonitor>(kRecSrcMonitor);
    Freed f{mon};
    mon->ReleaseObsSrc();
    EXPECT_EQ(mon->GetObsSrc(), nullptr);
    IRecTask* task = g_engine->CreateTask();
    EXPECT_EQ(task->AddSource(mon), nullptr);
    g_engine->FreeTask(&task);
}

TEST(ColourSource, KeysAndSize) {
    auto* colour = Make<IRecSrcColor>(kRecSrcColor);
    ASSERT_NE(colour, nullptr);
    Freed f{colour};
    EXPECT_EQ(colour->GetObsSrc()->GetId(), "color_source");
    colour->SetColor(static_cast<int>(0xFF336699));
    colour->SetWidth(1920.0);
    colour->SetHeight(1080.0);
    EXPECT_EQ(static_cast<uint32_t>(colour->GetColor()), 0xFF336699u);
    EXPECT_DOUBLE_EQ(colour->GetWidth(), 1920.0);
    EXPECT_DOUBLE_EQ(colour->GetHeight(), 1080.0);
    EXPECT_TRUE(WaitFor([&] { return colour->GetSize() == CRecSize{1920, 1080}; }));
    IRecSrc* copy = colour->Clone();
    EXPECT_EQ(static_cast<uint32_t>(dynamic_cast<IRecSrcColor*>(copy)->GetColor()), 0xFF336699u);
    EXPECT_EQ(copy->GetType(), kRecSrcColor);
    g_engine->FreeSource(&copy);
}

TEST(ImageSource, MeasuresTheFileAtOnce) {
    const fs::path dir = fs::path(std::getenv("HOME")) / "images";
    fs::create_directories(dir);
    const std::string png = (dir / "mark.png").string();
    Shell("convert -size 200x100 xc:red '" + png + "'");
    auto* img = Make<IRecSrcImg>(kRecSrcImg);
    ASSERT_NE(img, nullptr);
    Freed f{img};
    img->SetFile(png);
    EXPECT_EQ(img->GetFile(), png);
    EXPECT_EQ(img->GetSize(), (CRecSize{200, 100}));  // before the module has loaded it
    img->SetUnload(true);
    EXPECT_TRUE(img->GetUnload());
    IRecSrc* copy = img->Clone();
    EXPECT_EQ(copy->GetSize(), (CRecSize{200, 100}));
    EXPECT_EQ(dynamic_cast<IRecSrcImg*>(copy)->GetFile(), png);
    g_engine->FreeSource(&copy);

    // A file that is no image measures 0 x 0; the size then comes from libobs.
    const std::string bogus = (dir / "not-an-image.png").string();
    Shell("echo nothing > '" + bogus + "'");
    img->SetFile(bogus);
    EXPECT_EQ(img->GetFile(), bogus);
    EXPECT_EQ(img->GetSize(), img->GetObsSrc()->GetSize());
}

TEST(TextSource, FontDescriptionRoundTrip) {
    auto* text = dynamic_cast<CObsRecSrcText*>(g_engine->CreateSource(kRecSrcText));
    ASSERT_NE(text, nullptr);
    Freed f{text};
    const std::string initial = text->GetFont();
    EXPECT_EQ(initial.rfind("face:", 0), 0u) << initial;
    EXPECT_NE(initial.find(";size:32;flags:0"), std::string::npos) << initial;

    text->SetFont("");  // nothing to change
    EXPECT_EQ(text->GetFont(), initial);
    text->SetFont(nullptr);
    EXPECT_EQ(text->GetFont(), initial);

    text->SetFont("flags:3;size:40;style:Bold;face:Noto Sans CJK SC;color:7;broken");
    EXPECT_EQ(text->GetFont(), "face:Noto Sans CJK SC;size:40;flags:3");
    EXPECT_EQ(text->GetFontSize(), 40);
    EXPECT_EQ(text->GetFontFace(), L"Noto Sans CJK SC");
    CRecLogFont lf = text->GetLogFont();
    EXPECT_EQ(lf.height, 40);
    EXPECT_EQ(lf.weight, 700);
    EXPECT_TRUE(lf.italic);
    EXPECT_FALSE(lf.underline);
    EXPECT_EQ(lf.faceName, L"Noto Sans CJK SC");

    text->SetFont("size:abc;face:Mono:Bold");  // not a number: 0; a value keeps its text before ":"
    EXPECT_EQ(text->GetFont(), "face:Mono;size:0;flags:3");
}

TEST(TextSource, TextTimeFormatAndColours) {
    auto* text = Make<IRecText>(kRecSrcText);
    ASSERT_NE(text, nullptr);
    Freed f{text};
    text->SetText("水印 watermark");
    EXPECT_EQ(text->GetText(), "水印 watermark");
    text->SetText(nullptr);
    EXPECT_EQ(text->GetText(), "水印 watermark");
    text->SetTimeFormat("%04d-%02d-%02d", false);
    EXPECT_FALSE(text->GetTimeFormatEnable());
    EXPECT_EQ(text->GetTimeFormatText(), "%04d-%02d-%02d");
    text->SetTimeFormat("%02d:%02d:%02d", true);
    EXPECT_TRUE(text->GetTimeFormatEnable());
    text->SetWrap(true);
    EXPECT_TRUE(text->GetWrap());
    text->SetColor(static_cast<int>(0xFF00FF00));
    text->SetBkColor(0x40000000);
    EXPECT_EQ(static_cast<uint32_t>(text->GetColor()), 0xFF00FF00u);
    EXPECT_EQ(text->GetBkColor(), 0x40000000);
    auto* full = dynamic_cast<CObsRecSrcText*>(static_cast<IRecSrc*>(text));
    EXPECT_FALSE(full->GetOutline());
    EXPECT_EQ(full->GetOutlineSize(), 2);
    EXPECT_TRUE(WaitFor([&] { return text->GetSize().width > 0 && text->GetSize().height > 0; }));
}

TEST(SceneComposition, ColourOverTheMonitorCapture) {
    Shell("xsetroot -solid '#0000ff'");
    IRecTask* task = g_engine->CreateTask();
    auto* mon = dynamic_cast<IRecSrcMonitor*>(task->CreateSource(kRecSrcMonitor));
    auto* colour = dynamic_cast<IRecSrcColor*>(task->CreateSource(kRecSrcColor));
    ASSERT_TRUE(mon && colour);
    mon->SetCaptureCursor(false);
    colour->SetColor(static_cast<int>(0xFF0000FF));  // opaque red, 0xAABBGGRR
    colour->SetWidth(100);
    colour->SetHeight(80);
    ASSERT_TRUE(WaitFor([&] { return colour->GetSize() == CRecSize{100, 80}; }));
    ASSERT_NE(task->SetSize(mon->GetName(), 640, 360), nullptr);  // the whole screen on the canvas
    task->SetPos(colour->GetName(), 200, 100);

    obs_source_t* scene = obs_scene_get_source(task->GetScene());
    std::vector<uint8_t> rgba;
    // The capture needs a few frames before the screen shows.
    bool blue = WaitFor(
        [&] { return RenderSource(scene, 640, 360, rgba) && Near(Pixel(rgba, 640, 50, 50), 0xFFFF0000); }, 5000);
    EXPECT_TRUE(blue) << std::hex << Pixel(rgba, 640, 50, 50);
    EXPECT_TRUE(Near(Pixel(rgba, 640, 250, 140), 0xFF0000FF)) << std::hex << Pixel(rgba, 640, 250, 140);
    EXPECT_TRUE(Near(Pixel(rgba, 640, 305, 100), 0xFFFF0000)) << "right of the colour item";
    EXPECT_TRUE(Near(Pixel(rgba, 640, 250, 185), 0xFFFF0000)) << "below the colour item";
    EXPECT_TRUE(Near(Pixel(rgba, 640, 600, 330), 0xFFFF0000)) << "scaled screen fills the canvas";
    g_engine->FreeTask(&task);
}
