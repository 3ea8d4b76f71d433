#pragma once
// The program's one message loop is Qt's event loop on the main thread.
// Everything that hands work to that thread (window messages of the kit,
// the task hand-over) goes through these three calls.
#include <functional>

namespace ombrilo::mainthread {

// True on the thread that created the QCoreApplication (or, before one
// exists, the thread that started the process).
bool IsMainThread();

// Queues fn to run on the main thread. Returns false (and drops fn) when no
// application object exists to run it.
bool Post(std::function<void()> fn);

// Runs fn on the main thread and waits for it. On the main thread itself it
// runs at once. Returns false when no application object exists or the loop
// is shutting down (fn did not run).
bool Send(std::function<void()> fn);

}  // namespace ombrilo::mainthread
