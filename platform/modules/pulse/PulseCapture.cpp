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

PulseCapture::PulseCapture(obs_source_t* source, Kind kind, obs_data_t* settings) : source_(source), kind_(kind) {
    ml_ = pa_mainloop_new();
    Update(settings);
    reconfigure_ = false;
    thread_ = std::thread([this] { Run(); });
}

PulseCapture::~PulseCapture() {
    stop_ = true;
    if (ml_) pa_mainloop_wakeup(ml_);
    if (thread_.joinable()) thread_.join();
    if (ml_) pa_mainloop_free(ml_);
}

void PulseCapture::Update(obs_data_t* settings) {
    std::string id = obs_data_get_string(settings, keys::kDeviceId);
    if (id.empty()) id = "default";
    bool timing = obs_data_get_bool(settings, keys::kUseDeviceTiming);
    {
        std::lock_guard<std::mutex> g(configLock_);
        // libobs hands over the full settings on every single-key write:
        // reopen the stream only when something of ours changed.
        if (id == deviceId_ && timing == deviceTiming_) return;
        deviceId_ = id;
        deviceTiming_ = timing;
    }
    reconfigure_ = true;
    if (ml_) pa_mainloop_wakeup(ml_);
}

void PulseCapture::Run() {
    os_set_thread_name(kind_ == Kind::Input ? "pulse-input" : "pulse-output");
    if (!ml_) return;
    while (!stop_) {
        uint64_t now = os_gettime_ns();
        if (!ctx_ && now >= retryAt_) Connect();

        if (ctx_) {
            pa_context_state_t s = pa_context_get_state(ctx_);
            if (!PA_CONTEXT_IS_GOOD(s)) {
                // Server gone or restarted: start over after a pause.
                Disconnect();
                retryAt_ = now + kRetryNs;
            } else if (s == PA_CONTEXT_READY) {
                if (reconfigure_.exchange(false)) {
                    DropStream();
                    streamRetryAt_ = 0;
                }
                if (!haveServerInfo_ && !serverInfoPending_) RequestServerInfo();
                if (stream_ && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) {
                    DropStream();
                    streamRetryAt_ = now + kRetryNs;
                }
                if (!stream_ && haveServerInfo_ && now >= streamRetryAt_) StartStream();
            }
        }

        if (pa_mainloop_prepare(ml_, 100 * 1000) < 0) break;
        if (pa_mainloop_poll(ml_) < 0) break;
        if (pa_mainloop_dispatch(ml_) < 0) break;
    }
    Disconnect();
}

void PulseCapture::Connect() {
    ctx_ =
        pa_context_new(pa_mainloop_get_api(ml_), kind_ == Kind::Input ? "ombrilo-microphone" : "ombrilo-system-sound");
    if (!ctx_) {
        retryAt_ = os_gettime_ns() + kRetryNs;
        return;
    }
    haveServerInfo_ = false;
    serverInfoPending_ = false;
    pa_context_set_state_callback(ctx_, OnContextState, this);
    pa_context_set_subscribe_callback(ctx_, OnSubscribe, this);
    if (pa_context_connect(ctx_, nullptr, PA_CONTEXT_NOFAIL, nullptr) < 0) {
        Disconnect();
        retryAt_ = os_gettime_ns() + kRetryNs;
    }
}

void PulseCapture::Disconnect() {
    DropStream();
    if (ctx_) {
        pa_context_set_state_callback(ctx_, nullptr, nullptr);
        pa_context_set_subscribe_callback(ctx_, nullptr, nullptr);
        pa_context_disconnect(ctx_);
        pa_context_unref(ctx_);
        ctx_ = nullptr;
    }
    haveServerInfo_ = false;
    serverInfoPending_ = false;
}

void PulseCapture::DropStream() {
    if (!stream_) return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    recording_.clear();
}

void PulseCapture::RequestServerInfo() {
    pa_operation* op = pa_context_get_server_info(ctx_, OnServerInfo, this);
    if (op) {
        serverInfoPending_ = true;
        pa_operation_unref(op);
    }
}

