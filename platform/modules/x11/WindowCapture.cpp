// "window_capture": one top-level window through XComposite, so covered
// parts are captured too; an unmapped (minimised) window gives no new
// frames. The window is found by its XID, title, class and program and
// found again when it is recreated. Cursor and click highlight as for the
// monitor capture.
#include "platform/modules/x11/WindowCapture.h"

#include "platform/modules/x11/CaptureWorker.h"
#include "platform/modules/x11/ClickHighlight.h"
#include "platform/x11/Pointer.h"
#include "platform/x11/Windows.h"
#include "platform/x11/X11Display.h"

#include <obs-module.h>
#include <util/platform.h>
#include <util/threading.h>

// After libobs: Xlib's macros must not reach its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xfixes.h>
#include <sys/ipc.h>
#include <sys/shm.h>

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

// Reads a redirected window's own pixmap into BGRA, through shared memory
// when the server offers it.
class WindowGrabber {
public:
    // Sets up every extension record of the connection; the caller holds
    // x11::ConnectionLock().
    explicit WindowGrabber(Display* dpy) : dpy_(dpy) {
        useShm_ = XShmQueryExtension(dpy_);
        int event = 0, error = 0;
        XCompositeQueryExtension(dpy_, &event, &error);
        XFixesQueryExtension(dpy_, &event, &error);
    }
    ~WindowGrabber() {
        Release();
        FreeShm();
    }

    // Redirects the window (once) so that its contents are kept off screen.
    void Target(Window w) {
        if (w == window_) return;
        Release();
        window_ = w;
        if (!w) return;
        x11::ErrorTrap trap(dpy_);
        XCompositeRedirectWindow(dpy_, w, CompositeRedirectAutomatic);
        redirected_ = !trap.failed();
    }
    Window window() const { return window_; }

    // False when the window is gone or not viewable (no new frame then).
    bool Grab(std::vector<uint8_t>& out, int& width, int& height) {
        if (!window_ || !redirected_) return false;
        XWindowAttributes attr;
        {
            x11::ErrorTrap trap(dpy_);
            if (!XGetWindowAttributes(dpy_, window_, &attr) || trap.failed()) return false;
        }
        if (attr.map_state != IsViewable || attr.width <= 0 || attr.height <= 0) return false;
        x11::ErrorTrap trap(dpy_);
        Pixmap pix = XCompositeNameWindowPixmap(dpy_, window_);
        if (trap.failed() || !pix) return false;
        bool ok = false;
        XImage* img = nullptr;
        if (useShm_ && EnsureShm(attr.visual, attr.depth, attr.width, attr.height)) {
            if (XShmGetImage(dpy_, pix, shmImage_, 0, 0, AllPlanes) && !trap.failed()) img = shmImage_;
        }
        XImage* plain = nullptr;
        if (!img) {
            plain = XGetImage(dpy_, pix, 0, 0, attr.width, attr.height, AllPlanes, ZPixmap);
            if (trap.failed() && plain) {
                XDestroyImage(plain);
                plain = nullptr;
            }
            img = plain;
        }
        if (img && img->bits_per_pixel == 32) {
            width = attr.width;
            height = attr.height;
            out.resize(static_cast<size_t>(width) * height * 4);
            for (int y = 0; y < height; ++y) {
                const uint8_t* src =
                    reinterpret_cast<const uint8_t*>(img->data) + static_cast<size_t>(y) * img->bytes_per_line;
                uint8_t* dst = out.data() + static_cast<size_t>(y) * width * 4;
                std::memcpy(dst, src, static_cast<size_t>(width) * 4);
                for (int x = 0; x < width; ++x) dst[x * 4 + 3] = 255;  // the window's own alpha is not the recording's
            }
            ok = true;
        }
        if (plain) XDestroyImage(plain);
        XFreePixmap(dpy_, pix);
        return ok;
    }

private:
    void Release() {
        if (window_ && redirected_) {
            x11::ErrorTrap trap(dpy_);  // the window may be gone already
            XCompositeUnredirectWindow(dpy_, window_, CompositeRedirectAutomatic);
        }
        window_ = 0;
        redirected_ = false;
    }

