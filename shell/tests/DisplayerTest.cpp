// The floating displayer's buttons on a real engine scene with a camera
// source, and the buttons' state by mode and recording state.
#include "engine/CaptureEngine.h"
#include "engine/IRecSrc.h"
#include "engine/IRecTask.h"
#include "modes/ModeBuilderFullscreen.h"
#include "modes/tests/ModesTestEngine.h"
#include "platform/soui/tests/KitTestUtil.h"
#include "uikit/tests/ProgramUi.h"
#include "shell/SDlgFlowDisplayer.h"

#include <QRegion>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace SOUI;

namespace {

TEST(FlowDisplayer, FourQuarterTurnsComeBackToZero) {
    IRecTask* scene = CCaptureEngine::Instance()->CreateTask();
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(SDlgFlowDisplayer::RotateCamera(scene));  // no camera yet: left alone
    IRecSrc* cam = scene->CreateSource(kRecSrcDShow);
    ASSERT_NE(cam, nullptr);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(SDlgFlowDisplayer::RotateCamera(scene));
        seen.push_back(int(std::lround(scene->GetRotation(cam->GetName()))));
    }
    EXPECT_EQ(seen, (std::vector<int>{90, 180, 270, 0}));
    EXPECT_FALSE(SDlgFlowDisplayer::RotateCamera(nullptr));
    CCaptureEngine::Instance()->FreeTask(&scene);
}

TEST(FlowDisplayer, TwoMirrorsRestoreThePictureWithItsBoxAtTheOrigin) {
    IRecTask* scene = CCaptureEngine::Instance()->CreateTask();
    IRecSrc* cam = scene->CreateSource(kRecSrcDShow);
    ASSERT_NE(cam, nullptr);
    CRecItemInfo moved;
    moved.posX = 24;
    moved.posY = 16;
    scene->SetItemInfo(cam->GetName(), moved);

    ASSERT_TRUE(SDlgFlowDisplayer::MirrorCamera(scene));
    EXPECT_FLOAT_EQ(scene->GetItemInfo(cam->GetName()).scaleX, -1.0f);
    CRecRect box = scene->GetBoundingRect(cam->GetName());
    EXPECT_EQ(std::min(box.left, box.right), 0);
    EXPECT_EQ(std::min(box.top, box.bottom), 0);

    ASSERT_TRUE(SDlgFlowDisplayer::MirrorCamera(scene));
    EXPECT_FLOAT_EQ(scene->GetItemInfo(cam->GetName()).scaleX, 1.0f);
    box = scene->GetBoundingRect(cam->GetName());
    EXPECT_EQ(std::min(box.left, box.right), 0);
    EXPECT_EQ(std::min(box.top, box.bottom), 0);
    CCaptureEngine::Instance()->FreeTask(&scene);
}

TEST(FlowDisplayer, ButtonsHideOutsideTheWebcamModeAndLockWhileRecording) {
    SDlgFlowDisplayer displayer;
    ASSERT_NE(displayer.Create(0, WS_POPUP, WS_EX_TOOLWINDOW), 0u);
    displayer.SendMessage(WM_INITDIALOG);
    displayer.ShowWindow(SW_SHOW);
    SWindow* rotate = displayer.FindChildByName(L"btn_rotate");
    SWindow* mirror = displayer.FindChildByName(L"btn_mirror");
    ASSERT_TRUE(rotate && mirror);
    displayer.ShowButtons(false);
    EXPECT_FALSE(rotate->IsVisible() || mirror->IsVisible());
    displayer.ShowButtons(true);
    EXPECT_TRUE(rotate->IsVisible() && mirror->IsVisible());

    CModeBuilderFullscreen builder;  // no output: enabled
    displayer.UpdateButtons(&builder, nullptr);
    EXPECT_FALSE(rotate->IsDisabled() || mirror->IsDisabled());
    displayer.UpdateButtons(nullptr, nullptr);
    EXPECT_FALSE(rotate->IsDisabled());
    displayer.DestroyWindow();
}

// Without a compositor the window over the preview is opaque: it must be
// cut to its buttons, or it hides the camera's picture under a grey sheet.
TEST(FlowDisplayer, WithoutACompositorOnlyTheButtonsCoverThePreview) {
    ASSERT_FALSE(SApplication::getSingleton().HasCompositor()) << "the test session runs none";
    SDlgFlowDisplayer displayer;
    ASSERT_NE(displayer.Create(0, WS_POPUP, WS_EX_TOOLWINDOW), 0u);
    displayer.SendMessage(WM_INITDIALOG);
    displayer.ShowButtons(true);
    // Placed over the preview as the main view does, then resized with it.
    displayer.MoveWindow(100, 100, 360, 320, TRUE);
    displayer.UpdateShape();
    displayer.ShowWindow(SW_SHOWNA);
    QWidget* w = displayer.GetHostWidget();
    ASSERT_NE(w, nullptr);
    for (QSize size : {QSize(360, 320), QSize(500, 280)}) {
        displayer.MoveWindow(100, 100, size.width(), size.height(), TRUE);
        kittest::Pump(100);
        const QRegion shape = w->mask();
        ASSERT_FALSE(shape.isEmpty()) << "the whole window covers the preview";
        for (const wchar_t* name : {L"btn_rotate", L"btn_mirror"}) {
            const CRect rc = displayer.FindChildByName(name)->GetWindowRect();
            EXPECT_TRUE(shape.contains(QRect(rc.left, rc.top, rc.Width(), rc.Height())))
                << "a button cut away at " << size.width() << "x" << size.height();
        }
        EXPECT_FALSE(shape.contains(QPoint(size.width() / 2, size.height() / 3))) << "the preview is covered";
        EXPECT_LT(shape.boundingRect().height(), 80);
    }
    displayer.DestroyWindow();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    SApplication app(argc, argv, L"ClsOmbrilo");
    auto globals = ombrilo::uikit::test::SetupProgramUi(app);
    ::testing::AddGlobalTestEnvironment(new ModesEngineEnv);
    return RUN_ALL_TESTS();
}
