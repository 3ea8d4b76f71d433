// Capture sources through the engine over our real capture modules on the
// test display (one 1280x720 screen; virtual XRandR monitors where needed).
#include <gtest/gtest.h>

#include <obs.h>

#include <cstdlib>
#include <filesystem>

#include "engine/CaptureEngine.h"
#include "engine/EngineHelpers.h"
#include "engine/IRecTask.h"
#include "engine/ObsRecSrcMonitor.h"
#include "engine/tests/EngineTestUtil.h"

namespace fs = std::filesystem;

namespace {

CCaptureEngine* g_engine = nullptr;

class EngineEnv : public ::testing::Environment {
 public:
  void SetUp() override {
    SetEngineProgramDir(OMBRILO_BIN_DIR);
    g_engine = new CCaptureEngine();
    g_engine->GetVideoConfig()->baseWidth = 640;
    g_engine->GetVideoConfig()->baseHeight = 360;
    g_engine->Init(0, true, true);
    ASSERT_EQ(static_cast<CObsCore*>(g_engine->core)->GetLastError(), "");
  }
  void TearDown() override { delete g_engine; }
};

const auto* g_env = ::testing::AddGlobalTestEnvironment(new EngineEnv);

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
  Shell("xrandr --setmonitor EngLeft 500/100x720/90+0+0 none && "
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
