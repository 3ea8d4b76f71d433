#include "common/MgrMainThreadTask.h"

#include "platform/mainthread/MainThread.h"

#include <chrono>
#include <vector>

namespace {
std::atomic<int32_t> g_nextId{0};

// Default port: no window kit yet, so the hand-over message goes straight to
// the dispatcher over the main event loop; other messages have no receiver.
class CMainLoopPort : public IWndMessagePort {
public:
    bool PostWndMessage(WndHandle wnd, unsigned msg, uintptr_t wParam, intptr_t lParam) override {
        if (msg != WM_MAINTHREAD_TASK || !wnd) return false;
        return ombrilo::mainthread::Post(
            [=] { CMainThreadDispatcher::Instance().OnTaskMessage(wnd, msg, wParam, lParam); });
    }
    bool SendWndMessage(WndHandle wnd, unsigned msg, uintptr_t wParam, intptr_t lParam, intptr_t* result) override {
        if (msg != WM_MAINTHREAD_TASK || !wnd) return false;
        if (result) *result = 0;
        return ombrilo::mainthread::Send(
            [=] { CMainThreadDispatcher::Instance().OnTaskMessage(wnd, msg, wParam, lParam); });
    }
    bool IsWndAlive(WndHandle wnd) override { return wnd != 0; }
};

CMainLoopPort g_defaultPort;
std::atomic<IWndMessagePort*> g_port{nullptr};
}  // namespace

void SetWndMessagePort(IWndMessagePort* port) { g_port = port; }

IWndMessagePort& GetWndMessagePort() {
    IWndMessagePort* p = g_port.load();
    return p ? *p : g_defaultPort;
}

int NextMainThreadTaskId() { return ++g_nextId; }

int CMainThreadTaskItem::Run() const {
    if (kind == kObject && object) return object->Call(a1, a2, a3);
    if (kind == kFunction && function) return function(a1, a2, a3);
    return 0;
}

// ---- CMgrMainThreadTask ----------------------------------------------------

CMgrMainThreadTask::CMgrMainThreadTask() : m_id(NextMainThreadTaskId()) {
    CMainThreadDispatcher::Instance().Register(this, true);
}

CMgrMainThreadTask::~CMgrMainThreadTask() {
    // Unregister first: messages still on their way are then ignored.
    CMainThreadDispatcher::Instance().Register(this, false);
    std::map<int, MainThreadItemPtr> queued;
    {
        std::lock_guard<std::mutex> lk(m_lock);
        queued.swap(m_queued);
        m_running.clear();
    }
    for (auto& [id, item] : queued) item->Run();
}

int CMgrMainThreadTask::AddItem(MainThreadItemPtr item) {
    {
        std::lock_guard<std::mutex> lk(m_lock);
        item->id = NextMainThreadTaskId();
        m_queued[item->id] = item;
    }
    int id = item->id;
    CMainThreadDispatcher::Instance().Dispatch(m_id, item, item->sync);
    return id;
}

int CMgrMainThreadTask::AddTask(std::function<int(int, int, int)> fn, int a1, int a2, int a3, bool sync) {
    auto item = std::make_shared<CMainThreadTaskItem>();
    item->owner = this;
    item->kind = CMainThreadTaskItem::kFunction;
    item->a1 = a1;
    item->a2 = a2;
    item->a3 = a3;
    item->function = std::move(fn);
    item->sync = sync;
    return AddItem(std::move(item));
}

int CMgrMainThreadTask::AddTask(std::shared_ptr<IMainThreadCall> object, int a1, int a2, int a3, bool sync) {
    auto item = std::make_shared<CMainThreadTaskItem>();
    item->owner = this;
    item->kind = CMainThreadTaskItem::kObject;
    item->a1 = a1;
    item->a2 = a2;
    item->a3 = a3;
    item->object = std::move(object);
    item->sync = sync;
    return AddItem(std::move(item));
}

bool CMgrMainThreadTask::RemoveTask(int itemId) {
    std::lock_guard<std::mutex> lk(m_lock);
    m_queued.erase(itemId);
    m_running.erase(itemId);
    return true;
}

bool CMgrMainThreadTask::IsPending(int itemId) {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_queued.count(itemId) != 0;
}

bool CMgrMainThreadTask::ClearAll() {
    std::lock_guard<std::mutex> lk(m_lock);
    m_queued.clear();
    m_running.clear();
    return true;
}

