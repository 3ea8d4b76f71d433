// "monitor_capture" (MIT-SHM) and "monitor_compatable_capture" (plain
// XGetImage): one monitor of the X screen, with cursor and click highlight,
// scaled to "scale_width" x "scale_height".
//
// A capture thread with its own X connection grabs at the video frame rate
// into CPU buffers; video_render uploads the newest one into a texture and
// draws it at the scale size, so scaling costs the GPU and not the CPU.
// Grabbing stops while nobody renders the source, and follows the rate at
// which it is rendered.
#include "platform/modules/x11/MonitorCapture.h"

#include "platform/modules/x11/CaptureWorker.h"
#include "platform/modules/x11/ClickHighlight.h"
#include "platform/modules/x11/FrameTap.h"
#include "platform/x11/Pointer.h"
#include "platform/x11/ScreenGrabber.h"
#include "platform/x11/X11Display.h"

#include <obs-module.h>
#include <util/platform.h>
#include <util/threading.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/modules/ModuleKeys.h"

namespace ombrilo::capture_x11 {

std::string MonitorListName(int index, const x11::MonitorInfo& m) {
    std::string label = m.name;
    std::replace(label.begin(), label.end(), ':', '-');
    return "Monitor " + std::to_string(index + 1) + " (" + label + "): " + std::to_string(m.width) + "x" +
           std::to_string(m.height) + " @ " + std::to_string(m.x) + "," + std::to_string(m.y);
}

namespace {

constexpr const char* kShmId = keys::kMonitorCaptureId;
constexpr const char* kPlainId = keys::kMonitorCompatableCaptureId;
// The capture thread re-reads the monitor layout this often.
constexpr uint64_t kLayoutNs = 1'000'000'000;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The monitor for a number; an unknown number (monitor unplugged) falls
// back to the primary one rather than showing nothing.
bool PickMonitor(const std::vector<x11::MonitorInfo>& mons, long long index, Rect& out) {
    if (mons.empty()) return false;
    size_t i = index >= 0 && static_cast<size_t>(index) < mons.size() ? static_cast<size_t>(index)
                                                                      : x11::PrimaryMonitorIndex(mons);
    out = {mons[i].x, mons[i].y, mons[i].width, mons[i].height};
    return true;
}

struct Settings {
    long long monitor = 0;
    bool cursor = true;
    bool plain = false;  // XGetImage instead of MIT-SHM
    int scaleWidth = 0, scaleHeight = 0;
};

class MonitorCapture : private CaptureWorker {
public:
    MonitorCapture(obs_source_t* source, bool plainId) : m_source(source), m_plainId(plainId) {
        StartThread(source, [this] { run(); });
    }

    ~MonitorCapture() { StopThread(); }

    void update(obs_data_t* s) {
        Settings next;
        next.monitor = obs_data_get_int(s, keys::kMonitor);
        next.cursor = obs_data_get_bool(s, keys::kCaptureCursor);
        next.plain = m_plainId || obs_data_get_bool(s, keys::kCompatibility);
        next.scaleWidth = static_cast<int>(std::clamp<long long>(obs_data_get_int(s, keys::kScaleWidth), 0, 16384));
        next.scaleHeight = static_cast<int>(std::clamp<long long>(obs_data_get_int(s, keys::kScaleHeight), 0, 16384));

        bool monitorChanged;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            monitorChanged = !m_haveRect || next.monitor != m_settings.monitor;
            m_settings = next;
        }
        // The engine asks for the size right after choosing a monitor, so
        // the rectangle is looked up here and not left to the capture thread.
        if (monitorChanged) {
            x11::DisplayConnection dpy;
            Rect r;
            if (dpy && PickMonitor(x11::ListMonitors(dpy.get()), next.monitor, r)) {
                std::lock_guard<std::mutex> lock(m_lock);
                m_rect = r;
                m_haveRect = true;
            }
        }
        m_highlight.Update(ReadHighlightSettings(s));
        m_wake.notify_all();
    }

