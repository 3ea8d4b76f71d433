#pragma once
// Drives "ffmpeg_output" the way the engine does: one settings key per
// update, the container's default encoders, mixer mask 1, and every signal
// the engine listens to recorded in order.

#include <obs.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace ombrilo::capture_ffmpeg::test {

struct Event {
    std::string name;
    std::string filename;  // ffopen, ffdeactive, successSubsection
    long long code = 0;    // stop
    std::string lastError;
    std::string limit;  // limitReached
};

struct RecordOptions {
    bool needVideo = true;
    bool needAudio = true;
    int quality = 3;
    int scaleWidth = -1, scaleHeight = -1;
    int channels = -1, sampleRate = -1;
    std::string subsectionDir, subsectionName;
    int subsectionDurationMs = 43200000;
    int subsectionFileSizeMiB = 0;
    int limitDurationMs = 0;
    int limitFileSizeMiB = 0;
};

class OutputHarness {
public:
    OutputHarness();
    ~OutputHarness();
    obs_output_t* Output() const { return m_output; }

    void Set(const char* key, long long v);
    void Set(const char* key, bool v);
    void Set(const char* key, const std::string& v);
    // Writes the keys the engine writes for this file (container defaults).
    bool Configure(const std::string& url, const RecordOptions& o = {});

    std::vector<Event> Events();
    std::vector<std::string> Names();
    bool WaitFor(const std::string& name, int timeoutMs = 10000) { return WaitForCount(name, 1, timeoutMs); }
    bool WaitForCount(const std::string& name, int count, int timeoutMs);
    // Starts the output, records 1 s, pauses for 1.5 s, records 1 s more and
    // stops it; false at the first step that fails.
    bool RecordAroundPause();

private:
    static void OnSignal(void* param, calldata_t* cd);
    struct Conn {
        OutputHarness* self;
        std::string name;
    };
    obs_output_t* m_output = nullptr;
    std::vector<Conn*> m_conns;
    std::mutex m_m;
    std::condition_variable m_cv;
    std::vector<Event> m_events;
};

}  // namespace ombrilo::capture_ffmpeg::test
