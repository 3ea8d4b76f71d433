// Scene tasks, holders and sources on a real libobs running on the test display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/CaptureEngine.h"
#include "engine/EngineHelpers.h"
#include "engine/IRecTask.h"
#include "engine/ObsRecSrcBasic.h"
#include "engine/ObsRecTask.h"
#include "engine/QvObsHolders.h"
#include "engine/tests/EngineTestUtil.h"
#include "platform/modules/testkit/TestSources.h"

namespace {

CCaptureEngine* g_engine = nullptr;

obs_properties_t* ThreeItemsNamedA(void*) {
    obs_properties_t* props = obs_properties_create();
    obs_property_t* list = obs_properties_add_list(props, "items", "items", OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_INT);
    for (int v : {10, 20, 30}) obs_property_list_add_int(list, "A", v);
    return props;
}

// A source and an output whose "items" lists hold three entries named "A".
void RegisterListObjects() {
    static obs_source_info info{};
    info.id = "engine_test_list";
    info.type = OBS_SOURCE_TYPE_INPUT;
    info.output_flags = OBS_SOURCE_VIDEO;
    info.get_name = [](void*) { return "engine list"; };
    info.create = [](obs_data_t*, obs_source_t*) -> void* { return reinterpret_cast<void*>(1); };
    info.destroy = [](void*) {};
    info.get_width = [](void*) -> uint32_t { return 0; };
    info.get_height = [](void*) -> uint32_t { return 0; };
    info.get_properties = ThreeItemsNamedA;
    obs_register_source(&info);

    // The same list on an output, which never starts.
    static obs_output_info out{};
    out.id = "engine_test_list_output";
    out.flags = OBS_OUTPUT_VIDEO;
    out.get_name = [](void*) { return "engine list output"; };
    out.create = [](obs_data_t*, obs_output_t*) -> void* { return reinterpret_cast<void*>(1); };
    out.destroy = [](void*) {};
    out.start = [](void*) { return false; };
    out.stop = [](void*, uint64_t) {};
    out.raw_video = [](void*, video_data*) {};
    out.get_properties = ThreeItemsNamedA;
    obs_register_output(&out);
}

const auto* g_env = ::testing::AddGlobalTestEnvironment(new EngineTestEnv(g_engine, nullptr, [] {
    ombrilo::testkit::RegisterTestSources();
    RegisterListObjects();
}));

struct TaskHolder {
    IRecTask* task = g_engine->CreateTask();
    ~TaskHolder() { g_engine->FreeTask(&task); }
    IRecTask* operator->() { return task; }
};

std::vector<std::string> Names(const std::vector<IRecSrc*>& list) {
    std::vector<std::string> out;
    for (IRecSrc* s : list) out.push_back(s ? s->GetName() : "(null)");
    return out;
}

}  // namespace

// First in the file: the scene counter starts at 0 in a new process.
TEST(SceneTask, ScenesAreNumberedFromZeroAndClonesTakeTheNextNumber) {
    IRecTask* first = g_engine->CreateTask();
    IRecTask* second = g_engine->CreateTask();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), "obs_sence: 0");
    EXPECT_EQ(second->GetName(), "obs_sence: 1");
    IRecTask* copy = second->Clone();
    EXPECT_EQ(copy->GetName(), "obs_sence: 2");
    EXPECT_EQ(first->GetSize(), (std::pair<int32_t, int32_t>{640, 360}));
    g_engine->FreeTask(&first);
    g_engine->FreeTask(&second);
    g_engine->FreeTask(&copy);
    EXPECT_EQ(first, nullptr);
    g_engine->FreeTask(&first);  // a null task pointer is fine
    g_engine->FreeTask(nullptr);
}

TEST(Holders, NamesCountPerKindOfObjectAndSettingsMerge) {
    QvObsSrc a("ombrilo_test_av");
    QvObsOutput out("ffmpeg_output");
    QvObsSrc b("color_source");
    QvObsSrc c("image_source");
    auto number = [](const std::string& name, const std::string& id) { return std::stoi(name.substr(id.size())); };
    int first = number(a.GetName(), "ombrilo_test_av");
    EXPECT_EQ(number(b.GetName(), "color_source"), first + 1);
    EXPECT_EQ(number(c.GetName(), "image_source"), first + 2);
    EXPECT_EQ(out.GetName().rfind("ffmpeg_output", 0), 0u);

    a.SetInt(7, "width");
    a.SetDouble("amplitude", 0.25);
    a.SetString("label", "x");
    EXPECT_EQ(a.GetInt("width"), 7);
    EXPECT_DOUBLE_EQ(a.GetDouble("amplitude"), 0.25);
    EXPECT_EQ(a.GetString("label"), "x");
    a.SetUInt("color", 0xFF00FF00u);
    EXPECT_EQ(static_cast<uint32_t>(a.GetInt("color")), 0xFF00FF00u);
    EXPECT_EQ(a.GetInt("width"), 7);  // untouched by the later writes

    out.SetInt("gop_size", 60);
    out.SetString("url", "/tmp/x.mp4");
    EXPECT_EQ(out.GetInt("gop_size"), 60);
    EXPECT_EQ(out.GetString("url"), "/tmp/x.mp4");
}

