// Scene memos, mode builders, watermarks of a mode and the video canvas on a
// real engine on the test display.
#include <gtest/gtest.h>

#include <obs.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

#include "engine/IRecOutput.h"
#include "engine/IRecSrcDevices.h"
#include "engine/IRecTask.h"
#include "engine/tests/RecallRecorder.h"
#include "modes/DisplayEnum.h"
#include "modes/IModeBuilder.h"
#include "modes/MemoAdev.h"
#include "modes/MemoFactory.h"
#include "modes/MemoImg.h"
#include "modes/MemoMonitor.h"
#include "modes/MemoTask.h"
#include "modes/ModeBuilderFactory.h"
#include "modes/SceneLookup.h"
#include "modes/VideoCanvas.h"
#include "modes/XmlValue.h"
#include "modes/tests/ModesTestEngine.h"

using namespace ombrilo::modes;

namespace {

struct SceneHolder {
    IRecTask* scene = CCaptureEngine::Instance()->CreateTask();
    ~SceneHolder() { CCaptureEngine::Instance()->FreeTask(&scene); }
};

std::string Xml(IMemoRec* memo) {
    pugi::xml_document doc;
    memo->Save(doc.append_child("memoRec"));
    return DocumentText(doc);
}

std::vector<int> Kinds(IRecTask* scene) {
    std::vector<int> kinds;
    for (IRecSrc* s : scene->ListInZOrder()) kinds.push_back(s ? s->GetType() : -1);
    return kinds;
}

}  // namespace

TEST(SceneMemo, SnapshotSkipsColourAndRestoresOrderAndGeometry) {
    SceneHolder a;
    ASSERT_NE(a.scene, nullptr);
    IRecSrc* mon = a.scene->CreateSource(kRecSrcMonitor);
    a.scene->CreateSource(kRecSrcColor);
    auto* img = dynamic_cast<IRecSrcImg*>(a.scene->CreateSource(kRecSrcImg));
    ASSERT_TRUE(mon && img);
    img->SetFile(WriteTestPicture(ModesTestFolder() / "p.png"));
    auto* text = dynamic_cast<IRecText*>(a.scene->CreateSource(kRecSrcText));
    ASSERT_NE(text, nullptr);
    text->SetTimeFormat("%H", true);
    CRecItemInfo g;
    g.posX = 100, g.posY = 50, g.scaleX = g.scaleY = 0.5f, g.rotation = 33.3f;
    a.scene->SetItemInfo(img->GetName(), g);

    IMemoRec* memo = CMemoFactory::Instance()->Create(kMemoTask, a.scene, nullptr);
    auto* task = dynamic_cast<CMemoTask*>(memo);
    ASSERT_NE(task, nullptr);
    ASSERT_EQ(task->GetRecords().size(), 3u);  // the colour source has no record
    EXPECT_EQ(task->GetRecords()[0]->GetType(), kMemoMonitor);
    EXPECT_EQ(task->GetRecords()[1]->GetType(), kMemoImg);
    EXPECT_EQ(task->GetRecords()[2]->GetType(), kMemoText);
    std::string xml = Xml(memo);
    EXPECT_NE(xml.find("rotate=\"33.3\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("pos=\"100.00,50.00\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("scale=\"0.50,0.50\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("timeEnable=\"true\" font="), std::string::npos) << xml;

    // Through the XML and into a fresh scene: same kinds, same order, same place.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    CMemoTask loaded;
    loaded.Load(doc.child("memoRec").child("task"));
    SceneHolder b;
    EXPECT_TRUE(loaded.Apply(b.scene, nullptr));
    EXPECT_EQ(Kinds(b.scene), (std::vector<int>{kRecSrcMonitor, kRecSrcImg, kRecSrcText}));
    IRecSrc* img2 = b.scene->ListOfType(kRecSrcImg).front();
    CRecItemInfo g2 = b.scene->GetItemInfo(img2->GetName());
    EXPECT_FLOAT_EQ(g2.posX, 100);
    EXPECT_FLOAT_EQ(g2.scaleX, 0.5f);
    EXPECT_NEAR(g2.rotation, 33.3f, 1e-4);
    EXPECT_EQ(Xml(&loaded), xml);
    CMemoFactory::Instance()->Release(&memo);
}

