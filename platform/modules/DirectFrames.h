#pragma once
// The direct road between our capture module and our file output. When the
// canvas shows nothing but one screen, region or window capture at the
// output's size, the output asks that source for a frame tap and takes its
// video from it: the source grabs, draws the pointer and converts straight
// into the encoder's frame. The canvas is then neither composited for the
// recording nor read back. libobs still carries the audio, the clock, pause
// and the output's signals.
//
// Both modules and the engine include this header; it needs only libobs.
#include <obs.h>

#include <cstdint>
#include <cstring>

struct AVFrame;

namespace ombrilo::direct {

// Source proc: "void open_frame_tap(in int crop_left, in int crop_top,
// in int crop_right, in int crop_bottom, out ptr tap)". The tap belongs to
// the caller, who closes it before releasing the source.
inline constexpr const char kProcOpenFrameTap[] = "open_frame_tap";
// Output proc: "void set_direct_source(in ptr source, in ptr scene)", null
// for none: the source for the next start only, and the scene that shows it
// (null: the scene on the output channels). The output checks again at the
// start that the scene shows only that source, and during the recording
// moves to the canvas when that stops being so.
inline constexpr const char kProcSetDirectSource[] = "set_direct_source";
// Output signal: "void need_canvas(ptr output)": the recording takes its
// picture from the canvas from now on (at the start, or when the scene stops
// qualifying for the direct road). Whoever keeps the recorded scene off the
// output channels while nothing needs the canvas puts it there at once.
inline constexpr const char kSignalNeedCanvas[] = "need_canvas";
// Source proc: "void refresh_capture()": the capture grabs a new picture for
// its texture now and returns once it has (a quarter second at most), so
// that the canvas's first frames after a long pause show the screen as it is.
inline constexpr const char kProcRefreshCapture[] = "refresh_capture";
// Output proc: "void get_direct_stats(out int direct_frames, out int canvas_frames,
// out int missed_frames)": frames of the last or running recording by road.
inline constexpr const char kProcGetDirectStats[] = "get_direct_stats";

struct FrameTap {
    void* opaque = nullptr;
    // Grabs the picture now, pointer and click highlight drawn in. False
    // when nothing could be grabbed.
    bool (*grab)(void* opaque) = nullptr;
    // Converts the last grab into frame, whose format, size, colorspace,
    // color_range and buffers are set; scales when the sizes differ.
    bool (*convert)(void* opaque, AVFrame* frame) = nullptr;
    void (*close)(void* opaque) = nullptr;
};

struct Crop {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Crop&) const = default;
};

// Opens a tap on a source; null when the source offers none.
inline FrameTap* OpenFrameTap(obs_source_t* source, const Crop& crop) {
    proc_handler_t* ph = source ? obs_source_get_proc_handler(source) : nullptr;
    if (!ph) return nullptr;
    calldata_t cd;
    calldata_init(&cd);
    calldata_set_int(&cd, "crop_left", crop.left);
    calldata_set_int(&cd, "crop_top", crop.top);
    calldata_set_int(&cd, "crop_right", crop.right);
    calldata_set_int(&cd, "crop_bottom", crop.bottom);
    FrameTap* tap = nullptr;
    if (proc_handler_call(ph, kProcOpenFrameTap, &cd)) tap = static_cast<FrameTap*>(calldata_ptr(&cd, "tap"));
    calldata_free(&cd);
    return tap;
}

inline void CloseFrameTap(FrameTap* tap) {
    if (tap && tap->close) tap->close(tap->opaque);
}

namespace detail {
struct SceneScan {
    int videoItems = 0;
    obs_sceneitem_t* item = nullptr;
};

inline bool CountVideoItems(obs_scene_t*, obs_sceneitem_t* item, void* param) {
    auto* scan = static_cast<SceneScan*>(param);
    obs_source_t* s = obs_sceneitem_get_source(item);
    if (!obs_sceneitem_visible(item) || !s || !(obs_source_get_output_flags(s) & OBS_SOURCE_VIDEO)) return true;
    ++scan->videoItems;
    scan->item = item;
    return true;
}

inline bool IsCaptureId(const char* id) {
    return id && (!std::strcmp(id, "monitor_capture") || !std::strcmp(id, "monitor_compatable_capture") ||
                  !std::strcmp(id, "window_capture"));
}
}  // namespace detail

