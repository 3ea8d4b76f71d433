#include "PulseCapture.h"

#include <util/platform.h>
#include <util/threading.h>

#include <cstring>

#include "platform/modules/ModuleKeys.h"

namespace ombrilo::capture_pulse {

namespace {

constexpr uint32_t kRate = 48000;
constexpr uint8_t kChannels = 2;
constexpr uint64_t kRetryNs = 1000000000ull;
constexpr uint64_t kBehindNs = 300000000ull;
constexpr uint64_t kAheadNs = 3000000000ull;

}  // namespace

PulseCapture::PulseCapture(obs_source_t* source, Kind kind, obs_data_t* settings) : m_source(source), m_kind(kind) {
    m_ml = pa_mainloop_new();
    Update(settings);
    m_reconfigure = false;
    m_thread = std::thread([this] { Run(); });
}

PulseCapture::~PulseCapture() {
    m_stop = true;
    if (m_ml) pa_mainloop_wakeup(m_ml);
    if (m_thread.joinable()) m_thread.join();
    if (m_ml) pa_mainloop_free(m_ml);
}

void PulseCapture::Update(obs_data_t* settings) {
    std::string id = obs_data_get_string(settings, keys::kDeviceId);
    if (id.empty()) id = "default";
    bool timing = obs_data_get_bool(settings, keys::kUseDeviceTiming);
    {
        std::lock_guard<std::mutex> g(m_configLock);
        // libobs hands over the full settings on every single-key write:
        // reopen the stream only when something of ours changed.
        if (id == m_deviceId && timing == m_deviceTiming) return;
        m_deviceId = id;
        m_deviceTiming = timing;
    }
    m_reconfigure = true;
    if (m_ml) pa_mainloop_wakeup(m_ml);
}

void PulseCapture::Run() {
    os_set_thread_name(m_kind == Kind::Input ? "pulse-input" : "pulse-output");
    if (!m_ml) return;
    while (!m_stop) {
        uint64_t now = os_gettime_ns();
        if (!m_ctx && now >= m_retryAt) Connect();

        if (m_ctx) {
            pa_context_state_t s = pa_context_get_state(m_ctx);
            if (!PA_CONTEXT_IS_GOOD(s)) {
                // Server gone or restarted: start over after a pause.
                Disconnect();
                m_retryAt = now + kRetryNs;
            } else if (s == PA_CONTEXT_READY) {
                if (m_reconfigure.exchange(false)) {
                    DropStream();
                    m_streamRetryAt = 0;
                }
                if (!m_haveServerInfo && !m_serverInfoPending) RequestServerInfo();
                if (m_stream && !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream))) {
                    DropStream();
                    m_streamRetryAt = now + kRetryNs;
                }
                if (!m_stream && m_haveServerInfo && now >= m_streamRetryAt) StartStream();
            }
        }

        if (pa_mainloop_prepare(m_ml, 100 * 1000) < 0) break;
        if (pa_mainloop_poll(m_ml) < 0) break;
        if (pa_mainloop_dispatch(m_ml) < 0) break;
    }
    Disconnect();
}

void PulseCapture::Connect() {
    m_ctx = pa_context_new(pa_mainloop_get_api(m_ml),
                           m_kind == Kind::Input ? "ombrilo-microphone" : "ombrilo-system-sound");
    if (!m_ctx) {
        m_retryAt = os_gettime_ns() + kRetryNs;
        return;
    }
    m_haveServerInfo = false;
    m_serverInfoPending = false;
    pa_context_set_state_callback(m_ctx, OnContextState, this);
    pa_context_set_subscribe_callback(m_ctx, OnSubscribe, this);
    if (pa_context_connect(m_ctx, nullptr, PA_CONTEXT_NOFAIL, nullptr) < 0) {
        Disconnect();
        m_retryAt = os_gettime_ns() + kRetryNs;
    }
}

void PulseCapture::Disconnect() {
    DropStream();
    if (m_ctx) {
        pa_context_set_state_callback(m_ctx, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_ctx, nullptr, nullptr);
        pa_context_disconnect(m_ctx);
        pa_context_unref(m_ctx);
        m_ctx = nullptr;
    }
    m_haveServerInfo = false;
    m_serverInfoPending = false;
}

void PulseCapture::DropStream() {
    if (!m_stream) return;
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
    m_recording.clear();
}

