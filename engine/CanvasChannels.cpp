#include "engine/CanvasChannels.h"

#include <atomic>
#include <map>
#include <mutex>

namespace ombrilo::engine {

namespace {

struct State {
    std::mutex lock;
    std::map<uint32_t, obs_source_t*> sources;  // counted references
    int holds = 0;
    // The same, for the graphics thread's look in every frame, without the lock.
    std::atomic<bool> held{false};
};

State& Canvas() {
    static State state;
    return state;
}

// Takes `source` off `channel` unless something else was put there since.
void TakeOff(uint32_t channel, obs_source_t* source) {
    obs_source_t* current = obs_get_output_source(channel);
    if (current == source) obs_set_output_source(channel, nullptr);
    if (current) obs_source_release(current);
}

}  // namespace

void SetRecordedSource(uint32_t channel, obs_source_t* source) {
    State& s = Canvas();
    std::lock_guard<std::mutex> guard(s.lock);
    obs_source_t* old = nullptr;
    auto it = s.sources.find(channel);
    if (it != s.sources.end()) {
        old = it->second;
        s.sources.erase(it);
    }
    if (source) s.sources[channel] = obs_source_get_ref(source);
    if (s.holds > 0) {
        if (source)
            obs_set_output_source(channel, source);
        else if (old)
            TakeOff(channel, old);
    }
    if (old) obs_source_release(old);
}

void HoldCanvas() {
    State& s = Canvas();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.holds++ > 0) return;
    s.held = true;
    for (const auto& [channel, source] : s.sources) obs_set_output_source(channel, source);
}

void ReleaseCanvas() {
    State& s = Canvas();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.holds == 0 || --s.holds > 0) return;
    s.held = false;
    for (const auto& [channel, source] : s.sources) TakeOff(channel, source);
}

bool IsCanvasHeld() { return Canvas().held; }

obs_source_t* RecordedScene() {
    State& s = Canvas();
    std::lock_guard<std::mutex> guard(s.lock);
    obs_source_t* found = nullptr;
    for (const auto& [channel, source] : s.sources) {
        if (!(obs_source_get_output_flags(source) & OBS_SOURCE_VIDEO) || source == found) continue;
        if (found) return nullptr;
        found = source;
    }
    return found ? obs_source_get_ref(found) : nullptr;
}

void ClearRecordedSources() {
    State& s = Canvas();
    std::lock_guard<std::mutex> guard(s.lock);
    for (const auto& [channel, source] : s.sources) {
        if (s.holds > 0) TakeOff(channel, source);
        obs_source_release(source);
    }
    s.sources.clear();
}

}  // namespace ombrilo::engine
