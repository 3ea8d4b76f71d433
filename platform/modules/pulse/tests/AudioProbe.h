#pragma once
// Collects libobs's first audio mix in a test and measures it.
#include <obs.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/modules/testkit/MediaCheck.h"

namespace ombrilo::audiotest {

class MixCollector {
public:
    MixCollector() { obs_add_raw_audio_callback(0, nullptr, &MixCollector::OnAudio, this); }
    ~MixCollector() { obs_remove_raw_audio_callback(0, &MixCollector::OnAudio, this); }

    void Clear() {
        std::lock_guard<std::mutex> g(m_m);
        m_samples.clear();
        m_firstTs = 0;
    }
    // Time stamp (os_gettime_ns clock) of the first sample of the last Collect.
    uint64_t FirstTimestamp() {
        std::lock_guard<std::mutex> g(m_m);
        return m_firstTs;
    }
    // Channel 0 of the mix gathered for `ms` from now.
    std::vector<float> Collect(int ms) {
        Clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        std::lock_guard<std::mutex> g(m_m);
        return m_samples;
    }

private:
    static void OnAudio(void* param, size_t, audio_data* data) {
        auto* self = static_cast<MixCollector*>(param);
        const float* ch0 = reinterpret_cast<const float*>(data->data[0]);
        std::lock_guard<std::mutex> g(self->m_m);
        if (self->m_samples.empty()) self->m_firstTs = data->timestamp;
        if (ch0) self->m_samples.insert(self->m_samples.end(), ch0, ch0 + data->frames);
    }
    std::mutex m_m;
    std::vector<float> m_samples;
    uint64_t m_firstTs = 0;
};

inline double Rms(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    if (from >= to) return 0;
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += (double)s[i] * s[i];
    return std::sqrt(sum / (double)(to - from));
}

// The tone's frequency over the longest stretch the mix delivered without a gap.
inline double Frequency(const std::vector<float>& s, int rate) { return testkit::DominantHz(s, rate); }

}  // namespace ombrilo::audiotest
