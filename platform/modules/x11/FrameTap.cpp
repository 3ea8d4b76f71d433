#include "platform/modules/x11/FrameTap.h"

#include "platform/modules/x11/ClickHighlight.h"
#include "platform/x11/Pointer.h"
#include "platform/x11/ScreenGrabber.h"
#include "platform/x11/WindowGrabber.h"
#include "platform/x11/X11Display.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <obs-module.h>
#include <util/platform.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ombrilo::capture_x11 {

FrameConverter::FrameConverter() : m_src(av_frame_alloc()) {}

FrameConverter::~FrameConverter() {
    sws_freeContext(m_sws);
    av_frame_free(&m_src);
}

bool FrameConverter::Convert(const uint8_t* bgrx, int width, int height, int stride, AVFrame* dst) {
    if (!bgrx || width <= 0 || height <= 0 || !dst || !m_src || !dst->buf[0]) return false;
    if (!m_sws || width != m_srcW || height != m_srcH || dst->width != m_dstW || dst->height != m_dstH ||
        dst->format != m_dstFormat || dst->colorspace != m_space || dst->color_range != m_range) {
        sws_freeContext(m_sws);
        m_sws = sws_alloc_context();
        if (!m_sws) return false;
        // Slices over a few threads: one core cannot convert 1080p at 60 fps.
        const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 1, 4);
        av_opt_set_int(m_sws, "srcw", width, 0);
        av_opt_set_int(m_sws, "srch", height, 0);
        av_opt_set_int(m_sws, "src_format", AV_PIX_FMT_BGR0, 0);
        av_opt_set_int(m_sws, "dstw", dst->width, 0);
        av_opt_set_int(m_sws, "dsth", dst->height, 0);
        av_opt_set_int(m_sws, "dst_format", dst->format, 0);
        av_opt_set_int(m_sws, "sws_flags", SWS_BILINEAR, 0);
        av_opt_set_int(m_sws, "threads", threads, 0);
        if (sws_init_context(m_sws, nullptr, nullptr) < 0) {
            sws_freeContext(m_sws);
            m_sws = nullptr;
            return false;
        }
        const int cs = dst->colorspace == AVCOL_SPC_SMPTE170M || dst->colorspace == AVCOL_SPC_BT470BG ? SWS_CS_ITU601
                       : dst->colorspace == AVCOL_SPC_BT2020_NCL                                      ? SWS_CS_BT2020
                                                                                                      : SWS_CS_ITU709;
        const int fullOut = dst->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
        sws_setColorspaceDetails(m_sws, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(cs), fullOut, 0,
                                 1 << 16, 1 << 16);
        m_srcW = width;
        m_srcH = height;
        m_dstW = dst->width;
        m_dstH = dst->height;
        m_dstFormat = dst->format;
        m_space = dst->colorspace;
        m_range = dst->color_range;
    }
    // sws_scale_frame wants reference-counted frames; the picture is lent,
    // not copied.
    m_src->format = AV_PIX_FMT_BGR0;
    m_src->width = width;
    m_src->height = height;
    m_src->data[0] = const_cast<uint8_t*>(bgrx);
    m_src->linesize[0] = stride;
    m_src->buf[0] = av_buffer_create(
        const_cast<uint8_t*>(bgrx), static_cast<size_t>(stride) * height, [](void*, uint8_t*) {}, nullptr,
        AV_BUFFER_FLAG_READONLY);
    if (!m_src->buf[0]) return false;
    const int ret = sws_scale_frame(m_sws, dst, m_src);
    av_frame_unref(m_src);
    return ret >= 0;
}

namespace {

// The tap as the output sees it; closing it deletes both.
template <class Tap>
struct OwnedTap : direct::FrameTap {
    std::unique_ptr<Tap> tap;
};

template <class Tap>
direct::FrameTap* Wrap(std::unique_ptr<Tap> tap) {
    if (!tap || !tap->Ok()) return nullptr;
    auto* out = new OwnedTap<Tap>;
    out->tap = std::move(tap);
    out->opaque = out;
    out->grab = [](void* d) { return static_cast<OwnedTap<Tap>*>(d)->tap->Grab(); };
    out->convert = [](void* d, AVFrame* f) { return static_cast<OwnedTap<Tap>*>(d)->tap->Convert(f); };
    out->close = [](void* d) { delete static_cast<OwnedTap<Tap>*>(d); };
    return out;
}

class ScreenTap {
public:
    ScreenTap(std::function<bool(ScreenArea&)> where, ClickHighlight* highlight, ShareGrab share)
        : m_where(std::move(where)), m_highlight(highlight), m_share(std::move(share)) {}
    ~ScreenTap() {
        if (m_share) m_share(nullptr, 0, 0, 0);
    }
    bool Ok() const { return static_cast<bool>(m_dpy); }

    bool Grab() {
        ScreenArea a;
        if (!m_where(a) || a.width <= 0 || a.height <= 0) return false;
        if (!m_grabber || m_plain != a.plain) {
            m_grabber = std::make_unique<x11::ScreenGrabber>(
                m_dpy.get(), a.plain ? x11::ScreenGrabber::Method::GetImage : x11::ScreenGrabber::Method::Shm);
            m_plain = a.plain;
        }
        m_pic = m_grabber->GrabView(a.x, a.y, a.width, a.height, m_stride);
        if (!m_pic) return false;
        m_width = a.width;
        m_height = a.height;
        if (a.cursor && x11::GetCursorImage(m_dpy.get(), m_cursor))
            x11::DrawCursor(m_cursor, m_pic, a.width, a.height, m_stride, a.x, a.y);
        if (m_highlight) m_highlight->Draw(m_pic, a.width, a.height, m_stride, a.x, a.y, os_gettime_ns());
        if (m_share) m_share(m_pic, a.width, a.height, m_stride);
        return true;
    }