TEST(Holders, ListDuplicatesAreSuffixedForSourcesOnly) {
    QvObsSrc src("engine_test_list");
    auto list = src.GetListInt("items");
    EXPECT_EQ(list, (std::map<std::string, int>{{"A", 10}, {"A1", 20}, {"A2", 30}}));
    EXPECT_TRUE(src.GetListInt("missing").empty());
    EXPECT_EQ(src.GetPropertyNames(), std::vector<std::string>{"items"});

    QvObsOutput out("engine_test_list_output");
    EXPECT_EQ(out.GetListInt("items"), (std::map<std::string, int>{{"A", 10}}));
    EXPECT_TRUE(out.GetListInt("missing").empty());
    EXPECT_EQ(out.GetPropertyNames(), std::vector<std::string>{"items"});
}

TEST(Holders, RecreateTakesANewNameAndLetsTheOldObjectGo) {
    QvObsSrc src("color_source");
    const std::string oldName = src.GetName();
    src.Recreate("image_source");
    EXPECT_EQ(src.GetId(), "image_source");
    EXPECT_EQ(src.GetName().rfind("image_source", 0), 0u);
    EXPECT_STREQ(obs_source_get_id(src.Get()), "image_source");
    // Nothing else holds the old source, so it must not linger in libobs.
    EXPECT_TRUE(WaitFor([&] {
        obs_source_t* old = obs_get_source_by_name(oldName.c_str());
        obs_source_release(old);
        return old == nullptr;
    }));

    QvObsOutput out("ffmpeg_output");
    static int calls = 0;
    out.Connect(
        "stop", [](void*, calldata_t*) { ++calls; }, nullptr);
    const std::string first = out.GetName();
    out.Recreate("ffmpeg_output");
    EXPECT_NE(out.GetName(), first);
    EXPECT_EQ(out.GetName().rfind("ffmpeg_output", 0), 0u);
    EXPECT_EQ(out.ConnectionCount(), 1u);  // the table stays as it was
    obs_output_t* gone = obs_get_output_by_name(first.c_str());
    obs_output_release(gone);
    EXPECT_EQ(gone, nullptr);
}

TEST(Holders, ConnectingTwiceKeepsOnlyTheSecondConnection) {
    QvObsOutput out("ffmpeg_output");
    static int firstCalls = 0, secondCalls = 0;
    out.Connect(
        "stop", [](void*, calldata_t*) { ++firstCalls; }, nullptr);
    out.Connect(
        "stop", [](void*, calldata_t*) { ++secondCalls; }, nullptr);
    EXPECT_EQ(out.ConnectionCount(), 1u);
    calldata_t cd{};
    signal_handler_signal(obs_output_get_signal_handler(out.Get()), "stop", &cd);
    calldata_free(&cd);
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(secondCalls, 1);
    out.DisconnectAll();
    calldata_t cd2{};
    signal_handler_signal(obs_output_get_signal_handler(out.Get()), "stop", &cd2);
    calldata_free(&cd2);
    EXPECT_EQ(secondCalls, 1);
}

