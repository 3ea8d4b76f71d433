// The watermark holder over the real engine: canvas fitting and handing the
// list to every mode of a mode list.
#include <gtest/gtest.h>

#include <obs.h>

#include "common/StrConv.h"
#include "common/YqVector.h"
#include "core/BllMain.h"
#include "core/MgrWtmrk.h"
#include "core/ModeList.h"
#include "engine/IRecSrc.h"
#include "engine/IRecTask.h"
#include "modes/IModeBuilder.h"
#include "modes/MemoImg.h"
#include "modes/IModeBuilderBase.h"
#include "modes/tests/ModesTestEngine.h"
#include "core/tests/BllMainTestUtil.h"

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new ModesEngineEnv());

// The smallest list the dialogs' list offers the modes: its records, a
// preview scene with one source per record, and its canvas size.
class SceneList : public IWtmrkList {
public:
    SceneList(int width, int height, bool withScene) : m_width(width), m_height(height) {
        if (withScene) m_scene = CCaptureEngine::Instance()->CreateTask();
    }
    ~SceneList() override {
        if (m_scene) CCaptureEngine::Instance()->FreeTask(&m_scene);
    }
    void AddImage(const std::string& file) {
        auto* img = dynamic_cast<IRecSrcImg*>(CCaptureEngine::Instance()->CreateSource(kRecSrcImg));
        ASSERT_NE(img, nullptr);
        img->SetFile(file);
        m_scene->AddSource(img);
        auto record = std::make_shared<CMemoImg>();
        record->FillFrom(m_scene, img);
        m_items.Add(img->GetName(), record);
    }
    YqVector<std::string, std::shared_ptr<IMemoRec>>& GetItems() override { return m_items; }
    IRecTask* GetScene() override { return m_scene; }
    void GetCanvasSize(int& width, int& height) override {
        width = m_width;
        height = m_height;
    }

private:
    int m_width, m_height;
    IRecTask* m_scene = nullptr;
    YqVector<std::string, std::shared_ptr<IMemoRec>> m_items;
};

CRecSize Canvas() {
    obs_video_info ovi{};
    obs_get_video_info(&ovi);
    return {static_cast<int>(ovi.base_width), static_cast<int>(ovi.base_height)};
}

}  // namespace

TEST(MgrWtmrk, CreatesItsListThroughTheInstalledFactory) {
    CMgrWtmrk holder;
    CMgrWtmrk::SetListFactory({});
    EXPECT_EQ(holder.CreateList(), 0);
    EXPECT_EQ(holder.GetList(), nullptr);
    int made = 0;
    CMgrWtmrk::SetListFactory([&] {
        ++made;
        return std::make_shared<SceneList>(320, 180, false);
    });
    holder.CreateList();
    auto first = holder.GetList();
    ASSERT_NE(first, nullptr);
    holder.CreateList();  // replaces the previous list
    EXPECT_NE(holder.GetList(), first);
    EXPECT_EQ(made, 2);
    CMgrWtmrk::SetListFactory({});
    EXPECT_EQ(holder.ApplyTo(nullptr), 0);
    EXPECT_EQ(holder.ApplyToAll(nullptr), 0);
}

TEST(MgrWtmrk, FitCanvasToTheListOrAGivenSize) {
    CMgrWtmrk holder;
    EXPECT_FALSE(holder.FitCanvas(0, 0));  // no list
    CMgrWtmrk::SetListFactory([] { return std::make_shared<SceneList>(320, 180, false); });
    holder.CreateList();
    EXPECT_FALSE(holder.FitCanvas(0, 0));  // a list without its preview scene
    CMgrWtmrk::SetListFactory([] { return std::make_shared<SceneList>(320, 180, true); });
    holder.CreateList();
    CRecSize before = Canvas();
    ASSERT_NE(before, (CRecSize{320, 180}));
    EXPECT_TRUE(holder.FitCanvas(0, 0));
    EXPECT_EQ(Canvas(), (CRecSize{320, 180}));
    EXPECT_FALSE(holder.FitCanvas(0, 0));  // unchanged
    // A size that is not positive is refused and the canvas kept.
    EXPECT_FALSE(holder.FitCanvas(1280, 0));
    EXPECT_EQ(Canvas(), (CRecSize{320, 180}));
    EXPECT_TRUE(holder.FitCanvas(640, 360));
    EXPECT_EQ(Canvas(), (CRecSize{640, 360}));

    // The dialog runs after the canvas took the list's size; without one
    // the answer is "cancelled".
    CMgrWtmrk::SetListDialog({});
    EXPECT_EQ(holder.ShowListDialog(0), 100);
    EXPECT_EQ(Canvas(), (CRecSize{320, 180}));
    CRecSize seen{};
    CMgrWtmrk::SetListDialog([&](std::shared_ptr<IWtmrkList> list, SOUI::HWND owner) {
        seen = Canvas();
        EXPECT_EQ(list, holder.GetList());
        EXPECT_EQ(owner, 77u);
        return 1;
    });
    holder.FitCanvas(640, 360);
    EXPECT_EQ(holder.ShowListDialog(77), 1);
    EXPECT_EQ(seen, (CRecSize{320, 180}));
    CMgrWtmrk::SetListDialog({});
    CMgrWtmrk::SetListFactory({});
    holder.FitCanvas(640, 360);
}

