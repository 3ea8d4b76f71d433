#pragma once
// The cameras: listing them with their resolutions, switching one on (and
// every other registered one off) and restoring a camera mode's camera all
// run on a worker thread of the manager, since device access is slow; their
// completions come back to the main thread, always asynchronously, as the
// main thread may be waiting for the worker at that moment.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "common/MgrThreadTask.h"

class CMgrMainThreadTask;
class CModeBuilderDshow;
class IMemoRec;
class IRecSrcDShow;

class CCameraDevMgr {
public:
    using Callback = std::function<int(int, int, int)>;
    // Device name -> device id (both UTF-8).
    using DeviceMap = std::map<std::string, std::string>;
    // A device's resolutions as the camera source lists them.
    using DeviceInfo = std::map<std::string, std::string>;

    static CCameraDevMgr* Instance();

    int PostLoadDevices(Callback callback);
    int PostActivate(IRecSrcDShow* source, bool activate);
    int PostRestore(CModeBuilderDshow* builder, IMemoRec* cameraMemo, Callback callback);
    // add files the source under its name (replacing), else drops the name.
    int RegisterSource(IRecSrcDShow* source, bool add);

    // 1 while a device list is being made (nothing is copied), else 0; the
    // two details getters answer -1 for an unknown id or name.
    int GetDeviceList(DeviceMap& out);
    int GetDeviceInfo(const std::string& deviceId, DeviceInfo& out);
    int GetDeviceInfoByName(const std::string& deviceName, DeviceInfo& out);
    // Bits: 1 device list, 2 restore, 4 activation under way.
    int GetLoadingMask();
    int GetLoadingCount();

    // Waits for the worker threads to finish.
    int StopAll();
    // Waits for the workers and drops the hand-over to the main thread.
    static void Shutdown();

    // The name of the task queued last (tests and diagnostics).
    std::wstring GetLastTaskName();

    // Worker side of the tasks.
    void FillDevices(const DeviceMap& names, const std::map<std::string, DeviceInfo>& details);
    bool Activate(const std::string& sourceName, bool activate);
    std::atomic<int> m_listLoads{0};
    std::atomic<int> m_restores{0};
    std::atomic<int> m_activations{0};

private:
    CCameraDevMgr();
    ~CCameraDevMgr();
    std::wstring NextName(const wchar_t* kind, bool raiseFirst);
    void Queue(const std::wstring& name, std::shared_ptr<ITask> task);

    CMgrMainThreadTask* m_uiTask = nullptr;
    CMgrThreadTask m_workers;
    DeviceMap m_names;
    std::map<std::string, DeviceInfo> m_details;
    std::map<std::string, IRecSrcDShow*> m_sources;
    std::mutex m_deviceLock;
    int m_taskCounter = 0;
    std::wstring m_lastName;
};
