#pragma once
// A receiver that writes down every event it gets, from whatever thread.
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine/IRecOutput.h"

class RecallRecorder : public IRecOutputRecall {
public:
    void OnStarting(IRecOutput*) override { Note("starting"); }
    void OnStart(IRecOutput*) override { Note("start"); }
    void OnPause(IRecOutput*) override { Note("pause"); }
    void OnUnpause(IRecOutput*) override { Note("unpause"); }
    void OnStopping(IRecOutput*) override { Note("stopping"); }
    void OnStop(IRecOutput*) override { Note("stop"); }
    void OnFfDeactive(std::string name, IRecOutput*) override { Note("ffdeactive", name); }
    void OnDeactivate(IRecOutput*) override { Note("deactivate"); }
    void OnSuccessSubsection(std::string name, IRecOutput*) override { Note("successSubsection", name); }

    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> g(lock);
        return events;
    }
    std::vector<std::string> Files() {
        std::lock_guard<std::mutex> g(lock);
        return files;
    }
    bool WaitFor(const std::string& event, int timeoutMs = 10000) {
        std::unique_lock<std::mutex> g(lock);
        return cv.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] {
            for (const auto& e : events)
                if (e == event) return true;
            return false;
        });
    }
    void Clear() {
        std::lock_guard<std::mutex> g(lock);
        events.clear();
        files.clear();
    }

private:
    void Note(const std::string& event, const std::string& file = {}) {
        {
            std::lock_guard<std::mutex> g(lock);
            events.push_back(event);
            if (event == "ffdeactive" || event == "successSubsection") files.push_back(file);
        }
        cv.notify_all();
    }
    std::mutex lock;
    std::condition_variable cv;
    std::vector<std::string> events;
    std::vector<std::string> files;
};
