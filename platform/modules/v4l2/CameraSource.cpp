// libobs source "dshow_input": a camera through the selected backend.
#include "CameraBackend.h"
#include "FrameConvert.h"
#include "RecFrameSink.h"

#include <obs-module.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "platform/modules/ModuleKeys.h"

namespace ombrilo::capture_v4l2 {

namespace {

struct Config {
    std::string device;
    std::string resolution;
    int64_t resType = 0;
    int64_t interval = -1;
    bool deactivateHidden = false;
    bool operator==(const Config& o) const {
        return device == o.device && resolution == o.resolution && resType == o.resType && interval == o.interval &&
               deactivateHidden == o.deactivateHidden;
    }
};

Config ReadConfig(obs_data_t* s) {
    Config c;
    c.device = obs_data_get_string(s, keys::kVideoDeviceId);
    c.resolution = obs_data_get_string(s, keys::kResolution);
    c.resType = obs_data_get_int(s, keys::kResType);
    c.interval = obs_data_get_int(s, keys::kFrameInterval);
    c.deactivateHidden = obs_data_get_bool(s, keys::kDeactivateWhenNotShowing);
    return c;
}

class CameraSource {
public:
    CameraSource(obs_source_t* src, obs_data_t* settings) : m_src(src) {
        // A new source starts closed whatever stored settings say.
        obs_data_set_bool(settings, keys::kActive, false);
        Update(settings);
    }
    ~CameraSource() {
        std::lock_guard<std::mutex> g(m_lock);
        m_stream.reset();
    }

    // libobs runs update later, on its video thread, for video sources; a
    // button pressed right after a setting was written must not act on the
    // old configuration, so it applies the current settings itself first.
    void Update(obs_data_t* settings) {
        {
            std::lock_guard<std::mutex> g(m_sinkLock);
            m_sink =
                reinterpret_cast<rec_frame_sink*>((uintptr_t)obs_data_get_int(settings, keys::kTransportImageData));
        }
        std::lock_guard<std::mutex> g(m_lock);
        Config c = ReadConfig(settings);
        bool changed = !(c == m_cfg);
        bool deviceChanged = c.device != m_cfg.device || c.resolution != m_cfg.resolution ||
                             c.resType != m_cfg.resType || c.interval != m_cfg.interval;
        m_cfg = c;
        // "active" belongs to the module: a whole-settings copy must not fake it.
        if (obs_data_get_bool(settings, keys::kActive) != m_active)
            obs_data_set_bool(settings, keys::kActive, m_active);
        if (!changed) return;
        if (deviceChanged) m_stream.reset();
        ApplyLocked();
    }

    void Show(bool showing) {
        std::lock_guard<std::mutex> g(m_lock);
        m_showing = showing;
        ApplyLocked();
    }

    bool ToggleActive() {
        obs_data_t* current = obs_source_get_settings(m_src);
        Update(current);
        obs_data_release(current);
        bool now;
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_active = !m_active;
            ApplyLocked();
            // A device that cannot be opened is not active.
            if (m_active && !m_stream && ShouldRunLocked()) m_active = false;
            now = m_active;
        }
        obs_data_t* s = obs_source_get_settings(m_src);
        obs_data_set_bool(s, keys::kActive, now);
        obs_data_release(s);
        return now;
    }

    obs_source_t* Source() const { return m_src; }

private:
    bool ShouldRunLocked() const { return m_active && !(m_cfg.deactivateHidden && !m_showing); }

    void ApplyLocked() {
        bool run = ShouldRunLocked() && !m_cfg.device.empty();
        if (!run) {
            if (m_stream) {
                m_stream.reset();
                obs_source_output_video(m_src, nullptr);  // no stale picture while closed
            }
            return;
        }
        if (m_stream) return;
        StreamParams p;
        if (!PickParams(p)) {
            blog(LOG_WARNING, "camera: no usable format on %s", m_cfg.device.c_str());
            return;
        }
        std::string err;
        auto conv = std::make_shared<FrameConvert>();
        m_stream = Backend().Open(
            m_cfg.device, p, [this, conv](const Frame& f) { OnFrame(*conv, f); }, &err);
        if (!m_stream) blog(LOG_WARNING, "camera: %s", err.c_str());
    }

    bool PickParams(StreamParams& p) {
        auto formats = Backend().ListFormats(m_cfg.device);
        uint32_t w, h;
        if (m_cfg.resType == 1 && ParseResolution(m_cfg.resolution, w, h) &&
            ChooseParams(formats, w, h, m_cfg.interval, p))
            return true;
        // Device default, or a custom choice the device does not offer.
        StreamParams d;
        if (Backend().DefaultParams(m_cfg.device, d)) {
            if (Offers(formats, d)) {
                p = d;
                return true;
            }
            if (ChooseParams(formats, d.width, d.height, d.interval, p)) return true;
        }
        for (const auto& f : formats)
            for (const auto& s : f.sizes)
                if (ChooseParams(formats, s.width, s.height, -1, p)) return true;
        return false;
    }

    void OnFrame(FrameConvert& conv, const Frame& f) {
        obs_source_frame out;
        if (!conv.ToObs(f, out)) return;
        obs_source_output_video(m_src, &out);
        std::lock_guard<std::mutex> g(m_sinkLock);
        if (m_sink && m_sink->push) {
            int w, h;
            if (conv.ToBgra(m_bgra, w, h)) m_sink->push(m_sink->ctx, m_bgra.data(), w, h, w * 4, f.timestampNs);
        }
    }