TEST(SceneMemo, RecordsFromFilesMendWhatNoLongerFits) {
    MonitorRectMap monitors;
    GetMonitorRects(monitors);
    ASSERT_FALSE(monitors.empty());
    const char* xml =
        "<task type=\"0\">"
        "<monitor index=\"99\" cursor=\"true\" type=\"1\" />"
        "<adev isIn=\"true\" muted=\"false\" type=\"6\" />"
        "<anything path=\"/nonexistent.png\" type=\"4\" />"
        "<odd type=\"9\" /><untyped />"
        "</task>";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml));
    CMemoTask task;
    task.Load(doc.child("task"));
    ASSERT_EQ(task.GetRecords().size(), 3u);  // type 9 and the untyped child are skipped
    SceneHolder s;
    EXPECT_TRUE(task.Apply(s.scene, nullptr));
    // A monitor that is not there falls back to the first, in record and source.
    auto* mon = FindSourceMonitor(s.scene, kRecSrcMonitor);
    ASSERT_NE(mon, nullptr);
    EXPECT_EQ(mon->GetMonitor(), 0);
    EXPECT_EQ(static_cast<CMemoMonitor*>(task.GetRecords()[0].get())->m_index, 0);
    // An audio element without a volume leaves the device's volume alone.
    auto list = s.scene->ListOfType(kRecSrcADevIn);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FLOAT_EQ(dynamic_cast<IRecSrcADev*>(list[0])->GetVolume(), 1.0f);
    EXPECT_FLOAT_EQ(static_cast<CMemoAdev*>(task.GetRecords()[1].get())->m_volume, -1.0f);
    // The picture whose file is gone applies nothing more.
    EXPECT_FALSE(task.GetRecords()[2]->Apply(s.scene, nullptr));
}

TEST(SceneMemo, FactoryByTypeAndByKind) {
    SceneHolder s;
    IRecSrc* colour = s.scene->CreateSource(kRecSrcColor);
    IRecSrc* out = s.scene->CreateSource(kRecSrcADevOut);
    IRecSrc* text = s.scene->CreateSource(kRecSrcText);
    CMemoFactory* f = CMemoFactory::Instance();
    EXPECT_EQ(f->Create(7, nullptr, nullptr), nullptr);
    EXPECT_EQ(f->Create(-1, nullptr, nullptr), nullptr);
    EXPECT_EQ(f->CreateFromSource(s.scene, colour), nullptr);
    IMemoRec* adev = f->CreateFromSource(s.scene, out);
    ASSERT_NE(dynamic_cast<CMemoAdev*>(adev), nullptr);
    EXPECT_FALSE(static_cast<CMemoAdev*>(adev)->m_isIn);
    // A picture record given a text source stays empty.
    IMemoRec* img = f->Create(kMemoImg, s.scene, text);
    EXPECT_EQ(static_cast<CMemoImg*>(img)->m_path, "");
    EXPECT_EQ(static_cast<CMemoImg*>(img)->m_rect, CRecRect());
    EXPECT_TRUE(f->Release(&adev));
    EXPECT_EQ(adev, nullptr);
    EXPECT_FALSE(f->Release(&adev));
    EXPECT_TRUE(f->Release(&img));
}