void PulseCapture::StartStream() {
    std::string id;
    {
        std::lock_guard<std::mutex> g(configLock_);
        id = deviceId_;
        useTiming_ = deviceTiming_;
    }
    std::string dev = RecordSourceFor(kind_, id, defaultSource_, defaultSink_);
    if (dev.empty()) {
        streamRetryAt_ = os_gettime_ns() + kRetryNs;
        return;
    }
    pa_sample_spec format{PA_SAMPLE_FLOAT32LE, kRate, kChannels};
    pa_channel_map map;
    pa_channel_map_init_stereo(&map);
    stream_ = pa_stream_new(ctx_, kind_ == Kind::Input ? "Microphone" : "System sound", &format, &map);
    if (!stream_) {
        streamRetryAt_ = os_gettime_ns() + kRetryNs;
        return;
    }
    pa_stream_set_state_callback(stream_, OnStreamState, this);
    pa_stream_set_read_callback(stream_, OnStreamRead, this);
    pa_buffer_attr attr;
    attr.maxlength = (uint32_t)-1;
    attr.tlength = (uint32_t)-1;
    attr.prebuf = (uint32_t)-1;
    attr.minreq = (uint32_t)-1;
    attr.fragsize = (uint32_t)pa_usec_to_bytes(20 * 1000, &format);
    auto flags = (pa_stream_flags_t)(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                     PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream_, dev.c_str(), &attr, flags) < 0) {
        DropStream();
        streamRetryAt_ = os_gettime_ns() + kRetryNs;
        return;
    }
    recording_ = dev;
    framesSent_ = 0;
}

void PulseCapture::Push(const uint8_t* data, uint32_t frames) {
    // Frames are stamped by counting from an anchor, not by arrival: some
    // sources hand over seconds of audio in one burst, and arrival stamps
    // would put most of it further in the past than libobs buffers.
    uint64_t now = os_gettime_ns();
    uint64_t latency = 0;
    if (useTiming_) {
        pa_usec_t lat = 0;
        int neg = 0;
        if (pa_stream_get_latency(stream_, &lat, &neg) == 0 && !neg) latency = lat * 1000ull;
    }
    uint64_t ts = anchorNs_ + framesSent_ * 1000000000ull / kRate;
    uint64_t dur = (uint64_t)frames * 1000000000ull / kRate;
    uint64_t captured = now > dur + latency ? now - dur - latency : 0;
    // Re-anchor on the first block, after a gap in delivery (lost frames,
    // a stalled server) and when the device runs far ahead of the clock.
    if (framesSent_ == 0 || ts + kBehindNs < captured || ts > now + kAheadNs) {
        anchorNs_ = now > latency ? now - latency : 0;
        framesSent_ = 0;
        ts = anchorNs_;
    }
    obs_source_audio audio;
    std::memset(&audio, 0, sizeof(audio));
    audio.data[0] = data;
    audio.frames = frames;
    audio.speakers = SPEAKERS_STEREO;
    audio.format = AUDIO_FORMAT_FLOAT;
    audio.samples_per_sec = kRate;
    audio.timestamp = ts;
    obs_source_output_audio(source_, &audio);
    framesSent_ += frames;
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
        if (!self->serverInfoPending_) self->RequestServerInfo();
    }
}

void PulseCapture::OnServerInfo(pa_context*, const pa_server_info* info, void* ud) {
    auto* self = static_cast<PulseCapture*>(ud);
    self->serverInfoPending_ = false;
    if (!info) return;
    self->defaultSource_ = info->default_source_name ? info->default_source_name : "";
    self->defaultSink_ = info->default_sink_name ? info->default_sink_name : "";
    self->haveServerInfo_ = true;
    if (!self->stream_) {
        self->streamRetryAt_ = 0;  // a device may have appeared: try now
        return;
    }
    std::string id;
    {
        std::lock_guard<std::mutex> g(self->configLock_);
        id = self->deviceId_;
    }
    std::string want = RecordSourceFor(self->kind_, id, self->defaultSource_, self->defaultSink_);
    if (want != self->recording_) {
        self->DropStream();
        self->streamRetryAt_ = 0;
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
