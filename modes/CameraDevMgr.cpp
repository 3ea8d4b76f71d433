#include "modes/CameraDevMgr.h"

#include <sstream>

#include "common/MgrMainThreadTask.h"
#include "engine/CaptureEngine.h"
#include "engine/IRecSrcDevices.h"
#include "modes/IMemoRec.h"
#include "modes/MemoDshow.h"
#include "modes/ModeBuilderDshow.h"

namespace {

// The completion of a device or restore task goes to the main thread when
// the task object goes, after its counter has been lowered.
void HandOver(CMgrMainThreadTask* ui, const CCameraDevMgr::Callback& callback) {
    if (ui && callback) ui->AddTask(callback, 0, 0, 0, false);
}

}  // namespace

class CTaskGenerateCameraDevs : public ITask {
public:
    CTaskGenerateCameraDevs(CCameraDevMgr* mgr, CMgrMainThreadTask* ui, CCameraDevMgr::Callback cb)
        : m_mgr(mgr), m_ui(ui), m_callback(std::move(cb)) {
        m_mgr->m_listLoads.fetch_add(1);
    }
    ~CTaskGenerateCameraDevs() override {
        m_mgr->m_listLoads.fetch_sub(1);
        HandOver(m_ui, m_callback);
    }
    int Run() override {
        CCameraDevMgr::DeviceMap names;
        std::map<std::string, CCameraDevMgr::DeviceInfo> details;
        IRecSrc* src = CCaptureEngine::Instance()->CreateSource(kRecSrcDShow);
        if (auto* cam = dynamic_cast<IRecSrcDShow*>(src)) {
            names = cam->GetDeviceList();
            for (const auto& [name, id] : names) {
                cam->SetDeviceId(id);
                details[id] = cam->GetResolutionList();
                cam->SetActive(false);
            }
        }
        CCaptureEngine::Instance()->FreeSource(&src);
        m_mgr->FillDevices(names, details);
        return 1;
    }
    bool Stop() override { return false; }

private:
    CCameraDevMgr* m_mgr;
    CMgrMainThreadTask* m_ui;
    CCameraDevMgr::Callback m_callback;
};

class CTaskActiveCamera : public ITask {
public:
    CTaskActiveCamera(CCameraDevMgr* mgr, std::string name, bool activate)
        : m_mgr(mgr), m_name(std::move(name)), m_activate(activate) {
        m_mgr->m_activations.fetch_add(1);
    }
    ~CTaskActiveCamera() override { m_mgr->m_activations.fetch_sub(1); }
    int Run() override { return m_mgr->Activate(m_name, m_activate); }
    bool Stop() override { return false; }

private:
    CCameraDevMgr* m_mgr;
    std::string m_name;
    bool m_activate;
};

class CTaskReoverCamera : public ITask {
public:
    CTaskReoverCamera(CCameraDevMgr* mgr, CModeBuilderDshow* builder, IMemoRec* memo, CMgrMainThreadTask* ui,
                      CCameraDevMgr::Callback cb)
        : m_mgr(mgr), m_builder(builder), m_memo(memo), m_ui(ui), m_callback(std::move(cb)) {
        m_mgr->m_restores.fetch_add(1);
    }
    ~CTaskReoverCamera() override {
        m_mgr->m_restores.fetch_sub(1);
        HandOver(m_ui, m_callback);
    }
    int Run() override {
        if (!m_builder) return 0;
        IRecSrc* camera = m_builder->GetCameraSource();
        if (!camera) {
            camera = CCaptureEngine::Instance()->CreateSource(kRecSrcDShow);
            m_builder->SetCameraSource(camera);
            m_mgr->RegisterSource(dynamic_cast<IRecSrcDShow*>(camera), true);
        }
        if (m_memo && camera) m_memo->Apply(nullptr, camera);
        return 1;
    }
    bool Stop() override { return false; }

private:
    CCameraDevMgr* m_mgr;
    CModeBuilderDshow* m_builder;
    IMemoRec* m_memo;
    CMgrMainThreadTask* m_ui;
    CCameraDevMgr::Callback m_callback;
};

CCameraDevMgr* CCameraDevMgr::Instance() {
    static CCameraDevMgr mgr;
    return &mgr;
}

CCameraDevMgr::CCameraDevMgr() : m_uiTask(new CMgrMainThreadTask()) {
    // Camera records register the sources they make with this manager.
    CMemoDshow::SetRegistrar([this](IRecSrcDShow* source, bool add) { RegisterSource(source, add); });
}