TEST(SceneTask, AddRemoveAndOwnership) {
    TaskHolder t, other;
    auto* a = new TestSizedSource(100, 100);
    EXPECT_EQ(t->AddSource(a), a);
    EXPECT_EQ(a->GetTask(), t.task);
    EXPECT_EQ(t->AddSource(a), a);  // already filed: still one item
    EXPECT_EQ(t->ListInZOrder().size(), 1u);
    EXPECT_EQ(t->AddSource(nullptr), nullptr);

    // A source without a holder is refused.
    auto* released = new TestSizedSource(10, 10);
    released->ReleaseObsSrc();
    EXPECT_EQ(t->AddSource(released), nullptr);
    delete released;

    // Removing without freeing hands the source back, free to join another task.
    IRecSrc* back = t->RemoveSource(a->GetName(), false);
    EXPECT_EQ(back, a);
    EXPECT_EQ(a->GetTask(), nullptr);
    EXPECT_TRUE(t->ListInZOrder().empty());
    EXPECT_EQ(other->AddSource(a), a);
    EXPECT_EQ(a->GetTask(), other.task);

    EXPECT_TRUE(t->DeleteSource("no such source"));
    EXPECT_EQ(t->RemoveSource("no such source", true), nullptr);
    EXPECT_FALSE(t->BindOutput(nullptr));
    EXPECT_EQ(t->Reserved1() + t->Reserved2() + t->Reserved3(), 0);

    // Destroying a task frees what is filed in it.
    int before = TestSizedSource::destroyed;
    other->AddSource(new TestSizedSource(5, 5));
    g_engine->FreeTask(&other.task);
    EXPECT_EQ(TestSizedSource::destroyed, before + 2);
}

TEST(SceneTask, CreateSourceFilesKnownKindsOnly) {
    TaskHolder t;
    EXPECT_EQ(t->CreateSource(99), nullptr);
    IRecSrc* colour = t->CreateSource(kRecSrcColor);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->GetType(), kRecSrcColor);
    EXPECT_EQ(t->FindSource(colour->GetName()), colour);
    EXPECT_EQ(colour->GetTask(), t.task);
    EXPECT_EQ(t->ListOfType(kRecSrcColor), std::vector<IRecSrc*>{colour});
    const std::string name = colour->GetName();
    EXPECT_TRUE(t->RemoveAllOfType(kRecSrcColor));
    EXPECT_EQ(t->FindSource(name), nullptr);
}

TEST(SceneTask, OrderSelectionAndListing) {
    TaskHolder t;
    auto* a = new TestSizedSource(10, 10);
    auto* b = new TestSizedSource(10, 10);
    auto* c = new TestSizedSource(10, 10);
    for (auto* s : {a, b, c}) t->AddSource(s);
    const std::string A = a->GetName(), B = b->GetName(), C = c->GetName();
    EXPECT_EQ(Names(t->ListInZOrder()), (std::vector<std::string>{A, B, C}));
    EXPECT_EQ(t->SetOrder(C, 3), c);  // to the bottom
    EXPECT_EQ(Names(t->ListInZOrder()), (std::vector<std::string>{C, A, B}));
    EXPECT_EQ(t->SetOrder(C, 4), c);  // unknown movements change nothing
    EXPECT_EQ(t->SetOrder(C, -1), c);
    EXPECT_EQ(Names(t->ListInZOrder()), (std::vector<std::string>{C, A, B}));
    EXPECT_EQ(t->SetOrder(C, 0), c);  // one step up
    EXPECT_EQ(Names(t->ListInZOrder()), (std::vector<std::string>{A, C, B}));
    EXPECT_EQ(t->SetOrder(A, 2), a);  // to the top
    EXPECT_EQ(Names(t->ListInZOrder()), (std::vector<std::string>{C, B, A}));
    EXPECT_EQ(t->SetOrder("missing", 2), nullptr);

    EXPECT_EQ(t->GetSelected(), nullptr);
    t->Select(C, true);
    t->Select(B, true);
    EXPECT_EQ(t->GetSelected(), B < C ? b : c);  // first by name
    t->Select(B, false);
    t->Select(C, false);
    EXPECT_EQ(t->GetSelected(), nullptr);
    EXPECT_EQ(t->Select("missing", true), nullptr);

    EXPECT_TRUE(t->RemoveAll(false));
    EXPECT_TRUE(t->ListInZOrder().empty());
    for (auto* s : {a, b, c}) {
        EXPECT_EQ(s->GetTask(), nullptr);
        EXPECT_NE(s->GetObsSrc(), nullptr);
        delete s;
    }
}

