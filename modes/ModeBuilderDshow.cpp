#include "modes/ModeBuilderDshow.h"

#include <cstdlib>

#include "common/StrConv.h"
#include "engine/CaptureEngine.h"
#include "engine/IRecSrcDevices.h"
#include "engine/IRecTask.h"
#include "modes/CameraDevMgr.h"
#include "modes/IMemoSrcBase.h"
#include "modes/MemoFactory.h"
#include "modes/ModeHooks.h"
#include "modes/ModeRecordHost.h"
#include "modes/SceneLookup.h"
#include "modes/VideoCanvas.h"

CModeBuilderDshow::CModeBuilderDshow() { m_deferredRecords[kMemoDshow] = {}; }

CModeBuilderDshow::~CModeBuilderDshow() {
    if (m_cameraWindow)
        if (IModeRecordHost* host = ombrilo::modes::ModeRecordHost()) host->ShowCameraWindow(false, nullptr);
    m_cameraWindow = 0;
    // The restore task may still hold this builder: it has to be done first.
    CCameraDevMgr::Instance()->StopAll();
    if (auto* cam = dynamic_cast<IRecSrcDShow*>(GetCameraSource())) {
        CCameraDevMgr::Instance()->RegisterSource(cam, false);
        // A camera never put into the scene is still ours.
        if (!m_scene || !m_scene->FindSource(cam->GetName())) {
            IRecSrc* src = cam;
            CCaptureEngine::Instance()->FreeSource(&src);
        }
    }
}

int CModeBuilderDshow::ShowModeWindow(int, bool show) {
    IModeRecordHost* host = ombrilo::modes::ModeRecordHost();
    if (!host) return show;
    if (show) {
        m_cameraWindow = host->ShowCameraWindow(true, m_scene);
    } else if (m_cameraWindow) {
        host->ShowCameraWindow(false, nullptr);
        m_cameraWindow = 0;
    }
    return show;
}

void CModeBuilderDshow::SetCameraSource(IRecSrc* camera) {
    std::lock_guard<std::mutex> g(m_cameraLock);
    m_camera = camera;
}

IRecSrc* CModeBuilderDshow::GetCameraSource() {
    std::lock_guard<std::mutex> g(m_cameraLock);
    return m_camera;
}

int CModeBuilderDshow::Save(pugi::xml_node parent) {
    CCameraDevMgr::Instance()->StopAll();
    if (IRecSrc* camera = GetCameraSource(); camera && m_scene) m_scene->AddSource(camera);
    return IModeBuilderBase::Save(parent);
}

IMemoRec* CModeBuilderDshow::CameraRecord() {
    auto it = m_deferredRecords.find(kMemoDshow);
    if (it == m_deferredRecords.end() || it->second.empty()) return nullptr;
    return it->second.front();
}

void CModeBuilderDshow::QueueRestore(IMemoRec* record) {
    // The completion may come after this builder is gone (it waits in the
    // hand-over queue): it then does nothing.
    std::weak_ptr<bool> alive = m_alive;
    CCameraDevMgr::Instance()->PostRestore(
        this, record, [this, alive](int, int, int) { return alive.expired() ? 0 : OnCameraRestored(); });
}

int CModeBuilderDshow::ApplyMemo(IMemoRec* memo) {
    EnsureScene();
    int result = IModeBuilderBase::ApplyMemo(memo);
    QueueRestore(CameraRecord());
    ResizeCanvas(0, 0);
    return result;
}

int CModeBuilderDshow::OnCameraRestored() {
    IMemoRec* record = CameraRecord();
    IRecSrc* camera = GetCameraSource();
    if (camera && m_scene) {
        m_scene->AddSource(camera);
        m_scene->SetOrder(camera->GetName(), 3);
        if (auto* geometry = dynamic_cast<IMemoSrcBase*>(record)) geometry->ApplyTransform(m_scene, camera);
    }
    ombrilo::modes::PostToMainWindow(0x69A, 0, 0);
    return 0;
}

int CModeBuilderDshow::ResizeCanvas(int width, int height) {
    IRecSrcDShow* camera = FindSourceDShow(m_scene, kRecSrcDShow);
    if (!m_scene || !camera) return 0;
    if (width <= 0 || height <= 0) {
        CRecRect b = m_scene->GetBoundingRect(camera->GetName());
        // A mirrored item has its edges the other way round.
        width = std::abs(b.Width());
        height = std::abs(b.Height());
        if (width <= 0 || height <= 0) width = 1000, height = 600;
    }
    m_canvasWidth = width;
    m_canvasHeight = height;
    return CVideoCanvas::Instance()->ResizeCanvas(width, height);
}

int CModeBuilderDshow::SetDevice(std::wstring deviceName) {
    IRecSrcDShow* camera = FindSourceDShow(m_scene, kRecSrcDShow);
    if (!camera) return kModeNotDone;
    if (deviceName.empty()) {
        camera->SetDeviceId("");
        return kModeDone;
    }
    std::string name = StrW2U8(deviceName);
    CCameraDevMgr::DeviceMap devices;
    CCameraDevMgr::DeviceInfo info;
    if (CCameraDevMgr::Instance()->GetDeviceList(devices) != 0) return kModeNotDone;
    if (CCameraDevMgr::Instance()->GetDeviceInfoByName(name, info) != 0) return kModeNotDone;
    auto device = devices.find(name);
    if (device == devices.end()) return kModeNotDone;
    std::string resolution = camera->GetResolution();
    camera->SetDeviceId(device->second);
    bool offered = false;
    for (const auto& [label, value] : info) offered |= value == resolution;
    if (offered)
        camera->SetResolution(resolution);
    else if (!info.empty())
        camera->SetResolution(info.begin()->second);
    CRecRect b = m_scene->GetBoundingRect(camera->GetName());
    m_scene->MoveBy(camera->GetName(), -std::min(b.left, b.right), -std::min(b.top, b.bottom));
    return kModeDone;
}

CModeBuidlerCamera::~CModeBuidlerCamera() {
    CCameraDevMgr::Instance()->StopAll();
    CMemoFactory::Instance()->Release(&m_defaultRecord);
}

int CModeBuidlerCamera::ApplyMemo(IMemoRec* memo) {
    EnsureScene();
    int result = IModeBuilderBase::ApplyMemo(memo);
    IMemoRec* record = CameraRecord();
    if (!record) {
        // The container always has a camera, even without a remembered one.
        CCameraDevMgr::Instance()->StopAll();
        CMemoFactory::Instance()->Release(&m_defaultRecord);
        m_defaultRecord = CMemoFactory::Instance()->Create(kMemoDshow, nullptr, nullptr);
        record = m_defaultRecord;
    }
    QueueRestore(record);
    ResizeCanvas(0, 0);
    return result;
}

int CModeBuidlerCamera::OnCameraRestored() {
    IMemoRec* record = CameraRecord();
    IRecSrc* camera = GetCameraSource();
    if (camera && m_scene) {
        m_scene->AddSource(camera);
        if (auto* geometry = dynamic_cast<IMemoSrcBase*>(record))
            geometry->ApplyTransform(m_scene, camera);
        else if (auto* cam = dynamic_cast<IRecSrcDShow*>(camera))
            cam->SetDeviceId("");
    }
    ombrilo::modes::PostToMainWindow(0x69A, 0, 0);
    return 0;
}