    uint32_t width() {
        std::lock_guard<std::mutex> lock(m_lock);
        return static_cast<uint32_t>(m_settings.scaleWidth > 0 ? m_settings.scaleWidth : m_rect.width);
    }

    uint32_t height() {
        std::lock_guard<std::mutex> lock(m_lock);
        return static_cast<uint32_t>(m_settings.scaleHeight > 0 ? m_settings.scaleHeight : m_rect.height);
    }

    void render() {
        NoteRender();
        DrawTextureScaled(m_frames.Texture(), width(), height());
    }

    // The direct road: a tap on this monitor with the scene's crop. None for
    // a scaled capture: the tap grabs screen pixels one to one.
    static direct::FrameTap* OpenTap(void* data, const direct::Crop& crop) {
        auto* self = static_cast<MonitorCapture*>(data);
        {
            std::lock_guard<std::mutex> lock(self->m_lock);
            const Settings& s = self->m_settings;
            const Rect& r = self->m_rect;
            const bool scaled =
                (s.scaleWidth > 0 && s.scaleWidth != r.width) || (s.scaleHeight > 0 && s.scaleHeight != r.height);
            if (!self->m_haveRect || scaled || crop.left + crop.right >= r.width || crop.top + crop.bottom >= r.height)
                return nullptr;
        }
        // Uncropped, the tap grabs the capture's own picture: the texture takes it.
        ShareGrab share;
        if (crop == direct::Crop{})
            share = [self](const uint8_t* pic, int w, int h, int stride) {
                self->OfferTapGrab(pic, w, h, stride, true);
            };
        return OpenScreenTap([self, crop](ScreenArea& a) { return self->TapArea(crop, a); }, &self->m_highlight,
                             std::move(share));
    }

private:
    bool TapArea(const direct::Crop& crop, ScreenArea& a) {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_haveRect) return false;
        a.x = m_rect.x + crop.left;
        a.y = m_rect.y + crop.top;
        a.width = m_rect.width - crop.left - crop.right;
        a.height = m_rect.height - crop.top - crop.bottom;
        a.cursor = m_settings.cursor;
        a.plain = m_settings.plain;
        return a.width > 0 && a.height > 0;
    }

    void run() {
        os_set_thread_name("monitor-capture");
        x11::DisplayConnection dpy;
        if (!dpy) {
            blog(LOG_WARNING, "%s: cannot open the X display", obs_source_get_name(m_source));
            return;
        }
        std::unique_ptr<x11::ScreenGrabber> grabber;
        bool grabberPlain = false;
        x11::CursorImage cursor;
        uint64_t lastLayoutNs = 0;
        Settings s;
        Rect rect;

        auto turn = [&] {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                s = m_settings;
                rect = m_rect;
            }
            const uint64_t now = os_gettime_ns();
            if (now - lastLayoutNs >= kLayoutNs) {
                lastLayoutNs = now;
                Rect fresh;
                if (PickMonitor(x11::ListMonitors(dpy.get()), s.monitor, fresh)) {
                    std::lock_guard<std::mutex> lock(m_lock);
                    if (s.monitor == m_settings.monitor) {
                        m_rect = fresh;
                        m_haveRect = true;
                    }
                    rect = fresh;
                }
            }
            if (!grabber || grabberPlain != s.plain) {
                grabber = std::make_unique<x11::ScreenGrabber>(
                    dpy.get(), s.plain ? x11::ScreenGrabber::Method::GetImage : x11::ScreenGrabber::Method::Shm);
                grabberPlain = s.plain;
            }
        };
        auto grab = [&] {
            if (rect.width <= 0 || rect.height <= 0) return;
            uint8_t* buf = m_frames.BeginWrite(rect.width, rect.height);
            const int stride = rect.width * 4;
            if (!grabber->Grab(rect.x, rect.y, rect.width, rect.height, buf, stride)) return;
            if (s.cursor && x11::GetCursorImage(dpy.get(), cursor))
                x11::DrawCursor(cursor, buf, rect.width, rect.height, stride, rect.x, rect.y);
            m_highlight.Draw(buf, rect.width, rect.height, stride, rect.x, rect.y, os_gettime_ns());
            m_frames.EndWrite();
        };
        RunLoop(turn, grab, [] { return false; });
    }

    obs_source_t* m_source;
    const bool m_plainId;
    // Under m_lock.
    Settings m_settings;
    Rect m_rect;
    bool m_haveRect = false;
    ClickHighlight m_highlight;
};