// An image watermark whose file went away is left out of the recording:
// its start says so once, naming the file.
TEST(MgrWtmrk, ARecordingStartTellsOfAnImageWatermarkWhoseFileIsGone) {
    ombrilo::core::test::UiDouble ui;
    CBllMain::SetUI(&ui);
    const std::filesystem::path picture = ModesTestFolder() / "gone-logo.png";
    WriteTestPicture(picture);
    std::shared_ptr<SceneList> list;
    CMgrWtmrk::SetListFactory([&] {
        list = std::make_shared<SceneList>(640, 360, true);
        list->AddImage(picture.string());
        return list;
    });
    CMgrWtmrk& holder = *CBllMain::Instance()->GetWtmrkMgr();
    holder.CreateList();
    CModeList modes;
    IModeBuilder* builder = modes.GetOrCreate(L"Full Screen", 0);
    ASSERT_NE(builder, nullptr);
    holder.ApplyTo(builder);
    auto [w, h] = builder->GetCanvasSize();
    builder->ShowWatermarks(builder->GetScene(), w, h, true);
    auto* base = dynamic_cast<IModeBuilderBase*>(builder);
    ASSERT_NE(base, nullptr);
    base->TellMissingWatermarks();
    EXPECT_TRUE(ui.tips.empty()) << "the file is still there";
    std::filesystem::remove(picture);
    base->TellMissingWatermarks();
    ASSERT_EQ(ui.tips.size(), 1u);
    ASSERT_EQ(ui.tips[0].size(), 1u);
    EXPECT_NE(ui.tips[0][0].find(L"gone-logo.png"), std::wstring::npos);
    CMgrWtmrk::SetListFactory({});
    CBllMain::SetUI(nullptr);
}

TEST(MgrWtmrk, EveryModeGetsTheWatermarks) {
    std::string picture = WriteTestPicture(ModesTestFolder() / "mark.png");
    std::shared_ptr<SceneList> list;
    CMgrWtmrk::SetListFactory([&] {
        list = std::make_shared<SceneList>(640, 360, true);
        list->AddImage(picture);
        return list;
    });
    CMgrWtmrk& holder = *CBllMain::Instance()->GetWtmrkMgr();
    holder.CreateList();
    ASSERT_NE(list, nullptr);
    CModeList modes;
    modes.GetOrCreate(L"Full Screen", 0);
    modes.GetOrCreate(L"Audio", 6);
    EXPECT_EQ(holder.ApplyToAll(&modes), 0);
    int visited = 0;
    modes.ForEach([&](const std::wstring& name, IModeBuilder* builder) {
        ++visited;
        EXPECT_EQ(builder->GetWtmrkSources().size(), 1u) << StrW2U8(name);
        return true;
    });
    EXPECT_EQ(visited, 2);
    CMgrWtmrk::SetListFactory({});
    // Released with the business object; a later call makes a fresh one.
    CBllMain* first = CBllMain::Instance();
    CBllMain::Release();
    EXPECT_EQ(CBllMain::Existing(), nullptr);
    CBllMain* second = CBllMain::Instance();
    EXPECT_NE(second, nullptr);
    (void)first;
    CBllMain::Release();
}