TEST(ModeBuilder, DefaultScenesAndTheModeElement) {
    CModeBuilderFactory* factory = CModeBuilderFactory::Instance();
    EXPECT_EQ(factory->Create(7), nullptr);
    EXPECT_EQ(factory->Create(-1), nullptr);
    IModeBuilder* none = nullptr;
    EXPECT_EQ(factory->Release(&none), 0);

    IModeBuilder* full = factory->Create(kModeFullscreen);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->ApplyMemo(nullptr), 1);
    ASSERT_NE(full->GetScene(), nullptr);
    EXPECT_NE(FindSourceMonitor(full->GetScene(), kRecSrcMonitor), nullptr);
    EXPECT_EQ(FindSourceMonitor(full->GetScene(), -1), nullptr);
    MonitorRectMap monitors;
    GetMonitorRects(monitors);
    ASSERT_FALSE(monitors.empty());
    const CRecRect first = monitors.begin()->second;
    EXPECT_EQ(full->GetCanvasSize(), std::make_pair(first.Width(), first.Height()));
    EXPECT_EQ(CCaptureEngine::Instance()->GetVideoConfig()->baseWidth, first.Width());
    EXPECT_EQ(full->PrepareRecord(0), kModeDone);

    // Without a memo: three attributes and no memoRec; loading that keeps
    // the memo null.
    pugi::xml_document doc;
    full->Save(doc.append_child("item"));
    EXPECT_EQ(DocumentText(doc), "<?xml version=\"1.0\"?>\n<item>\n\t<mode width=\"" + std::to_string(first.Width()) +
                                     "\" height=\"" + std::to_string(first.Height()) +
                                     "\" modeType=\"0\" />\n</item>\n");
    full->Load(doc.child("item").child("mode"));
    EXPECT_EQ(full->GetMemo(), nullptr);

    IModeBuilder* voice = factory->Create(kModeVoice);
    EXPECT_EQ(voice->ApplyMemo(nullptr), 1);
    ASSERT_NE(voice->GetScene(), nullptr);
    EXPECT_TRUE(voice->GetScene()->ListInZOrder().empty());
    EXPECT_EQ(voice->GetCanvasSize(), std::make_pair(0, 0));
    EXPECT_EQ(voice->PrepareRecord(0), kModeNotDone);
    EXPECT_EQ(voice->PrepareRecord(1), kModeNotDone);
    EXPECT_EQ(voice->HidePreview(), 1);
    EXPECT_FALSE(voice->CanScreenshot());

    // A memo written for the audio mode restores into the full-screen builder.
    full->UpdateMemo();
    pugi::xml_document saved;
    full->Save(saved.append_child("item"));
    pugi::xml_node mode = saved.child("item").child("mode");
    mode.attribute("modeType").set_value("6");
    IModeBuilder* other = factory->Create(kModeFullscreen);
    other->Load(mode);
    ASSERT_NE(other->GetMemo(), nullptr);
    EXPECT_EQ(other->ApplyMemo(other->GetMemo()), 1);
    EXPECT_EQ(Kinds(other->GetScene()), std::vector<int>{kRecSrcMonitor});

    EXPECT_EQ(factory->Release(&full), 1);
    EXPECT_EQ(full, nullptr);
    factory->Release(&voice);
    factory->Release(&other);
}

