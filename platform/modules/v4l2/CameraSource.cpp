// libobs source "dshow_input": a camera through the selected backend.
#include "CameraBackend.h"
#include "FrameConvert.h"
#include "RecFrameSink.h"

#include <obs-module.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdlib>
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
        proc_handler_t* ph = obs_source_get_proc_handler(src);
        proc_handler_add(ph, "void get_camera_controls(out string json)", &CameraSource::ProcGetControls, this);
        proc_handler_add(ph, "void set_camera_control(in int id, in int value, out bool ok)",
                         &CameraSource::ProcSetControl, this);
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
        ReadControlsLocked(settings);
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
        if (!m_stream) {
            blog(LOG_WARNING, "camera: %s", err.c_str());
            return;
        }
        // What the user set stays set, also after the device was replugged.
        for (const auto& [id, value] : m_controls)
            if (!Backend().SetControl(m_cfg.device, id, value))
                blog(LOG_INFO, "camera: control %u refused by %s", id, m_cfg.device.c_str());
    }

    void ReadControlsLocked(obs_data_t* settings) {
        m_controls.clear();
        obs_data_t* stored = obs_data_get_obj(settings, keys::kCameraControls);
        if (!stored) return;
        for (obs_data_item_t* item = obs_data_first(stored); item; obs_data_item_next(&item)) {
            const char* name = obs_data_item_get_name(item);
            char* end = nullptr;
            unsigned long id = std::strtoul(name, &end, 10);
            if (end != name && *end == 0 && obs_data_item_gettype(item) == OBS_DATA_NUMBER)
                m_controls[static_cast<uint32_t>(id)] = static_cast<int32_t>(obs_data_item_get_int(item));
        }
        obs_data_release(stored);
    }

    static void ProcGetControls(void* data, calldata_t* cd) {
        auto* self = static_cast<CameraSource*>(data);
        std::string device;
        {
            obs_data_t* current = obs_source_get_settings(self->m_src);
            device = obs_data_get_string(current, keys::kVideoDeviceId);
            obs_data_release(current);
        }
        obs_data_t* root = obs_data_create();
        obs_data_array_t* list = obs_data_array_create();
        if (!device.empty())
            for (const ControlInfo& c : Backend().ListControls(device)) {
                obs_data_t* o = obs_data_create();
                obs_data_set_int(o, "id", c.id);
                obs_data_set_string(o, "name", c.name.c_str());
                obs_data_set_int(o, "type", c.type);
                obs_data_set_int(o, "min", c.minimum);
                obs_data_set_int(o, "max", c.maximum);
                obs_data_set_int(o, "step", c.step);
                obs_data_set_int(o, "default", c.defaultValue);
                obs_data_set_int(o, "value", c.value);
                obs_data_set_bool(o, "read_only", c.readOnly);
                obs_data_array_t* menu = obs_data_array_create();
                for (const auto& [index, label] : c.menu) {
                    obs_data_t* m = obs_data_create();
                    obs_data_set_int(m, "index", index);
                    obs_data_set_string(m, "label", label.c_str());
                    obs_data_array_push_back(menu, m);
                    obs_data_release(m);
                }
                obs_data_set_array(o, "menu", menu);
                obs_data_array_release(menu);
                obs_data_array_push_back(list, o);
                obs_data_release(o);
            }
        obs_data_set_array(root, "controls", list);
        obs_data_array_release(list);
        calldata_set_string(cd, "json", obs_data_get_json(root));
        obs_data_release(root);
    }

    static void ProcSetControl(void* data, calldata_t* cd) {
        auto* self = static_cast<CameraSource*>(data);
        const long long id = calldata_int(cd, "id");
        const long long value = calldata_int(cd, "value");
        obs_data_t* current = obs_source_get_settings(self->m_src);
        self->Update(current);
        bool ok = false;
        {
            std::lock_guard<std::mutex> g(self->m_lock);
            ok = !self->m_cfg.device.empty() && id > 0 && id <= UINT32_MAX && value >= INT32_MIN &&
                 value <= INT32_MAX &&
                 Backend().SetControl(self->m_cfg.device, static_cast<uint32_t>(id), static_cast<int32_t>(value));
            if (ok) self->m_controls[static_cast<uint32_t>(id)] = static_cast<int32_t>(value);
        }
        if (ok) {
            obs_data_t* stored = obs_data_get_obj(current, keys::kCameraControls);
            if (!stored) {
                stored = obs_data_create();
                obs_data_set_obj(current, keys::kCameraControls, stored);
            }
            obs_data_set_int(stored, std::to_string(id).c_str(), value);
            obs_data_release(stored);
        }
        obs_data_release(current);
        calldata_set_bool(cd, "ok", ok);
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
    std::map<uint32_t, int32_t> m_controls;  // set by the user, applied at each open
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
    // The program shows its own dialog of the controls (get_camera_controls).
    return false;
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
