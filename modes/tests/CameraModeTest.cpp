// The camera-device manager and the two camera modes on the test-pattern
// camera: device lists, the one-active rule, and a camera restored after a
// restart with its remembered geometry.
#include <QImage>

#include <pugixml.hpp>

#include "engine/IRecSrcDevices.h"
#include "engine/IRecTask.h"
#include "modes/CameraDevMgr.h"
#include "modes/MemoFactory.h"
#include "modes/MemoTask.h"
#include "modes/ModeBuilderDshow.h"
#include "modes/ModeBuilderFactory.h"
#include "modes/tests/ModesTestUtil.h"

using namespace ombrilo::modes::test;

namespace {

CCameraDevMgr* Mgr() { return CCameraDevMgr::Instance(); }

bool WaitIdle() {
    return PumpUntil([] { return Mgr()->GetLoadingCount() == 0; });
}

// Runs first: the task counter starts at 0 in a fresh process.
TEST(CameraDevMgr, ListsDevicesOnItsWorkerAndNamesTasksByOneCounter) {
    int callbacks = 0;
    CCameraDevMgr::DeviceMap devices;
    Mgr()->PostLoadDevices([&](int, int, int) {
        // Readable by the time the completion runs.
        EXPECT_EQ(Mgr()->GetDeviceList(devices), 0);
        return ++callbacks;
    });
    EXPECT_EQ(Mgr()->GetLastTaskName(), L"Load Camera Device0");
    EXPECT_EQ(Mgr()->GetDeviceList(devices), 1);  // loading: refused
    EXPECT_EQ(Mgr()->GetLoadingMask() & 1, 1);
    ASSERT_TRUE(PumpUntil([&] { return callbacks == 1; }));
    ASSERT_FALSE(devices.empty());

    CCameraDevMgr::DeviceInfo info;
    const auto& [name, id] = *devices.begin();
    EXPECT_EQ(Mgr()->GetDeviceInfoByName(name, info), 0);
    EXPECT_FALSE(info.empty());
    CCameraDevMgr::DeviceInfo byId;
    EXPECT_EQ(Mgr()->GetDeviceInfo(id, byId), 0);
    EXPECT_EQ(byId, info);
    EXPECT_EQ(Mgr()->GetDeviceInfoByName("no such camera", info), -1);
    EXPECT_EQ(Mgr()->GetDeviceInfo("no such id", info), -1);

    IRecSrc* src = CCaptureEngine::Instance()->CreateSource(kRecSrcDShow);
    Mgr()->PostActivate(dynamic_cast<IRecSrcDShow*>(src), false);
    EXPECT_EQ(Mgr()->GetLastTaskName(), L"Activate Webcam2");
    Mgr()->PostRestore(nullptr, nullptr, {});
    EXPECT_EQ(Mgr()->GetLastTaskName(), L"Restore Camera Setting3");
    Mgr()->StopAll();
    Mgr()->RegisterSource(dynamic_cast<IRecSrcDShow*>(src), false);
    CCaptureEngine::Instance()->FreeSource(&src);
}

TEST(CameraDevMgr, ActivationKeepsAtMostOneRegisteredCameraOn) {
    IRecSrc* a = CCaptureEngine::Instance()->CreateSource(kRecSrcDShow);
    IRecSrc* b = CCaptureEngine::Instance()->CreateSource(kRecSrcDShow);
    auto* camA = dynamic_cast<IRecSrcDShow*>(a);
    auto* camB = dynamic_cast<IRecSrcDShow*>(b);
    ASSERT_TRUE(camA && camB);
    Mgr()->RegisterSource(camA, true);
    Mgr()->RegisterSource(camB, true);
    camA->SetActive(true);

    Mgr()->PostActivate(camB, true);
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(camA->IsActive());
    EXPECT_TRUE(camB->IsActive());
    Mgr()->PostActivate(camB, true);
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(camA->IsActive());
    EXPECT_TRUE(camB->IsActive());
    Mgr()->PostActivate(camB, false);
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(camB->IsActive());

    Mgr()->RegisterSource(camA, false);
    Mgr()->RegisterSource(camB, false);
    CCaptureEngine::Instance()->FreeSource(&a);
    CCaptureEngine::Instance()->FreeSource(&b);
}

// A "Webcam" scene as a previous run left it: a picture over a camera whose
// item was moved, saved as the mode element of the modes file.
std::string SavedWebcamMode(const std::string& picture) {
    IRecTask* scene = CCaptureEngine::Instance()->CreateTask();
    IRecSrc* cam = scene->CreateSource(kRecSrcDShow);
    CRecItemInfo geometry;
    geometry.posX = 24;
    geometry.posY = 16;
    scene->SetItemInfo(cam->GetName(), geometry);
    auto* img = dynamic_cast<IRecSrcImg*>(scene->CreateSource(kRecSrcImg));
    img->SetFile(picture);
    IMemoRec* memo = CMemoFactory::Instance()->Create(kMemoTask, scene, nullptr);
    pugi::xml_document doc;
    pugi::xml_node mode = doc.append_child("mode");
    memo->Save(mode.append_child("memoRec"));
    CMemoFactory::Instance()->Release(&memo);
    CCaptureEngine::Instance()->FreeTask(&scene);
    std::ostringstream os;
    doc.save(os);
    return os.str();
}

TEST(CameraModes, WebcamRestoresItsCameraBelowThePictureWithTheRememberedPlace) {
    MainWindowDouble main;
    ASSERT_TRUE(main.Create(0));
    ombrilo::modes::SetMainWindow(main.m_hWnd);
    std::string picture = (TestFolder() / "logo.png").string();
    QImage(32, 32, QImage::Format_ARGB32).save(QString::fromStdString(picture));
    std::string xml = SavedWebcamMode(picture);

    IModeBuilder* builder = CModeBuilderFactory::Instance()->Create(kModeDshow);
    builder->SetScene(CCaptureEngine::Instance()->CreateTask());
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    builder->Load(doc.child("mode"));
    builder->ApplyMemo(builder->GetMemo());
    // The picture is back at once, the camera only when the restore is done.
    EXPECT_EQ(builder->GetScene()->ListOfType(kRecSrcImg).size(), 1u);
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(PumpUntil([&] { return main.Count(0x69A) == 1; }));
    auto order = builder->GetScene()->ListInZOrder();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0]->GetType(), kRecSrcDShow);
    EXPECT_EQ(order[1]->GetType(), kRecSrcImg);
    CRecItemInfo info = builder->GetScene()->GetItemInfo(order[0]->GetName());
    EXPECT_FLOAT_EQ(info.posX, 24);
    EXPECT_FLOAT_EQ(info.posY, 16);
    Pump(100);
    EXPECT_EQ(main.Count(0x69A), 1);
    CModeBuilderFactory::Instance()->Release(&builder);
    ombrilo::modes::SetMainWindow(0);
    main.DestroyWindow();
}

