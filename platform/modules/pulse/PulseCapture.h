#pragma once
// One record stream per libobs audio source. Each source runs its own
// PulseAudio main loop on its own thread, so a stalled or restarted server
// never blocks libobs or another source.
#include "PulseDevices.h"

#include <obs-module.h>
#include <pulse/pulseaudio.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace ombrilo::capture_pulse {

class PulseCapture {
public:
    PulseCapture(obs_source_t* source, Kind kind, obs_data_t* settings);
    ~PulseCapture();
    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;

    void Update(obs_data_t* settings);

private:
    void Run();
    void Connect();
    void Disconnect();
    void DropStream();
    void StartStream();
    void RequestServerInfo();
    void Push(const uint8_t* data, uint32_t frames);

    static void OnContextState(pa_context* c, void* ud);
    static void OnSubscribe(pa_context* c, pa_subscription_event_type_t t, uint32_t idx, void* ud);
    static void OnServerInfo(pa_context* c, const pa_server_info* info, void* ud);
    static void OnStreamState(pa_stream* s, void* ud);
    static void OnStreamRead(pa_stream* s, size_t nbytes, void* ud);

    obs_source_t* source_;
    Kind kind_;

    std::mutex configLock_;
    std::string deviceId_;
    bool deviceTiming_ = false;

    std::atomic<bool> stop_{false};
    std::atomic<bool> reconfigure_{false};
    std::thread thread_;

    // Owned by the capture thread only.
    pa_mainloop* ml_ = nullptr;
    pa_context* ctx_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::string defaultSource_, defaultSink_;
    bool haveServerInfo_ = false;
    bool serverInfoPending_ = false;
    std::string recording_;    // server source the stream records from
    bool useTiming_ = false;   // device timing of the current stream
    uint64_t anchorNs_ = 0;    // time stamp of the stream's first frame
    uint64_t framesSent_ = 0;  // frames since the anchor
    uint64_t retryAt_ = 0;     // os_gettime_ns() of the next connect attempt
    uint64_t streamRetryAt_ = 0;
};

}  // namespace ombrilo::capture_pulse