void Defaults(obs_data_t* s, bool plainId) {
    x11::DisplayConnection dpy;
    std::vector<x11::MonitorInfo> mons;
    if (dpy) mons = x11::ListMonitors(dpy.get());
    int primary = x11::PrimaryMonitorIndex(mons);
    obs_data_set_default_int(s, keys::kMonitor, primary);
    obs_data_set_default_bool(s, keys::kCaptureCursor, true);
    SetHighlightDefaults(s);
    obs_data_set_default_int(s, keys::kScaleWidth, mons.empty() ? 0 : mons[primary].width);
    obs_data_set_default_int(s, keys::kScaleHeight, mons.empty() ? 0 : mons[primary].height);
    if (!plainId) obs_data_set_default_bool(s, keys::kCompatibility, false);
}

obs_properties_t* Properties(bool plainId) {
    obs_properties_t* props = obs_properties_create();
    obs_property_t* list =
        obs_properties_add_list(props, keys::kMonitor, "Monitor", OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_INT);
    x11::DisplayConnection dpy;
    if (dpy) {
        auto mons = x11::ListMonitors(dpy.get());
        for (size_t i = 0; i < mons.size(); ++i)
            obs_property_list_add_int(list, MonitorListName(static_cast<int>(i), mons[i]).c_str(),
                                      static_cast<long long>(i));
    }
    obs_properties_add_bool(props, keys::kCaptureCursor, "Capture cursor");
    AddHighlightProperties(props);
    obs_properties_add_int(props, keys::kScaleWidth, "Width", 0, 16384, 1);
    obs_properties_add_int(props, keys::kScaleHeight, "Height", 0, 16384, 1);
    if (!plainId) obs_properties_add_bool(props, keys::kCompatibility, "Compatibility mode (no shared memory)");
    return props;
}

template <bool Plain>
void* Create(obs_data_t* settings, obs_source_t* source) {
    auto* mc = new MonitorCapture(source, Plain);
    mc->update(settings);
    AddFrameTapProc(source, &MonitorCapture::OpenTap, mc);
    return mc;
}

void Register(const char* id, bool plain) {
    obs_source_info info = {};
    info.id = id;
    info.type = OBS_SOURCE_TYPE_INPUT;
    info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_CUSTOM_DRAW;
    info.icon_type = OBS_ICON_TYPE_DESKTOP_CAPTURE;
    info.get_name =
        plain ? [](void*) { return "Monitor capture (compatible)"; } : [](void*) { return "Monitor capture"; };
    info.create = plain ? &Create<true> : &Create<false>;
    info.destroy = [](void* d) { delete static_cast<MonitorCapture*>(d); };
    info.update = [](void* d, obs_data_t* s) { static_cast<MonitorCapture*>(d)->update(s); };
    info.get_width = [](void* d) { return static_cast<MonitorCapture*>(d)->width(); };
    info.get_height = [](void* d) { return static_cast<MonitorCapture*>(d)->height(); };
    info.video_render = [](void* d, gs_effect_t*) { static_cast<MonitorCapture*>(d)->render(); };
    info.get_defaults = plain ? [](obs_data_t* s) { Defaults(s, true); } : [](obs_data_t* s) { Defaults(s, false); };
    info.get_properties = plain ? [](void*) { return Properties(true); } : [](void*) { return Properties(false); };
    obs_register_source(&info);
}

}  // namespace

void RegisterMonitorCaptures() {
    Register(kShmId, false);
    Register(kPlainId, true);
}
}  // namespace ombrilo::capture_x11