CCameraDevMgr::~CCameraDevMgr() {
    m_workers.JoinAllThreads();
    CMemoDshow::SetRegistrar(nullptr);
    delete m_uiTask;
}

std::wstring CCameraDevMgr::NextName(const wchar_t* kind, bool raiseFirst) {
    if (raiseFirst) ++m_taskCounter;
    std::wostringstream os;
    os << kind << m_taskCounter;
    if (!raiseFirst) ++m_taskCounter;
    m_lastName = os.str();
    return m_lastName;
}

std::wstring CCameraDevMgr::GetLastTaskName() { return m_lastName; }

void CCameraDevMgr::Queue(const std::wstring& name, std::shared_ptr<ITask> task) {
    m_workers.AddTask(name, std::move(task), false);
}

int CCameraDevMgr::PostLoadDevices(Callback callback) {
    auto task = std::make_shared<CTaskGenerateCameraDevs>(this, m_uiTask, std::move(callback));
    Queue(NextName(L"Load Camera Device", false), task);
    return 0;
}

int CCameraDevMgr::PostActivate(IRecSrcDShow* source, bool activate) {
    if (!source) return 0;
    std::string name = source->GetName();
    {
        std::lock_guard<std::mutex> g(m_deviceLock);
        m_sources.emplace(name, source);
    }
    Queue(NextName(L"Activate Webcam", true), std::make_shared<CTaskActiveCamera>(this, name, activate));
    return 0;
}

int CCameraDevMgr::PostRestore(CModeBuilderDshow* builder, IMemoRec* cameraMemo, Callback callback) {
    auto task = std::make_shared<CTaskReoverCamera>(this, builder, cameraMemo, m_uiTask, std::move(callback));
    Queue(NextName(L"Restore Camera Setting", true), task);
    return 0;
}

int CCameraDevMgr::RegisterSource(IRecSrcDShow* source, bool add) {
    if (!source) return 0;
    std::lock_guard<std::mutex> g(m_deviceLock);
    if (add)
        m_sources[source->GetName()] = source;
    else
        m_sources.erase(source->GetName());
    return add;
}

void CCameraDevMgr::FillDevices(const DeviceMap& names, const std::map<std::string, DeviceInfo>& details) {
    // Only this task writes the maps, and readers stay away while its
    // counter is raised.
    m_names = names;
    m_details = details;
}

bool CCameraDevMgr::Activate(const std::string& sourceName, bool activate) {
    std::lock_guard<std::mutex> g(m_deviceLock);
    auto it = m_sources.find(sourceName);
    if (it == m_sources.end()) return false;
    if (!activate) {
        it->second->SetActive(false);
        return false;
    }
    for (auto& [name, source] : m_sources)
        if (name != sourceName && source) source->SetActive(false);
    if (it->second->IsActive() != activate) it->second->SetActive(true);
    return true;
}

int CCameraDevMgr::GetDeviceList(DeviceMap& out) {
    if (m_listLoads.load() > 0) return 1;
    out = m_names;
    return 0;
}

int CCameraDevMgr::GetDeviceInfo(const std::string& deviceId, DeviceInfo& out) {
    if (m_listLoads.load() > 0) return 1;
    auto it = m_details.find(deviceId);
    if (it == m_details.end()) return -1;
    out = it->second;
    return 0;
}

int CCameraDevMgr::GetDeviceInfoByName(const std::string& deviceName, DeviceInfo& out) {
    if (m_listLoads.load() > 0) return 1;
    auto name = m_names.find(deviceName);
    if (name == m_names.end()) return -1;
    auto it = m_details.find(name->second);
    if (it != m_details.end()) out = it->second;
    return 0;
}

int CCameraDevMgr::GetLoadingMask() {
    return (m_listLoads.load() > 0 ? 1 : 0) | (m_restores.load() > 0 ? 2 : 0) | (m_activations.load() > 0 ? 4 : 0);
}

int CCameraDevMgr::GetLoadingCount() { return m_listLoads.load() + m_restores.load() + m_activations.load(); }

int CCameraDevMgr::StopAll() {
    m_workers.JoinAllThreads();
    return 0;
}

void CCameraDevMgr::Shutdown() {
    CCameraDevMgr* mgr = Instance();
    mgr->m_workers.JoinAllThreads();
    delete mgr->m_uiTask;
    mgr->m_uiTask = nullptr;
}