TEST(CameraModes, ContainerWithoutRememberedCameraGetsOneWithoutDevice) {
    IModeBuilder* builder = CModeBuilderFactory::Instance()->Create(kModeCamera);
    builder->SetScene(CCaptureEngine::Instance()->CreateTask());
    builder->ApplyMemo(nullptr);
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(PumpUntil([&] { return builder->GetScene()->ListOfType(kRecSrcDShow).size() == 1; }));
    auto* cam = dynamic_cast<IRecSrcDShow*>(builder->GetScene()->ListOfType(kRecSrcDShow)[0]);
    EXPECT_EQ(cam->GetDeviceId(), "");
    CModeBuilderFactory::Instance()->Release(&builder);
}

TEST(CameraModes, SetDeviceKeepsTheResolutionWhenOfferedElseTakesTheFirst) {
    int loaded = 0;
    Mgr()->PostLoadDevices([&](int, int, int) { return ++loaded; });
    ASSERT_TRUE(PumpUntil([&] { return loaded == 1; }));
    CCameraDevMgr::DeviceMap devices;
    ASSERT_EQ(Mgr()->GetDeviceList(devices), 0);
    ASSERT_EQ(devices.size(), 2u);

    auto* builder = static_cast<CModeBuilderDshow*>(CModeBuilderFactory::Instance()->Create(kModeDshow));
    builder->SetScene(CCaptureEngine::Instance()->CreateTask());
    builder->ApplyMemo(nullptr);
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(PumpUntil([&] { return builder->GetScene()->ListOfType(kRecSrcDShow).size() == 1; }));
    auto* cam = dynamic_cast<IRecSrcDShow*>(builder->GetScene()->ListOfType(kRecSrcDShow)[0]);

    // Find each device's resolutions, then switch between them.
    std::string big, small;
    CCameraDevMgr::DeviceInfo infoBig, infoSmall;
    for (const auto& [name, id] : devices) {
        CCameraDevMgr::DeviceInfo info;
        Mgr()->GetDeviceInfoByName(name, info);
        if (info.size() > 1)
            big = name, infoBig = info;
        else
            small = name, infoSmall = info;
    }
    ASSERT_FALSE(big.empty());
    ASSERT_FALSE(small.empty());
    ASSERT_EQ(builder->SetDevice(std::wstring(big.begin(), big.end())), kModeDone);
    cam->SetResolution("1280x720");
    std::string kept = cam->GetResolution();
    ASSERT_EQ(builder->SetDevice(std::wstring(big.begin(), big.end())), kModeDone);
    EXPECT_EQ(cam->GetResolution(), kept);
    ASSERT_EQ(builder->SetDevice(std::wstring(small.begin(), small.end())), kModeDone);
    EXPECT_EQ(cam->GetResolution(), infoSmall.begin()->second);
    EXPECT_EQ(builder->SetDevice(L"no such camera"), kModeNotDone);
    EXPECT_EQ(builder->SetDevice(L""), kModeDone);
    EXPECT_EQ(cam->GetDeviceId(), "");
    IModeBuilder* b = builder;
    CModeBuilderFactory::Instance()->Release(&b);
}

}  // namespace

int main(int argc, char** argv) { return RunModesTests(argc, argv); }