TEST(SceneGeometry, SettersMatchTheBoundingRectangles) {
    TaskHolder t;
    auto* s = new TestSizedSource(1920, 1080);
    t->AddSource(s);
    const std::string n = s->GetName();
    ASSERT_EQ(s->GetSize(), (CRecSize{1920, 1080}));
    EXPECT_EQ(t->SetSize(n, 960, 540), s);
    CRecItemInfo info = t->GetItemInfo(n);
    EXPECT_FLOAT_EQ(info.scaleX, 0.5f);
    EXPECT_FLOAT_EQ(info.scaleY, 0.5f);
    EXPECT_EQ(t->SetPos(n, 100, 50), s);
    CRecRect r = t->GetBoundingRect(n);
    EXPECT_EQ(r, ComputeBoundingRect({1920, 1080}, t->GetItemInfo(n)));
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right, 1060);
    EXPECT_EQ(r.bottom, 590);

    // Turning keeps the bounding rectangle's top-left corner in place.
    EXPECT_EQ(t->SetRotation(n, 90.0f), s);
    EXPECT_FLOAT_EQ(t->GetRotation(n), 90.0f);
    info = t->GetItemInfo(n);
    EXPECT_FLOAT_EQ(info.posX, 640.0f);
    EXPECT_FLOAT_EQ(info.posY, 50.0f);
    r = t->GetBoundingRect(n);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.Width(), 540);
    EXPECT_EQ(r.Height(), 960);

    EXPECT_EQ(t->MoveBy(n, -40, 10), s);
    EXPECT_FLOAT_EQ(t->GetItemInfo(n).posX, 600.0f);
    EXPECT_EQ(t->SetCrop(n, 10, 20, 30, 40), s);
    CRecRect crop = t->GetCrop(n);
    EXPECT_EQ(crop.left, 10);
    EXPECT_EQ(crop.top, 20);
    EXPECT_EQ(crop.right, 30);
    EXPECT_EQ(crop.bottom, 40);

    // SetItemInfo writes transform and crop together.
    CRecItemInfo in;
    in.posX = 5, in.posY = 6, in.rotation = 0, in.scaleX = 0.25f, in.scaleY = 0.5f;
    in.crop.left = 1, in.crop.top = 2, in.crop.right = 3, in.crop.bottom = 4;
    EXPECT_TRUE(t->SetItemInfo(n, in));
    CRecItemInfo outInfo = t->GetItemInfo(n);
    EXPECT_FLOAT_EQ(outInfo.posX, 5.0f);
    EXPECT_FLOAT_EQ(outInfo.scaleX, 0.25f);
    EXPECT_EQ(outInfo.crop, in.crop);
    EXPECT_FALSE(t->SetItemInfo("missing", in));
}

TEST(SceneGeometry, MissingNamesAndTypes) {
    TaskHolder t;
    CRecItemInfo info = t->GetItemInfo("missing");
    EXPECT_EQ(info.scaleX, 1.0f);
    EXPECT_EQ(info.posX, 0.0f);
    EXPECT_EQ(t->GetRotation("missing"), -1.0f);
    EXPECT_EQ(t->GetBoundingRect("missing"), CRecRect());
    EXPECT_EQ(t->GetCrop("missing"), CRecRect());
    for (IRecSrc* r : {t->SetPos("missing", 1, 1), t->MoveBy("missing", 1, 1), t->SetSize("missing", 1, 1),
                       t->SetCrop("missing", 1, 1, 1, 1), t->SetRotation("missing", 90.0f)})
        EXPECT_EQ(r, nullptr);
    EXPECT_EQ(t->SetPosOfType(kRecSrcWindow, 3, 3), nullptr);
    EXPECT_EQ(t->SetSizeOfType(kRecSrcWindow, 3, 3), nullptr);
}

TEST(SceneGeometry, OfTypeSettersReachEverySourceOfTheType) {
    TaskHolder t;
    auto* a = new TestSizedSource(200, 100, 0xFF0000FF, 91);
    auto* b = new TestSizedSource(400, 200, 0xFF0000FF, 91);
    auto* c = new TestSizedSource(400, 200, 0xFF0000FF, 92);
    for (auto* s : {a, b, c}) t->AddSource(s);
    EXPECT_NE(t->SetPosOfType(91, 7, 8), nullptr);
    EXPECT_NE(t->SetSizeOfType(91, 100, 50), nullptr);
    for (auto* s : {a, b}) {
        CRecRect r = t->GetBoundingRect(s->GetName());
        EXPECT_EQ(r.left, 7);
        EXPECT_EQ(r.top, 8);
        EXPECT_EQ(r.Width(), 100);
        EXPECT_EQ(r.Height(), 50);
    }
    EXPECT_FLOAT_EQ(t->GetItemInfo(c->GetName()).posX, 0.0f);
}

