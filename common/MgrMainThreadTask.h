#pragma once
// Hands work to the user-interface (main) thread. Every CMgrMainThreadTask
// keeps the items it made until they have run; the one dispatcher delivers
// them to the registered target window as message 0x7933 (wParam the owner
// id, lParam the item id), posted or sent.
//
// What the target window's side must do (the window kit):
//  - pass every 0x7933 it receives, with its own handle, to OnTaskMessage;
//  - call FlushPending when it is initialised, after SetWindow;
//  - carry messages through the IWndMessagePort it installs.
// Until the kit installs a port, the default port delivers 0x7933 straight
// to OnTaskMessage over the main event loop.
#include "common/WndMessagePort.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

constexpr unsigned WM_MAINTHREAD_TASK = 0x7933;

class CMgrMainThreadTask;

// A held object of a kind-0 item.
class IMainThreadCall {
public:
    virtual int Call(int a1, int a2, int a3) = 0;
    virtual ~IMainThreadCall() = default;
};

struct CMainThreadTaskItem {
    enum : int32_t { kObject = 0, kFunction = 1 };
    CMgrMainThreadTask* owner = nullptr;
    int32_t kind = kFunction;
    int32_t id = 0;
    int32_t a1 = 0, a2 = 0, a3 = 0;
    std::shared_ptr<IMainThreadCall> object;
    std::function<int(int, int, int)> function;
    bool sync = false;

    // An empty object or function runs as a no-op and yields 0.
    int Run() const;
};
using MainThreadItemPtr = std::shared_ptr<CMainThreadTaskItem>;

class CMgrMainThreadTask {
public:
    CMgrMainThreadTask();
    // Runs the items still queued, on the destroying thread, in id order.
    virtual ~CMgrMainThreadTask();
    CMgrMainThreadTask(const CMgrMainThreadTask&) = delete;
    CMgrMainThreadTask& operator=(const CMgrMainThreadTask&) = delete;

    // Returns the item id. With sync the call returns after the item has run
    // (at once on the main thread; from another thread it waits for the main
    // thread, and for the target window when none is registered yet).
    int AddTask(std::function<int(int, int, int)> fn, int a1 = 0, int a2 = 0, int a3 = 0, bool sync = false);
    int AddTask(std::shared_ptr<IMainThreadCall> object, int a1 = 0, int a2 = 0, int a3 = 0, bool sync = false);
    bool RemoveTask(int itemId);
    bool IsPending(int itemId);
    int GetId() const { return m_id; }
    bool ClearAll();
    size_t PendingCount();
    int MoveToRunning(int itemId);

    // Takes a queued item out for running, so that it runs exactly once;
    // empty when it is no longer queued.
    MainThreadItemPtr TakePending(int itemId);

private:
    int AddItem(MainThreadItemPtr item);

    const int m_id;
    std::mutex m_lock;
    std::map<int, MainThreadItemPtr> m_queued;
    std::map<int, MainThreadItemPtr> m_running;
};

class CMainThreadDispatcher {
public:
    static CMainThreadDispatcher& Instance();

    void Register(CMgrMainThreadTask* owner, bool add);
    // The target window; 0 unregisters it.
    void SetWindow(WndHandle window);
    WndHandle GetWindow();
    void Dispatch(int ownerId, const MainThreadItemPtr& item, bool sync);
    // Posts the items handed over before the window existed, by owner id,
    // then item id. Does nothing while no window is registered.
    void FlushPending();
    // Runs the item of a delivered 0x7933; ignores other windows and messages,
    // owners destroyed meanwhile and items that already ran.
    void OnTaskMessage(WndHandle window, unsigned message, uintptr_t wParam, intptr_t lParam);

    size_t WaitingCount();

private:
    CMainThreadDispatcher() = default;
    MainThreadItemPtr Claim(int ownerId, int itemId);

    std::mutex m_lock;
    std::condition_variable m_windowSet;
    WndHandle m_window = 0;
    std::map<int, std::map<int, MainThreadItemPtr>> m_waiting;
    std::map<int, CMgrMainThreadTask*> m_owners;
};

// Ids of owners and items come from one counter, so they never collide.
int NextMainThreadTaskId();