namespace {
// A watermark list as the watermark dialog keeps it: a preview scene, one
// source and one record per key.
class TestWtmrkList : public IWtmrkList {
public:
    TestWtmrkList() { scene = CCaptureEngine::Instance()->CreateTask(); }
    ~TestWtmrkList() override { CCaptureEngine::Instance()->FreeTask(&scene); }
    YqVector<std::string, std::shared_ptr<IMemoRec>>& GetItems() override { return items; }
    IRecTask* GetScene() override { return scene; }
    void GetCanvasSize(int& w, int& h) override { w = 1920, h = 1080; }
    void AddPicture(const std::string& file, float x, float y) {
        auto* img = dynamic_cast<IRecSrcImg*>(scene->CreateSource(kRecSrcImg));
        img->SetFile(file);
        CRecItemInfo g;
        g.posX = x, g.posY = y;
        scene->SetItemInfo(img->GetName(), g);
        std::shared_ptr<IMemoRec> rec(CMemoFactory::Instance()->CreateFromSource(scene, img));
        items.Add(img->GetName(), rec);
    }
    IRecTask* scene = nullptr;
    YqVector<std::string, std::shared_ptr<IMemoRec>> items;
};

size_t CountImages(IRecTask* scene) { return scene->ListOfType(kRecSrcImg).size(); }

// Pictures load on libobs's side; their size shows once they have.
bool WaitForSize(IRecTask* scene) {
    for (int i = 0; i < 300; ++i) {
        bool all = true;
        for (IRecSrc* s : scene->ListOfType(kRecSrcImg)) all = all && s->GetSize().width > 0;
        if (all) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
}  // namespace

TEST(ModeWatermarks, ApplyShowHideAndSnapshotWithoutThem) {
    std::string pic = WriteTestPicture(ModesTestFolder() / "w.png", 100, 50);
    auto list = std::make_shared<TestWtmrkList>();
    list->AddPicture(pic, 0, 0);
    list->AddPicture(pic, 1820, 1030);
    list->AddPicture(pic, 910, 515);
    ASSERT_TRUE(WaitForSize(list->scene));

    IModeBuilder* b = CModeBuilderFactory::Instance()->Create(kModeFullscreen);
    b->ApplyMemo(nullptr);
    auto [cw, ch] = b->GetCanvasSize();
    EXPECT_EQ(b->ApplyWatermarks(nullptr, b->GetScene(), cw, ch), -1);
    EXPECT_EQ(b->ApplyWatermarks(list, nullptr, cw, ch), -1);
    // Twice, and hidden in between: still exactly three.
    EXPECT_EQ(b->ApplyWatermarks(list, b->GetScene(), cw, ch), 0);
    EXPECT_EQ(b->ShowWatermarks(b->GetScene(), cw, ch, false), 101);
    EXPECT_EQ(CountImages(b->GetScene()), 0u);
    EXPECT_EQ(b->ApplyWatermarks(list, b->GetScene(), cw, ch), 0);
    EXPECT_EQ(CountImages(b->GetScene()), 3u);
    EXPECT_EQ(b->GetWtmrkSources().size(), 3u);
    EXPECT_EQ(b->GetWtmrkBaseSize(), std::make_pair(1920, 1080));
    EXPECT_EQ(b->ShowWatermarks(nullptr, cw, ch, true), 102);

    // The bottom-right one ends at the canvas's bottom-right corner.
    IRecSrc* last = nullptr;
    for (auto& [name, src] : b->GetWtmrkSources())
        if (b->GetScene()->GetItemInfo(name).posX > cw / 2 && b->GetScene()->GetItemInfo(name).posY > ch / 2)
            last = src;
    ASSERT_NE(last, nullptr);
    CRecRect r = b->GetScene()->GetBoundingRect(last->GetName());
    EXPECT_NEAR(r.right, cw, 2);
    EXPECT_NEAR(r.bottom, ch, 2);

    // The snapshot holds the monitor only; the watermarks are out of the scene.
    IMemoRec* memo = b->UpdateMemo();
    EXPECT_EQ(static_cast<CMemoTask*>(memo)->GetRecords().size(), 1u);
    EXPECT_EQ(CountImages(b->GetScene()), 0u);
    EXPECT_EQ(b->ShowWatermarks(b->GetScene(), cw, ch, true), 101);
    EXPECT_EQ(CountImages(b->GetScene()), 3u);
    // Rebuilding the scene from a memo keeps the watermarks alive and on top.
    EXPECT_EQ(b->ApplyMemo(b->GetMemo()), 1);
    EXPECT_EQ(CountImages(b->GetScene()), 3u);
    EXPECT_EQ(Kinds(b->GetScene()).front(), kRecSrcMonitor);

    // An empty list takes every watermark away.
    auto empty = std::make_shared<TestWtmrkList>();
    EXPECT_EQ(b->ApplyWatermarks(empty, b->GetScene(), cw, ch), 0);
    EXPECT_EQ(CountImages(b->GetScene()), 0u);
    EXPECT_TRUE(b->GetWtmrkSources().empty() && b->GetWtmrkMemos().empty());
    b->ApplyWatermarks(list, b->GetScene(), cw, ch);
    CModeBuilderFactory::Instance()->Release(&b);
}

TEST(VideoCanvas, ResizesOnceAndRefusesWhileAnOutputRuns) {
    CVideoCanvas* canvas = CVideoCanvas::Instance();
    std::vector<std::wstring> tips;
    CVideoCanvas::SetTipHandler([&](const std::wstring&, const std::wstring& text, const std::wstring&,
                                    const std::wstring&) { tips.push_back(text); });
    EXPECT_EQ(canvas->ResizeCanvas(0, 600), 0);
    EXPECT_EQ(canvas->ResizeCanvas(800, -1), 0);
    ASSERT_EQ(canvas->ResizeCanvas(320, 180), 1);
    obs_video_info ovi{};
    ASSERT_TRUE(obs_get_video_info(&ovi));
    EXPECT_EQ(ovi.base_width, 320u);
    EXPECT_EQ(canvas->ResizeCanvas(320, 180), 0);

    // Frame rate: integer quotient of the stored rate.
    CCoreVideoConfig* config = CCaptureEngine::Instance()->GetVideoConfig();
    config->fpsNum = 30000, config->fpsDen = 1001;
    EXPECT_EQ(canvas->SetFps(29), 0);
    EXPECT_EQ(canvas->SetFps(30), 1);
    EXPECT_EQ(config->fpsNum, 30);
    EXPECT_EQ(config->fpsDen, 1);

    // While a recording runs the engine keeps its canvas: the answer says so,
    // the stored size stays the real one and the user is told.
    SceneHolder s;
    s.scene->CreateSource(kRecSrcColor);
    IRecOutput* out = CCaptureEngine::Instance()->CreateOutput(0);
    ASSERT_NE(out, nullptr);
    RecallRecorder recall;
    out->SetRecall(&recall);
    CRecOutputParams p;
    p.hwEncode = false;
    p.needAudio = false;
    p.channels = -1;
    p.sampleRate = -1;
    p.path = (ModesTestFolder() / "busy.mkv").string();
    ASSERT_TRUE(out->SetParams(p));
    ASSERT_TRUE(out->Start());
    ASSERT_TRUE(recall.WaitFor("start", 20000));
    EXPECT_EQ(canvas->ResizeCanvas(640, 360), 0);
    EXPECT_EQ(config->baseWidth, 320);
    EXPECT_EQ(config->baseHeight, 180);
    ASSERT_TRUE(obs_get_video_info(&ovi));
    EXPECT_EQ(ovi.base_width, 320u);
    EXPECT_EQ(tips.size(), 1u);
    EXPECT_EQ(canvas->SetFps(25), 0);
    EXPECT_EQ(config->fpsNum, 30);
    out->Stop(false);
    EXPECT_TRUE(recall.WaitFor("deactivate", 20000));
    CCaptureEngine::Instance()->FreeOutput(&out);
    // Afterwards the same request goes through.
    EXPECT_EQ(canvas->ResizeCanvas(640, 360), 1);
    CVideoCanvas::SetTipHandler(nullptr);
}

TEST(VideoCanvas, BatchResetsOnceToTheLastSize) {
    CVideoCanvas* canvas = CVideoCanvas::Instance();
    const CCoreVideoConfig found = *CCaptureEngine::Instance()->GetVideoConfig();
    ASSERT_EQ(canvas->ResizeCanvas(320, 180) + canvas->ResizeCanvas(320, 180), 1);
    obs_video_info ovi{};
    auto engineWidth = [&] { return obs_get_video_info(&ovi) ? int(ovi.base_width) : -1; };
    {
        CVideoCanvas::Batch batch;
        // Answers as the resets would, but the engine keeps its size.
        EXPECT_EQ(canvas->ResizeCanvas(0, 100), 0);
        EXPECT_EQ(canvas->ResizeCanvas(320, 180), 0);
        EXPECT_EQ(canvas->ResizeCanvas(640, 360), 1);
        EXPECT_EQ(canvas->ResizeCanvas(640, 360), 0);
        {
            CVideoCanvas::Batch inner;
            EXPECT_EQ(canvas->ResizeCanvas(480, 270), 1);
        }
        EXPECT_EQ(engineWidth(), 320);
        EXPECT_EQ(canvas->ResizeCanvas(400, 224), 1);
        EXPECT_EQ(engineWidth(), 320);
    }
    EXPECT_EQ(engineWidth(), 400);
    EXPECT_EQ(ovi.base_height, 224u);

    // Back to the size it started from: no reset at the end.
    canvas->BeginBatch();
    EXPECT_EQ(canvas->ResizeCanvas(640, 360), 1);
    EXPECT_EQ(canvas->ResizeCanvas(400, 224), 1);
    EXPECT_EQ(canvas->EndBatch(), 0);
    EXPECT_EQ(engineWidth(), 400);
    // An end without a begin changes nothing, and sizes apply at once again.
    EXPECT_EQ(canvas->EndBatch(), 0);
    EXPECT_EQ(canvas->ResizeCanvas(320, 180), 1);
    EXPECT_EQ(engineWidth(), 320);
    // The next tests start from the canvas this one found.
    canvas->ResizeCanvas(found.baseWidth, found.baseHeight);
}

TEST(DisplayEnum, AudioDevicesIncludeTheNullSinkMonitor) {
    std::map<std::wstring, std::wstring> outputs, inputs;
    GetAudioDeviceMap(outputs, true);
    GetAudioDeviceMap(inputs, false);
    ASSERT_FALSE(outputs.empty());
    ASSERT_FALSE(inputs.empty());
    // The session's null sink is what the system sound records.
    bool nullSink = false;
    for (const auto& [name, id] : outputs) nullSink |= id.find(L"ombrilo_null") != std::wstring::npos;
    EXPECT_TRUE(nullSink);
}

namespace {
int Shell(const std::string& command) { return std::system(command.c_str()); }
}  // namespace

TEST(DisplayEnum, TwoMonitorsSideBySideMakeTheSplitScreenCanvas) {
    // Two RandR monitors on the one Xvfb screen, as a two-screen desk (the
    // left one takes over the screen output, so the whole-screen one goes).
    ASSERT_EQ(Shell("xrandr --setmonitor ombrilo-left 640/169x720/190+0+0 screen >/dev/null 2>&1"), 0);
    ASSERT_EQ(Shell("xrandr --setmonitor ombrilo-right 640/169x720/190+640+0 none >/dev/null 2>&1"), 0);
    MonitorRectMap rects;
    GetMonitorRects(rects);
    std::vector<CRecRect> found;
    for (const auto& [value, r] : rects) found.push_back(r);
    EXPECT_EQ(found, (std::vector<CRecRect>{CRecRect(0, 640, 0, 720), CRecRect(640, 1280, 0, 720)}));

    IModeBuilder* various = CModeBuilderFactory::Instance()->Create(kModeVarious);
    EXPECT_EQ(various->ApplyMemo(nullptr), 1);
    auto monitors = various->GetScene()->ListOfType(kRecSrcMonitor);
    ASSERT_EQ(monitors.size(), 2u);
    std::vector<float> xs;
    for (IRecSrc* s : monitors) xs.push_back(various->GetScene()->GetItemInfo(s->GetName()).posX);
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{0, 640}));
    EXPECT_EQ(various->GetCanvasSize(), std::make_pair(1280, 720));
    CModeBuilderFactory::Instance()->Release(&various);

    // Named by number in compatibility mode, else after the adapter's
    // outputs, which on this server are the two monitors themselves.
    MonitorNameMap names;
    GetMonitorNames(names, true, 0);
    EXPECT_EQ(names, (MonitorNameMap{{L"Display 1", 0}, {L"Display 2", 1}}));
    names.clear();
    GetMonitorNames(names, false, 0);
    EXPECT_EQ(names, (MonitorNameMap{{L"ombrilo-left", 0}, {L"ombrilo-right", 1}}));
    names.clear();
    GetMonitorNames(names, false, 5);  // an adapter the machine lacks: numbers
    EXPECT_EQ(names, (MonitorNameMap{{L"Display 1", 0}, {L"Display 2", 1}}));
    Shell("xrandr --delmonitor ombrilo-left >/dev/null 2>&1");
    Shell("xrandr --delmonitor ombrilo-right >/dev/null 2>&1");
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ModesEngineEnv);
    return RUN_ALL_TESTS();
}