    obs_source_t* m_src;
    std::mutex m_lock;  // config, activation and the stream
    Config m_cfg;
    bool m_active = false;
    bool m_showing = false;
    std::unique_ptr<CameraStream> m_stream;
    // Separate lock: the capture thread takes it while m_lock may be held by a
    // caller waiting for that thread to stop.
    std::mutex m_sinkLock;
    rec_frame_sink* m_sink = nullptr;
    std::vector<uint8_t> m_bgra;
};

std::string FpsName(int64_t interval) {
    double fps = 1e7 / (double)interval;
    char buf[32];
    if (std::fabs(fps - std::round(fps)) < 0.01)
        snprintf(buf, sizeof(buf), "%d fps", (int)std::lround(fps));
    else
        snprintf(buf, sizeof(buf), "%.2f fps", fps);
    return buf;
}

const char* GetName(void*) { return "Video capture device"; }

void* Create(obs_data_t* settings, obs_source_t* source) { return new CameraSource(source, settings); }

void Destroy(void* data) { delete static_cast<CameraSource*>(data); }

void Update(void* data, obs_data_t* settings) { static_cast<CameraSource*>(data)->Update(settings); }

void Show(void* data) { static_cast<CameraSource*>(data)->Show(true); }
void Hide(void* data) { static_cast<CameraSource*>(data)->Show(false); }

void Defaults(obs_data_t* s) {
    obs_data_set_default_string(s, keys::kVideoDeviceId, "");
    obs_data_set_default_string(s, keys::kResolution, "");
    obs_data_set_default_int(s, keys::kResType, 0);
    obs_data_set_default_int(s, keys::kFrameInterval, -1);
    obs_data_set_default_bool(s, keys::kActive, false);
    obs_data_set_default_bool(s, keys::kDeactivateWhenNotShowing, false);
    obs_data_set_default_int(s, keys::kTransportImageData, 0);
}

bool OnActivate(obs_properties_t*, obs_property_t*, void* data) {
    static_cast<CameraSource*>(data)->ToggleActive();
    return false;
}

bool OnVideoConfig(obs_properties_t*, obs_property_t*, void*) {
    return false;  // no device dialog on this platform
}

obs_properties_t* Properties(void* data) {
    std::string device, resolution;
    if (data) {
        obs_data_t* s = obs_source_get_settings(static_cast<CameraSource*>(data)->Source());
        device = obs_data_get_string(s, keys::kVideoDeviceId);
        resolution = obs_data_get_string(s, keys::kResolution);
        obs_data_release(s);
    }
    obs_properties_t* props = obs_properties_create();
    obs_property_t* dev =
        obs_properties_add_list(props, keys::kVideoDeviceId, "Device", OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_STRING);
    for (const auto& d : Backend().ListDevices()) obs_property_list_add_string(dev, d.name.c_str(), d.id.c_str());

    obs_property_t* rt =
        obs_properties_add_list(props, keys::kResType, "Resolution type", OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_INT);
    obs_property_list_add_int(rt, "Device default", 0);
    obs_property_list_add_int(rt, "Custom", 1);

    auto formats = device.empty() ? std::vector<FormatInfo>{} : Backend().ListFormats(device);
    // Sizes of all formats, smallest first; values are always "WxH".
    std::set<std::pair<uint64_t, std::pair<uint32_t, uint32_t>>> sizes;
    for (const auto& f : formats)
        for (const auto& s : f.sizes) sizes.insert({(uint64_t)s.width * s.height, {s.width, s.height}});
    obs_property_t* res =
        obs_properties_add_list(props, keys::kResolution, "Resolution", OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_STRING);
    for (const auto& s : sizes) {
        std::string v = std::to_string(s.second.first) + "x" + std::to_string(s.second.second);
        obs_property_list_add_string(res, v.c_str(), v.c_str());
    }

    uint32_t w = 0, h = 0;
    bool haveSize = ParseResolution(resolution, w, h);
    std::set<int64_t> intervals;
    for (const auto& f : formats)
        for (const auto& s : f.sizes)
            if (!haveSize || (s.width == w && s.height == h)) intervals.insert(s.intervals.begin(), s.intervals.end());
    obs_property_t* fi =
        obs_properties_add_list(props, keys::kFrameInterval, "Frame rate", OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_INT);
    for (int64_t iv : intervals)
        if (iv > 0) obs_property_list_add_int(fi, FpsName(iv).c_str(), iv);

    obs_properties_add_button(props, keys::kActivate, "Activate", OnActivate);
    obs_properties_add_button(props, keys::kVideoConfig, "Configure video", OnVideoConfig);
    obs_properties_add_bool(props, keys::kDeactivateWhenNotShowing, "Deactivate when not showing");
    return props;
}

}  // namespace

void RegisterCameraSource() {
    obs_source_info info;
    std::memset(&info, 0, sizeof(info));
    info.id = keys::kDShowInputId;
    info.type = OBS_SOURCE_TYPE_INPUT;
    info.output_flags = OBS_SOURCE_ASYNC_VIDEO | OBS_SOURCE_DO_NOT_DUPLICATE;
    info.get_name = GetName;
    info.create = Create;
    info.destroy = Destroy;
    info.update = Update;
    info.show = Show;
    info.hide = Hide;
    info.get_defaults = Defaults;
    info.get_properties = Properties;
    info.icon_type = OBS_ICON_TYPE_CAMERA;
    obs_register_source(&info);
}

}  // namespace ombrilo::capture_v4l2
