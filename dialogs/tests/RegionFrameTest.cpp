// The region frame on the engine's monitor: placement, shape, and a drag that
// stops at the monitor edge and moves the recorded region with it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/BllMain.h"
#include "core/ModeList.h"
#include "dialogs/SDlgCropView.h"
#include "dialogs/SDlgPaintTool.h"
#include "engine/IRecSrc.h"
#include "engine/IRecTask.h"
#include "modes/IModeBuilder.h"
#include "modes/tests/ModesTestEngine.h"
#include "dialogs/tests/ScreenShot.h"
#include "uikit/tests/BasesTestUtil.h"

#include <QWidget>

using namespace SOUI;
using ombrilo::uikit::test::WaitFor;

namespace {

const auto* const kEngine = ::testing::AddGlobalTestEnvironment(new ModesEngineEnv);

void Xdotool(const std::string& args) { ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args; }

TEST(RegionFrame, DragRuleKeepsTheRegionOnItsMonitor) {
    const CRect monitor(0, 0, 1280, 720);
    struct Case {
        CRect proposed, expected;
        CRecRect crop;  // left, top, right, bottom as fields
    } cases[] = {
        {{95, 95, 1185, 625}, {95, 95, 1185, 625}, {}},
        {{595, 95, 1685, 625}, {195, 95, 1285, 625}, {}},   // past the right edge: stops with the border over it
        {{-300, -300, 790, 230}, {-5, -5, 1085, 525}, {}},  // past the top-left corner
        {{-10, 0, 1300, 730}, {-5, -5, 1285, 725}, {}},     // the whole monitor cannot move
    };
    cases[0].crop.left = 100, cases[0].crop.top = 100, cases[0].crop.right = 100, cases[0].crop.bottom = 100;
    cases[1].crop.left = 200, cases[1].crop.top = 100, cases[1].crop.right = 0, cases[1].crop.bottom = 100;
    cases[2].crop.left = 0, cases[2].crop.top = 0, cases[2].crop.right = 200, cases[2].crop.bottom = 200;
    for (const auto& c : cases) {
        CRecRect crop;
        EXPECT_EQ(SDlgCropView::ClampToMonitor(c.proposed, monitor, 5, crop), c.expected) << c.proposed.left;
        EXPECT_EQ(crop.left, c.crop.left);
        EXPECT_EQ(crop.top, c.crop.top);
        EXPECT_EQ(crop.right, c.crop.right);
        EXPECT_EQ(crop.bottom, c.crop.bottom);
    }
}

TEST(RegionFrame, PlacedAroundTheRegionAndDraggedToTheEdge) {
    CModeList* modes = CBllMain::Instance()->GetModeList();
    // Any mode whose scene has a monitor source shows the crop; the full-screen one has one.
    ASSERT_TRUE(modes->GetOrCreate(L"Full Screen", kModeFullscreen));
    modes->SetCurrent(L"Full Screen");
    // The paint overlay of the recording, shown over the region.
    SDlgPaintTool* tool = SDlgPaintTool::Instance();
    tool->CreateHidden();
    ASSERT_TRUE(tool->GetPaint() && tool->GetPaint()->m_hWnd);
    tool->MoveTo(CRect(100, 100, 1180, 620));
    SDlgCropView frame(tool);
    ASSERT_TRUE(frame.CreateFrame(0));
    frame.PlaceOverRegion(0, 100, 100, 100, 100);
    frame.ShowWindow(SW_SHOWNOACTIVATE);
    ASSERT_TRUE(WaitFor([&] { return frame.GetHostWidget()->isVisible(); }));
    EXPECT_EQ(frame.GetWindowRect(), CRect(95, 95, 1185, 625));
    // Only the frame's pixels belong to the window; the region stays visible.
    QRegion shape = frame.GetHostWidget()->mask();
    EXPECT_TRUE(shape.contains(QPoint(1, 1)));
    EXPECT_FALSE(shape.contains(QPoint(300, 300)));
    ombrilo::uikit::test::Pump(300);
    ombrilo::dialogs::test::Shot("region_frame");

    // Drag by the top-left bracket far past the right edge.
    Xdotool("mousemove 97 97");
    Xdotool("mousedown 1");
    for (int x : {300, 600, 900}) Xdotool("mousemove " + std::to_string(x) + " 97");
    Xdotool("mouseup 1");
    EXPECT_TRUE(WaitFor([&] { return frame.GetWindowRect() == CRect(195, 95, 1285, 625); }))
        << frame.GetWindowRect().left << "," << frame.GetWindowRect().top;
    // The overlay went with the region, so drawings stay on what is recorded.
    EXPECT_TRUE(WaitFor([&] { return tool->GetPaint()->GetWindowRect() == CRect(200, 100, 1280, 620); }))
        << tool->GetPaint()->GetWindowRect().left << "," << tool->GetPaint()->GetWindowRect().top;
    IRecSrcMonitor* source = modes->GetCurMonitorSource(0);
    if (IRecTask* scene = modes->GetCurScene(); scene && source) {
        CRecRect crop = scene->GetCrop(source->GetName());
        EXPECT_EQ(crop.left, 200);
        EXPECT_EQ(crop.right, 0);
        EXPECT_EQ(crop.top, 100);
    } else {
        ADD_FAILURE() << "the region mode has no monitor source to crop";
    }
    frame.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_FALSE(frame.GetHostWidget()->isVisible());
    frame.SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(frame.m_hWnd));
    SDlgPaintTool::Release();
}

}  // namespace