void PulseCapture::RequestServerInfo() {
    pa_operation* op = pa_context_get_server_info(m_ctx, OnServerInfo, this);
    if (op) {
        m_serverInfoPending = true;
        pa_operation_unref(op);
    }
}

void PulseCapture::StartStream() {
    std::string id;
    {
        std::lock_guard<std::mutex> g(m_configLock);
        id = m_deviceId;
        m_useTiming = m_deviceTiming;
    }
    std::string dev = RecordSourceFor(m_kind, id, m_defaultSource, m_defaultSink);
    if (dev.empty()) {
        m_streamRetryAt = os_gettime_ns() + kRetryNs;
        return;
    }
    pa_sample_spec format{PA_SAMPLE_FLOAT32LE, kRate, kChannels};
    pa_channel_map map;
    pa_channel_map_init_stereo(&map);
    m_stream = pa_stream_new(m_ctx, m_kind == Kind::Input ? "Microphone" : "System sound", &format, &map);
    if (!m_stream) {
        m_streamRetryAt = os_gettime_ns() + kRetryNs;
        return;
    }
    pa_stream_set_state_callback(m_stream, OnStreamState, this);
    pa_stream_set_read_callback(m_stream, OnStreamRead, this);
    pa_buffer_attr attr;
    attr.maxlength = (uint32_t)-1;
    attr.tlength = (uint32_t)-1;
    attr.prebuf = (uint32_t)-1;
    attr.minreq = (uint32_t)-1;
    attr.fragsize = (uint32_t)pa_usec_to_bytes(20 * 1000, &format);
    auto flags = (pa_stream_flags_t)(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                     PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(m_stream, dev.c_str(), &attr, flags) < 0) {
        DropStream();
        m_streamRetryAt = os_gettime_ns() + kRetryNs;
        return;
    }
    m_recording = dev;
    m_framesSent = 0;
}

void PulseCapture::Push(const uint8_t* data, uint32_t frames) {
    // Frames are stamped by counting from an anchor, not by arrival: some
    // sources hand over seconds of audio in one burst, and arrival stamps
    // would put most of it further in the past than libobs buffers.
    uint64_t now = os_gettime_ns();
    uint64_t latency = 0;
    if (m_useTiming) {
        pa_usec_t lat = 0;
        int neg = 0;
        if (pa_stream_get_latency(m_stream, &lat, &neg) == 0 && !neg) latency = lat * 1000ull;
    }
    uint64_t ts = m_anchorNs + m_framesSent * 1000000000ull / kRate;
    uint64_t dur = (uint64_t)frames * 1000000000ull / kRate;
    uint64_t captured = now > dur + latency ? now - dur - latency : 0;
    // Re-anchor on the first block, after a gap in delivery (lost frames,
    // a stalled server) and when the device runs far ahead of the clock.
    if (m_framesSent == 0 || ts + kBehindNs < captured || ts > now + kAheadNs) {
        m_anchorNs = now > latency ? now - latency : 0;
        m_framesSent = 0;
        ts = m_anchorNs;
    }
    obs_source_audio audio;
    std::memset(&audio, 0, sizeof(audio));
    audio.data[0] = data;
    audio.frames = frames;
    audio.speakers = SPEAKERS_STEREO;
    audio.format = AUDIO_FORMAT_FLOAT;
    audio.samples_per_sec = kRate;
    audio.timestamp = ts;
    obs_source_output_audio(m_source, &audio);
    m_framesSent += frames;
}

void PulseCapture::OnContextState(pa_context* c, void* ud) {
    auto* self = static_cast<PulseCapture*>(ud);
    if (pa_context_get_state(c) == PA_CONTEXT_READY) {
        auto mask = (pa_subscription_mask_t)(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SOURCE |
                                             PA_SUBSCRIPTION_MASK_SINK);
        pa_operation* op = pa_context_subscribe(c, mask, nullptr, nullptr);
        if (op) pa_operation_unref(op);
    }
    (void)self;
}

void PulseCapture::OnSubscribe(pa_context* c, pa_subscription_event_type_t t, uint32_t, void* ud) {
    auto* self = static_cast<PulseCapture*>(ud);
    auto facility = t & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    auto type = t & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    // A new default device, or a device (re)appearing, may change what we
    // should record from; ask again and compare in OnServerInfo.
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER || type == PA_SUBSCRIPTION_EVENT_NEW) {
        if (!self->m_serverInfoPending) self->RequestServerInfo();
    }
}

