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

    obs_source_t* m_source;
    Kind m_kind;

    std::mutex m_configLock;
    std::string m_deviceId;
    bool m_deviceTiming = false;

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_reconfigure{false};
    std::thread m_thread;

    // Owned by the capture thread only.
    pa_mainloop* m_ml = nullptr;
    pa_context* m_ctx = nullptr;
    pa_stream* m_stream = nullptr;
    std::string m_defaultSource, m_defaultSink;
    bool m_haveServerInfo = false;
    bool m_serverInfoPending = false;
    std::string m_recording;    // server source the stream records from
    bool m_useTiming = false;   // device timing of the current stream
    uint64_t m_anchorNs = 0;    // time stamp of the stream's first frame
    uint64_t m_framesSent = 0;  // frames since the anchor
    uint64_t m_retryAt = 0;     // os_gettime_ns() of the next connect attempt
    uint64_t m_streamRetryAt = 0;
};

}  // namespace ombrilo::capture_pulse