size_t CMgrMainThreadTask::PendingCount() {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_queued.size();
}

int CMgrMainThreadTask::MoveToRunning(int itemId) {
    std::lock_guard<std::mutex> lk(m_lock);
    auto it = m_queued.find(itemId);
    if (it != m_queued.end()) {
        m_running[itemId] = it->second;
        m_queued.erase(it);
    }
    return 0;
}

MainThreadItemPtr CMgrMainThreadTask::TakePending(int itemId) {
    std::lock_guard<std::mutex> lk(m_lock);
    auto it = m_queued.find(itemId);
    if (it == m_queued.end()) return {};
    MainThreadItemPtr item = std::move(it->second);
    m_queued.erase(it);
    return item;
}

// ---- CMainThreadDispatcher -------------------------------------------------

CMainThreadDispatcher& CMainThreadDispatcher::Instance() {
    static CMainThreadDispatcher* d = new CMainThreadDispatcher();  // owners may outlive statics
    return *d;
}

void CMainThreadDispatcher::Register(CMgrMainThreadTask* owner, bool add) {
    std::lock_guard<std::mutex> lk(m_lock);
    if (add)
        m_owners[owner->GetId()] = owner;
    else
        m_owners.erase(owner->GetId());
}

void CMainThreadDispatcher::SetWindow(WndHandle window) {
    {
        std::lock_guard<std::mutex> lk(m_lock);
        m_window = window;
    }
    m_windowSet.notify_all();
}

WndHandle CMainThreadDispatcher::GetWindow() {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_window;
}

size_t CMainThreadDispatcher::WaitingCount() {
    std::lock_guard<std::mutex> lk(m_lock);
    size_t n = 0;
    for (auto& [owner, items] : m_waiting) n += items.size();
    return n;
}

// Under the dispatcher's lock, so that the owner cannot be destroyed between
// being found and giving up its item.
MainThreadItemPtr CMainThreadDispatcher::Claim(int ownerId, int itemId) {
    std::lock_guard<std::mutex> lk(m_lock);
    auto it = m_owners.find(ownerId);
    if (it == m_owners.end()) return {};
    return it->second->TakePending(itemId);
}

void CMainThreadDispatcher::Dispatch(int ownerId, const MainThreadItemPtr& item, bool sync) {
    WndHandle wnd;
    {
        std::unique_lock<std::mutex> lk(m_lock);
        wnd = m_window;
        if (!wnd && !sync) {
            // Filed while the lock is held, so a concurrent FlushPending sees it.
            m_waiting[ownerId][item->id] = item;
            return;
        }
        if (!wnd && !ombrilo::mainthread::IsMainThread()) {
            // Another thread waits for the window: the wait wakes on SetWindow,
            // and checks again every 100 ms in case the notify was missed.
            while (!m_window) m_windowSet.wait_for(lk, std::chrono::milliseconds(100));
            wnd = m_window;
        }
    }
    if (!wnd) {
        // Synchronous on the main thread before the window exists: run now.
        if (auto claimed = Claim(ownerId, item->id)) claimed->Run();
        return;
    }
    auto& port = GetWndMessagePort();
    if (sync)
        port.SendWndMessage(wnd, WM_MAINTHREAD_TASK, static_cast<uintptr_t>(ownerId), item->id, nullptr);
    else
        port.PostWndMessage(wnd, WM_MAINTHREAD_TASK, static_cast<uintptr_t>(ownerId), item->id);
}

void CMainThreadDispatcher::FlushPending() {
    std::map<int, std::map<int, MainThreadItemPtr>> waiting;
    {
        std::lock_guard<std::mutex> lk(m_lock);
        if (!m_window) return;
        waiting.swap(m_waiting);
    }
    for (auto& [ownerId, items] : waiting) {
        bool registered;
        {
            std::lock_guard<std::mutex> lk(m_lock);
            registered = m_owners.count(ownerId) != 0;
        }
        if (!registered) continue;
        for (auto& [itemId, item] : items) Dispatch(ownerId, item, item->sync);
    }
}

void CMainThreadDispatcher::OnTaskMessage(WndHandle window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    if (message != WM_MAINTHREAD_TASK) return;
    if (window == 0 || window != GetWindow()) return;
    if (auto item = Claim(static_cast<int>(wParam), static_cast<int>(lParam))) item->Run();
}