void PulseCapture::OnServerInfo(pa_context*, const pa_server_info* info, void* ud) {
    auto* self = static_cast<PulseCapture*>(ud);
    self->m_serverInfoPending = false;
    if (!info) return;
    self->m_defaultSource = info->default_source_name ? info->default_source_name : "";
    self->m_defaultSink = info->default_sink_name ? info->default_sink_name : "";
    self->m_haveServerInfo = true;
    if (!self->m_stream) {
        self->m_streamRetryAt = 0;  // a device may have appeared: try now
        return;
    }
    std::string id;
    {
        std::lock_guard<std::mutex> g(self->m_configLock);
        id = self->m_deviceId;
    }
    std::string want = RecordSourceFor(self->m_kind, id, self->m_defaultSource, self->m_defaultSink);
    if (want != self->m_recording) {
        self->DropStream();
        self->m_streamRetryAt = 0;
    }
}

void PulseCapture::OnStreamState(pa_stream*, void*) {
    // State is polled by the loop; the callback only wakes it through dispatch.
}

void PulseCapture::OnStreamRead(pa_stream* s, size_t, void* ud) {
    auto* self = static_cast<PulseCapture*>(ud);
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(s) > 0) {
        if (pa_stream_peek(s, &data, &bytes) < 0) return;
        if (bytes == 0) break;  // buffer empty
        if (data) {
            const size_t frameBytes = sizeof(float) * kChannels;
            uint32_t frames = (uint32_t)(bytes / frameBytes);
            if (frames) self->Push(static_cast<const uint8_t*>(data), frames);
        }
        // data == nullptr with bytes > 0 is a hole; dropping skips it.
        pa_stream_drop(s);
    }
}

// ---- libobs registration ----

namespace {

template <Kind K>
const char* GetName(void*) {
    return K == Kind::Input ? "Microphone" : "System sound";
}

template <Kind K>
void* Create(obs_data_t* settings, obs_source_t* source) {
    return new PulseCapture(source, K, settings);
}

void Destroy(void* data) { delete static_cast<PulseCapture*>(data); }

void UpdateCb(void* data, obs_data_t* settings) { static_cast<PulseCapture*>(data)->Update(settings); }

template <Kind K>
void Defaults(obs_data_t* settings) {
    obs_data_set_default_string(settings, keys::kDeviceId, "default");
    obs_data_set_default_bool(settings, keys::kUseDeviceTiming, K == Kind::Output);
}

template <Kind K>
obs_properties_t* Properties(void*) {
    obs_properties_t* props = obs_properties_create();
    obs_property_t* list =
        obs_properties_add_list(props, keys::kDeviceId, "Device", OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_STRING);
    // The first item is what callers look up by the name "Default".
    obs_property_list_add_string(list, "Default", "default");
    std::vector<Device> devices;
    ListDevices(K, devices);
    for (const auto& d : devices) obs_property_list_add_string(list, d.name.c_str(), d.id.c_str());
    obs_properties_add_bool(props, keys::kUseDeviceTiming, "Use device timestamps");
    return props;
}

template <Kind K>
void RegisterOne(const char* id) {
    obs_source_info info;
    std::memset(&info, 0, sizeof(info));
    info.id = id;
    info.type = OBS_SOURCE_TYPE_INPUT;
    info.output_flags = OBS_SOURCE_AUDIO | OBS_SOURCE_DO_NOT_DUPLICATE;
    info.get_name = GetName<K>;
    info.create = Create<K>;
    info.destroy = Destroy;
    info.update = UpdateCb;
    info.get_defaults = Defaults<K>;
    info.get_properties = Properties<K>;
    info.icon_type = K == Kind::Input ? OBS_ICON_TYPE_AUDIO_INPUT : OBS_ICON_TYPE_AUDIO_OUTPUT;
    obs_register_source(&info);
}

}  // namespace

void RegisterInputCapture() { RegisterOne<Kind::Input>(keys::kWasapiInputCaptureId); }
void RegisterOutputCapture() { RegisterOne<Kind::Output>(keys::kWasapiOutputCaptureId); }

}  // namespace ombrilo::capture_pulse
