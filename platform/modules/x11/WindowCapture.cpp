// "window_capture": one top-level window with its window manager frame,
// through XComposite, so covered parts are captured too; an unmapped
// (minimised) window gives no new frames. The window is found by its XID,
// title, class and program and found again when it is recreated. Cursor
// and click highlight as for the monitor capture.
#include "platform/modules/x11/WindowCapture.h"

#include "platform/modules/x11/CaptureWorker.h"
#include "platform/modules/x11/ClickHighlight.h"
#include "platform/modules/x11/FrameTap.h"
#include "platform/x11/Pointer.h"
#include "platform/x11/WindowGrabber.h"
#include "platform/x11/Windows.h"
#include "platform/x11/X11Display.h"

#include <obs-module.h>
#include <util/platform.h>
#include <util/threading.h>

// After libobs: Xlib's macros must not reach its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/modules/ModuleKeys.h"

namespace ombrilo::capture_x11 {

namespace {

// A lost window is looked for again this often.
constexpr uint64_t kSearchNs = 500'000'000;

std::vector<WindowFacts> ListFacts(Display* dpy) {
    std::vector<WindowFacts> out;
    auto wins = x11::ListTopLevelWindows(dpy);
    // Topmost first, so a match prefers the window the user sees.
    for (auto it = wins.rbegin(); it != wins.rend(); ++it) {
        WindowFacts f;
        f.id = *it;
        f.title = x11::GetWindowTitle(dpy, *it);
        f.cls = x11::GetWindowClass(dpy, *it).cls;
        f.exe = x11::GetWindowExeName(dpy, *it);
        out.push_back(std::move(f));
    }
    return out;
}

struct Settings {
    WindowIdentity id;
    bool cursor = true;
};

class WindowCapture : private CaptureWorker {
public:
    explicit WindowCapture(obs_source_t* source) : m_source(source) {
        StartThread(source, [this] { run(); });
    }

    ~WindowCapture() { StopThread(); }

    void update(obs_data_t* s) {
        Settings next;
        // The engine widens the 32-bit handle without sign; XIDs fit in 32 bits.
        next.id.host = static_cast<unsigned long>(obs_data_get_int(s, keys::kWindowHost) & 0xffffffffLL);
        next.id.title = obs_data_get_string(s, keys::kWindowTitle);
        next.id.cls = obs_data_get_string(s, keys::kWindowClass);
        next.id.exe = obs_data_get_string(s, keys::kWindowExe);
        next.cursor = obs_data_get_bool(s, keys::kCursor);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            bool identityChanged = next.id.host != m_settings.id.host || next.id.title != m_settings.id.title ||
                                   next.id.cls != m_settings.id.cls || next.id.exe != m_settings.id.exe;
            m_settings = next;
            if (identityChanged) m_research = true;
        }
        m_highlight.Update(ReadHighlightSettings(s));
        m_wake.notify_all();
    }

    uint32_t width() const { return m_width.load(); }
    uint32_t height() const { return m_height.load(); }

    void render() {
        NoteRender();
        gs_texture_t* tex = m_frames.Texture();
        if (tex) DrawTextureScaled(tex, width(), height());
    }