    bool EnsureShm(Visual* visual, int depth, int w, int h) {
        if (shmImage_ && shmW_ == w && shmH_ == h && shmDepth_ == depth) return true;
        FreeShm();
        shmImage_ = XShmCreateImage(dpy_, visual, depth, ZPixmap, nullptr, &shm_, w, h);
        if (!shmImage_) return useShm_ = false;
        shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(shmImage_->bytes_per_line) * h, IPC_CREAT | 0600);
        if (shm_.shmid < 0) {
            FreeShm();
            return useShm_ = false;
        }
        shm_.shmaddr = shmImage_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        x11::ErrorTrap trap(dpy_);
        bool attached = shm_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(dpy_, &shm_) && !trap.failed();
        // Marked for removal now, so a crash never leaks the segment.
        shmctl(shm_.shmid, IPC_RMID, nullptr);
        if (!attached) {
            FreeShm();
            return useShm_ = false;
        }
        attached_ = true;
        shmW_ = w;
        shmH_ = h;
        shmDepth_ = depth;
        return true;
    }

    void FreeShm() {
        if (!shmImage_) return;
        if (attached_) {
            XShmDetach(dpy_, &shm_);
            XSync(dpy_, False);
        }
        if (shm_.shmaddr && shm_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm_.shmaddr);
        shmImage_->data = nullptr;
        XDestroyImage(shmImage_);
        shmImage_ = nullptr;
        attached_ = false;
        std::memset(&shm_, 0, sizeof(shm_));
    }

    Display* dpy_;
    Window window_ = 0;
    bool redirected_ = false;
    bool useShm_ = false;
    XShmSegmentInfo shm_{};
    XImage* shmImage_ = nullptr;
    bool attached_ = false;
    int shmW_ = 0, shmH_ = 0, shmDepth_ = 0;
};

struct Settings {
    WindowIdentity id;
    bool cursor = true;
};

class WindowCapture : private CaptureWorker {
public:
    explicit WindowCapture(obs_source_t* source) : source_(source) {
        StartThread([this] { run(); });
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
            std::lock_guard<std::mutex> lock(lock_);
            bool identityChanged = next.id.host != settings_.id.host || next.id.title != settings_.id.title ||
                                   next.id.cls != settings_.id.cls || next.id.exe != settings_.id.exe;
            settings_ = next;
            if (identityChanged) research_ = true;
        }
        highlight_.Update(ReadHighlightSettings(s));
        wake_.notify_all();
    }

    uint32_t width() const { return width_.load(); }
    uint32_t height() const { return height_.load(); }

    void render() {
        NoteRender();
        gs_texture_t* tex = frames_.Texture();
        if (tex) DrawTextureScaled(tex, width(), height());
    }

private:
    void run() {
        os_set_thread_name("window-capture");
        std::unique_ptr<x11::DisplayConnection> conn;
        std::unique_ptr<WindowGrabber> grabberOwner;
        {
            // The connection and its MIT-SHM record are set up in one turn.
            std::lock_guard<std::recursive_mutex> guard(x11::ConnectionLock());
            conn = std::make_unique<x11::DisplayConnection>();
            if (*conn) grabberOwner = std::make_unique<WindowGrabber>(conn->get());
        }
        if (!grabberOwner) {
            blog(LOG_WARNING, "%s: cannot open the X display", obs_source_get_name(source_));
            std::lock_guard<std::recursive_mutex> guard(x11::ConnectionLock());
            conn.reset();
            return;
        }
        Display* dpy = conn->get();
        WindowGrabber& grabber = *grabberOwner;
        std::vector<uint8_t> image;
        x11::CursorImage cursor;
        uint64_t lastSearchNs = 0;
        uint64_t next = os_gettime_ns();

        for (;;) {
            const uint64_t interval = FrameIntervalNs();

            Settings s;
            bool research;
            {
                std::unique_lock<std::mutex> lock(lock_);
                if (stop_) break;
                if (Idle() && !research_) {
                    wake_.wait_for(lock, std::chrono::milliseconds(200));
                    next = os_gettime_ns();
                    continue;
                }
                s = settings_;
                research = research_;
                research_ = false;
            }

            uint64_t now = os_gettime_ns();
            bool lost = !grabber.window() || !x11::WindowExists(dpy, grabber.window());
            if (research || (lost && now - lastSearchNs >= kSearchNs)) {
                lastSearchNs = now;
                grabber.Target(MatchWindow(s.id, ListFacts(dpy)));
            }

            int w = 0, h = 0;
            if (grabber.Grab(image, w, h)) {
                const int stride = w * 4;
                x11::WindowRect rect;
                if (x11::GetWindowRect(dpy, grabber.window(), rect)) {
                    if (s.cursor && x11::GetCursorImage(dpy, cursor))
                        x11::DrawCursor(cursor, image.data(), w, h, stride, rect.x, rect.y);
                    highlight_.Draw(image.data(), w, h, stride, rect.x, rect.y, os_gettime_ns());
                }
                uint8_t* buf = frames_.BeginWrite(w, h);
                std::memcpy(buf, image.data(), image.size());
                frames_.EndWrite();
                width_ = static_cast<uint32_t>(w);
                height_ = static_cast<uint32_t>(h);
            }

            WaitForNextFrame(next, interval, [this] { return research_; });
        }
        std::lock_guard<std::recursive_mutex> guard(x11::ConnectionLock());
        grabberOwner.reset();
        conn.reset();
    }

    obs_source_t* source_;
    // Under lock_.
    Settings settings_;
    bool research_ = true;
    std::atomic<uint32_t> width_{0}, height_{0};  // last captured size, kept while the window is away
    ClickHighlight highlight_;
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
