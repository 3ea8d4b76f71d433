#include "platform/mainthread/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace ombrilo::mainthread {
namespace {
// Static initialisation runs on the thread that starts the process.
const std::thread::id g_startThread = std::this_thread::get_id();

QCoreApplication* App() { return QCoreApplication::instance(); }
}  // namespace

bool IsMainThread() {
    if (auto* app = App()) return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == g_startThread;
}

bool Post(std::function<void()> fn) {
    auto* app = App();
    if (!app || !fn) return false;
    return QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

bool Send(std::function<void()> fn) {
    if (!fn) return false;
    if (IsMainThread()) {
        fn();
        return true;
    }
    auto* app = App();
    if (!app) return false;
    // A plain blocking queued call would hang forever if the loop is gone;
    // wait on our own flag so a caller can see the hand-over did not happen.
    struct State {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        bool ran = false;
    };
    auto st = std::make_shared<State>();
    auto job = [st, fn = std::move(fn)]() {
        fn();
        std::lock_guard<std::mutex> lk(st->m);
        st->done = st->ran = true;
        st->cv.notify_all();
    };
    if (!QMetaObject::invokeMethod(app, std::move(job), Qt::QueuedConnection)) return false;
    std::unique_lock<std::mutex> lk(st->m);
    // Wake periodically so an application torn down mid-wait ends the wait.
    while (!st->done) {
        if (st->cv.wait_for(lk, std::chrono::milliseconds(200), [&] { return st->done; })) break;
        if (!App() || QCoreApplication::closingDown()) return false;
    }
    return st->ran;
}

}  // namespace ombrilo::mainthread