    // The direct road: a tap on the window this source found. A cropped
    // window is left to the canvas.
    static direct::FrameTap* OpenTap(void* data, const direct::Crop& crop) {
        auto* self = static_cast<WindowCapture*>(data);
        if (!(crop == direct::Crop{}) || !self->m_window.load()) return nullptr;
        return OpenWindowTap(
            [self](WindowArea& a) {
                a.window = self->m_window.load();
                std::lock_guard<std::mutex> lock(self->m_lock);
                a.cursor = self->m_settings.cursor;
                return a.window != 0;
            },
            &self->m_highlight,
            [self](const uint8_t* pic, int w, int h, int stride) {
                self->OfferTapGrab(pic, w, h, stride, false);
                if (!pic) return;
                self->m_width = static_cast<uint32_t>(w);
                self->m_height = static_cast<uint32_t>(h);
            });
    }

private:
    void run() {
        os_set_thread_name("window-capture");
        std::unique_ptr<x11::DisplayConnection> conn;
        std::unique_ptr<x11::WindowGrabber> grabberOwner;
        {
            // The connection and its MIT-SHM record are set up in one turn.
            std::lock_guard<std::recursive_mutex> guard(x11::ConnectionLock());
            conn = std::make_unique<x11::DisplayConnection>();
            if (*conn) grabberOwner = std::make_unique<x11::WindowGrabber>(conn->get());
        }
        if (!grabberOwner) {
            blog(LOG_WARNING, "%s: cannot open the X display", obs_source_get_name(m_source));
            std::lock_guard<std::recursive_mutex> guard(x11::ConnectionLock());
            conn.reset();
            return;
        }
        Display* dpy = conn->get();
        x11::WindowGrabber& grabber = *grabberOwner;
        std::vector<uint8_t> image;
        x11::CursorImage cursor;
        uint64_t lastSearchNs = 0;
        Settings s;

        auto turn = [&] {
            bool research;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                s = m_settings;
                research = m_research;
                m_research = false;
            }
            const uint64_t now = os_gettime_ns();
            const bool lost = !grabber.window() || !x11::WindowExists(dpy, grabber.window());
            if (research || (lost && now - lastSearchNs >= kSearchNs)) {
                lastSearchNs = now;
                grabber.Target(MatchWindow(s.id, ListFacts(dpy)));
                m_window = grabber.window();
            }
        };
        auto grab = [&] {
            int w = 0, h = 0;
            if (!grabber.Grab(image, w, h)) return;
            const int stride = w * 4;
            if (s.cursor && x11::GetCursorImage(dpy, cursor))
                x11::DrawCursor(cursor, image.data(), w, h, stride, grabber.originX(), grabber.originY());
            m_highlight.Draw(image.data(), w, h, stride, grabber.originX(), grabber.originY(), os_gettime_ns());
            uint8_t* buf = m_frames.BeginWrite(w, h);
            std::memcpy(buf, image.data(), image.size());
            m_frames.EndWrite();
            m_width = static_cast<uint32_t>(w);
            m_height = static_cast<uint32_t>(h);
        };
        // A new identity is looked up even while nobody renders the source.
        RunLoop(turn, grab, [this] { return m_research; });
        std::lock_guard<std::recursive_mutex> guard(x11::ConnectionLock());
        grabberOwner.reset();
        conn.reset();
    }

    obs_source_t* m_source;
    // Under m_lock.
    Settings m_settings;
    bool m_research = true;
    std::atomic<uint32_t> m_width{0}, m_height{0};  // last captured size, kept while the window is away
    std::atomic<unsigned long> m_window{0};         // the window found, for taps
    ClickHighlight m_highlight;
};

void Defaults(obs_data_t* s) {
    obs_data_set_default_int(s, keys::kWindowHost, 0);
    obs_data_set_default_string(s, keys::kWindowTitle, "");
    obs_data_set_default_string(s, keys::kWindowClass, "");
    obs_data_set_default_string(s, keys::kWindowExe, "");
    obs_data_set_default_bool(s, keys::kCursor, true);
    SetHighlightDefaults(s);
}

obs_properties_t* Properties(void*) {
    obs_properties_t* props = obs_properties_create();
    obs_property_t* list =
        obs_properties_add_list(props, keys::kWindow, "Window", OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_STRING);
    x11::DisplayConnection conn;
    if (conn) {
        for (const auto& f : ListFacts(conn.get())) {
            if (f.title.empty()) continue;
            std::string name = "[" + (f.exe.empty() ? f.cls : f.exe) + "] " + f.title;
            obs_property_list_add_string(list, name.c_str(), WindowListValue(f.title, f.cls, f.exe).c_str());
        }
    }
    obs_properties_add_bool(props, keys::kCursor, "Capture cursor");
    AddHighlightProperties(props);
    return props;
}

}  // namespace

void RegisterWindowCapture() {
    obs_source_info info = {};
    info.id = keys::kWindowCaptureId;
    info.type = OBS_SOURCE_TYPE_INPUT;
    info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_CUSTOM_DRAW | OBS_SOURCE_SRGB;
    info.icon_type = OBS_ICON_TYPE_WINDOW_CAPTURE;
    info.get_name = [](void*) { return "Window capture"; };
    info.create = [](obs_data_t* settings, obs_source_t* source) -> void* {
        auto* wc = new WindowCapture(source);
        wc->update(settings);
        AddFrameTapProc(source, &WindowCapture::OpenTap, wc);
        return wc;
    };
    info.destroy = [](void* d) { delete static_cast<WindowCapture*>(d); };
    info.update = [](void* d, obs_data_t* s) { static_cast<WindowCapture*>(d)->update(s); };
    info.get_width = [](void* d) { return static_cast<WindowCapture*>(d)->width(); };
    info.get_height = [](void* d) { return static_cast<WindowCapture*>(d)->height(); };
    info.video_render = [](void* d, gs_effect_t*) { static_cast<WindowCapture*>(d)->render(); };
    info.get_defaults = Defaults;
    info.get_properties = Properties;
    obs_register_source(&info);
}
}  // namespace ombrilo::capture_x11