TEST(SceneGeometry, SetSizeRefusesASourceWithoutSizeAndKeepsTheScale) {
    TaskHolder t;
    // A source whose module is not loaded reports 0 x 0.
    auto* empty = new TestSizedSource(0, 0, 0, 93, "engine_no_such_module");
    t->AddSource(empty);
    ASSERT_EQ(empty->GetSize(), (CRecSize{0, 0}));
    CRecItemInfo before = t->GetItemInfo(empty->GetName());
    EXPECT_EQ(t->SetSize(empty->GetName(), 320, 180), nullptr);
    CRecItemInfo after = t->GetItemInfo(empty->GetName());
    EXPECT_EQ(after.scaleX, before.scaleX);
    EXPECT_EQ(after.scaleY, before.scaleY);
    EXPECT_TRUE(std::isfinite(after.scaleX));
}

TEST(SceneTask, CloneKeepsOrderTransformAndCrop) {
    TaskHolder t;
    auto* a = new TestSizedSource(200, 100, 0xFF00FF00);
    auto* b = new TestSizedSource(300, 150, 0xFFFF0000);
    t->AddSource(a);
    t->AddSource(b);
    t->SetPos(a->GetName(), 10, 20);
    t->SetCrop(a->GetName(), 1, 2, 3, 4);
    t->SetOrder(b->GetName(), 3);  // b at the bottom
    t->Select(a->GetName(), true);
    IRecTask* copy = t->Clone();
    ASSERT_NE(copy, nullptr);
    auto list = copy->ListInZOrder();
    ASSERT_EQ(list.size(), 2u);
    WaitFor([&] { return list[1]->GetSize() == CRecSize{200, 100}; });
    EXPECT_EQ(list[0]->GetSize(), (CRecSize{300, 150}));
    EXPECT_EQ(list[1]->GetSize(), (CRecSize{200, 100}));
    CRecItemInfo info = copy->GetItemInfo(list[1]->GetName());
    EXPECT_FLOAT_EQ(info.posX, 10.0f);
    EXPECT_FLOAT_EQ(info.posY, 20.0f);
    EXPECT_EQ(copy->GetCrop(list[1]->GetName()), t->GetCrop(a->GetName()));
    EXPECT_EQ(copy->GetSelected(), nullptr);
    EXPECT_NE(list[1]->GetName(), a->GetName());
    g_engine->FreeTask(&copy);
}

TEST(SceneTask, OutputChannelIsClearedWhenTheTaskGoes) {
    auto* task = static_cast<CObsRecTask*>(g_engine->CreateTask());
    task->SetOutputChannel(5);
    obs_source_t* shown = obs_get_output_source(5);
    EXPECT_EQ(shown, obs_scene_get_source(task->GetScene()));
    obs_source_release(shown);
    IRecTask* base = task;
    g_engine->FreeTask(&base);
    EXPECT_EQ(obs_get_output_source(5), nullptr);

    // Detach lets go of the channel and of every source, but keeps the task.
    task = static_cast<CObsRecTask*>(g_engine->CreateTask());
    task->SetOutputChannel(6);
    int before = TestSizedSource::destroyed;
    task->AddSource(new TestSizedSource(4, 4));
    EXPECT_TRUE(task->Detach());
    EXPECT_EQ(obs_get_output_source(6), nullptr);
    EXPECT_TRUE(task->ListInZOrder().empty());
    EXPECT_EQ(TestSizedSource::destroyed, before + 1);
    base = task;
    g_engine->FreeTask(&base);
}

TEST(SceneComposition, ItemsDrawInTheirOrderAndPlace) {
    TaskHolder t;
    auto* back = new TestSizedSource(640, 360, 0xFFFF0000);   // blue
    auto* front = new TestSizedSource(100, 100, 0xFF00FF00);  // green
    t->AddSource(back);
    t->AddSource(front);
    t->SetPos(front->GetName(), 200, 100);
    obs_source_t* scene = obs_scene_get_source(t->GetScene());
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(RenderSource(scene, 640, 360, rgba));
    EXPECT_TRUE(Near(Pixel(rgba, 640, 250, 150), 0xFF00FF00)) << std::hex << Pixel(rgba, 640, 250, 150);
    EXPECT_TRUE(Near(Pixel(rgba, 640, 50, 50), 0xFFFF0000)) << std::hex << Pixel(rgba, 640, 50, 50);
    t->SetOrder(front->GetName(), 3);  // now hidden behind the full-size item
    ASSERT_TRUE(RenderSource(scene, 640, 360, rgba));
    EXPECT_TRUE(Near(Pixel(rgba, 640, 250, 150), 0xFFFF0000)) << std::hex << Pixel(rgba, 640, 250, 150);
}