    bool Convert(AVFrame* frame) { return m_pic && m_converter.Convert(m_pic, m_width, m_height, m_stride, frame); }

private:
    std::function<bool(ScreenArea&)> m_where;
    ClickHighlight* m_highlight;
    ShareGrab m_share;
    x11::DisplayConnection m_dpy;
    std::unique_ptr<x11::ScreenGrabber> m_grabber;
    bool m_plain = false;
    uint8_t* m_pic = nullptr;  // the last grab, inside m_grabber
    int m_width = 0, m_height = 0, m_stride = 0;
    x11::CursorImage m_cursor;
    FrameConverter m_converter;
};

class WindowTap {
public:
    WindowTap(std::function<bool(WindowArea&)> where, ClickHighlight* highlight, ShareGrab share)
        : m_where(std::move(where)), m_highlight(highlight), m_share(std::move(share)) {
        // The connection and its extension records are set up in one turn.
        std::lock_guard<std::recursive_mutex> guard(x11::ConnectionLock());
        m_conn = std::make_unique<x11::DisplayConnection>();
        if (*m_conn) m_grabber = std::make_unique<x11::WindowGrabber>(m_conn->get());
    }
    ~WindowTap() {
        if (m_share) m_share(nullptr, 0, 0, 0);
        std::lock_guard<std::recursive_mutex> guard(x11::ConnectionLock());
        m_grabber.reset();
        m_conn.reset();
    }
    bool Ok() const { return static_cast<bool>(m_grabber); }

    bool Grab() {
        WindowArea a;
        if (!m_where(a) || !a.window) return false;
        if (m_grabber->window() != a.window) m_grabber->Target(a.window);
        int w = 0, h = 0;
        if (!m_grabber->Grab(m_image, w, h)) return false;
        m_width = w;
        m_height = h;
        const int stride = w * 4;
        if (a.cursor && x11::GetCursorImage(m_conn->get(), m_cursor))
            x11::DrawCursor(m_cursor, m_image.data(), w, h, stride, m_grabber->originX(), m_grabber->originY());
        if (m_highlight)
            m_highlight->Draw(m_image.data(), w, h, stride, m_grabber->originX(), m_grabber->originY(),
                              os_gettime_ns());
        if (m_share) m_share(m_image.data(), w, h, stride);
        return true;
    }

    bool Convert(AVFrame* frame) {
        return m_width > 0 && m_converter.Convert(m_image.data(), m_width, m_height, m_width * 4, frame);
    }

private:
    std::function<bool(WindowArea&)> m_where;
    ClickHighlight* m_highlight;
    ShareGrab m_share;
    std::unique_ptr<x11::DisplayConnection> m_conn;
    std::unique_ptr<x11::WindowGrabber> m_grabber;
    std::vector<uint8_t> m_image;
    int m_width = 0, m_height = 0;
    x11::CursorImage m_cursor;
    FrameConverter m_converter;
};

}  // namespace

direct::FrameTap* OpenScreenTap(std::function<bool(ScreenArea&)> where, ClickHighlight* highlight, ShareGrab share) {
    return Wrap(std::make_unique<ScreenTap>(std::move(where), highlight, std::move(share)));
}

direct::FrameTap* OpenWindowTap(std::function<bool(WindowArea&)> where, ClickHighlight* highlight, ShareGrab share) {
    return Wrap(std::make_unique<WindowTap>(std::move(where), highlight, std::move(share)));
}

void AddFrameTapProc(obs_source_t* source, direct::FrameTap* (*open)(void*, const direct::Crop&), void* data) {
    proc_handler_t* ph = obs_source_get_proc_handler(source);
    if (!ph || !open) return;
    // One proc record per source type, keyed by its open function; the
    // source's own data goes through the proc's data pointer.
    struct Record {
        direct::FrameTap* (*open)(void*, const direct::Crop&);
        void* data;
    };
    auto* rec = new Record{open, data};
    proc_handler_add(
        ph,
        "void open_frame_tap(in int crop_left, in int crop_top, in int crop_right, in int crop_bottom, out ptr tap)",
        [](void* d, calldata_t* cd) {
            auto* r = static_cast<Record*>(d);
            direct::Crop crop;
            crop.left = static_cast<int>(calldata_int(cd, "crop_left"));
            crop.top = static_cast<int>(calldata_int(cd, "crop_top"));
            crop.right = static_cast<int>(calldata_int(cd, "crop_right"));
            crop.bottom = static_cast<int>(calldata_int(cd, "crop_bottom"));
            calldata_set_ptr(cd, "tap", r->open(r->data, crop));
        },
        rec);
    // The proc handler never frees its data: the record goes with the source.
    signal_handler_connect(
        obs_source_get_signal_handler(source), "destroy", [](void* d, calldata_t*) { delete static_cast<Record*>(d); },
        rec);
}

}  // namespace ombrilo::capture_x11