// The capture source a scene shows as it is at the canvas's size, or null
// when anything else is drawn (a second picture, a filter, a transform, a
// crop that does not fill the canvas) or the output is scaled. The caller
// releases the result. Audio sources in the scene do not count.
inline obs_source_t* DirectSourceOfScene(obs_source_t* sceneSource, Crop& crop) {
    obs_video_info ovi{};
    if (!obs_get_video_info(&ovi) || ovi.base_width != ovi.output_width || ovi.base_height != ovi.output_height)
        return nullptr;
    obs_scene_t* scene = sceneSource ? obs_scene_from_source(sceneSource) : nullptr;
    if (!scene || obs_source_filter_count(sceneSource) != 0) return nullptr;
    detail::SceneScan scan;
    obs_scene_enum_items(scene, detail::CountVideoItems, &scan);
    obs_source_t* s = scan.videoItems == 1 ? obs_sceneitem_get_source(scan.item) : nullptr;
    if (!s || !detail::IsCaptureId(obs_source_get_id(s)) || obs_source_filter_count(s) != 0 || !obs_source_enabled(s))
        return nullptr;
    obs_transform_info info{};
    obs_sceneitem_get_info(scan.item, &info);
    obs_sceneitem_crop c{};
    obs_sceneitem_get_crop(scan.item, &c);
    const bool plain = info.pos.x == 0.0f && info.pos.y == 0.0f && info.rot == 0.0f && info.scale.x == 1.0f &&
                       info.scale.y == 1.0f && info.bounds_type == OBS_BOUNDS_NONE &&
                       info.alignment == (OBS_ALIGN_LEFT | OBS_ALIGN_TOP) && c.left >= 0 && c.top >= 0 &&
                       c.right >= 0 && c.bottom >= 0 && obs_sceneitem_get_blending_mode(scan.item) == OBS_BLEND_NORMAL;
    const long long w = static_cast<long long>(obs_source_get_width(s)) - c.left - c.right;
    const long long h = static_cast<long long>(obs_source_get_height(s)) - c.top - c.bottom;
    if (!plain || w != ovi.base_width || h != ovi.base_height) return nullptr;
    crop = Crop{c.left, c.top, c.right, c.bottom};
    return obs_source_get_ref(s);
}

// Whether the output channels draw nothing but `sceneSource` (on any
// channel, or nowhere while nothing needs the canvas); audio-only channels
// aside.
inline bool ChannelsShowOnly(obs_source_t* sceneSource) {
    bool only = true;
    for (uint32_t ch = 0; ch < MAX_CHANNELS && only; ++ch) {
        obs_source_t* s = obs_get_output_source(ch);
        if (!s) continue;
        if (obs_source_get_output_flags(s) & OBS_SOURCE_VIDEO) only = s == sceneSource;
        obs_source_release(s);
    }
    return only;
}

// The one source that draws on the output channels (a reference), or null
// when none or more than one does.
inline obs_source_t* ChannelScene() {
    obs_source_t* found = nullptr;
    for (uint32_t ch = 0; ch < MAX_CHANNELS; ++ch) {
        obs_source_t* s = obs_get_output_source(ch);
        if (!s) continue;
        const bool video = obs_source_get_output_flags(s) & OBS_SOURCE_VIDEO;
        if (!video || s == found) {
            obs_source_release(s);
            continue;
        }
        if (found) {
            obs_source_release(found);
            obs_source_release(s);
            return nullptr;
        }
        found = s;
    }
    return found;
}

// The capture source the canvas (the scene on the output channels) shows as
// it is; see DirectSourceOfScene. With `scene`, also that scene (a
// reference) when a source is found.
inline obs_source_t* FindDirectSource(Crop& crop, obs_source_t** scene = nullptr) {
    obs_source_t* canvas = ChannelScene();
    obs_source_t* found = canvas ? DirectSourceOfScene(canvas, crop) : nullptr;
    if (found && scene)
        *scene = canvas;
    else if (canvas)
        obs_source_release(canvas);
    return found;
}

}  // namespace ombrilo::direct
