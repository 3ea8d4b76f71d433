// Records the screen through the engine for a fixed time and prints what the
// benchmark compares: CPU time, peak memory and libobs's frame counters.
//   ombrilo-bench-record SECONDS WIDTH HEIGHT FPS QUALITY OUTPUT [audio|grab]
// "audio" records the default microphone only, as the voice mode does (MP3,
// 128 kb/s, 44.1 kHz stereo); otherwise the screen without sound.
// "grab" records nothing: it grabs the screen through the capture's frame tap
// and converts each grab into an encoder frame at the frame rate, the floor
// of what a screen recording costs. OUTPUT is not written.
// OMBRILO_DIRECT_CAPTURE=0 records the screen through the canvas.
// The scene is handed to the engine as the program's preview hands it: kept
// off the output channel until a recording needs the canvas.
#include <obs.h>
#include <sys/resource.h>
#include <util/platform.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/CanvasChannels.h"
#include "engine/CaptureEngine.h"
#include "engine/EngineHelpers.h"
#include "engine/IRecOutput.h"
#include "engine/IRecSrc.h"
#include "engine/ObsRecTask.h"
#include "engine/QvObsHolders.h"
#include "engine/VideoPace.h"
#include "engine/tests/RecallRecorder.h"
#include "platform/modules/DirectFrames.h"

namespace {

double CpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Grabs and converts at the frame rate for `seconds`, as the direct road does
// without the encoder; prints what the other modes print.
int GrabOnly(IRecSrc* source, double seconds, int width, int height, int fps) {
    obs_source_t* s = source->GetObsSrc() ? source->GetObsSrc()->Get() : nullptr;
    ombrilo::direct::FrameTap* tap = ombrilo::direct::OpenFrameTap(s, {});
    if (!tap) {
        std::fprintf(stderr, "the screen capture offers no frame tap\n");
        return 1;
    }
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_NV12;
    frame->width = width;
    frame->height = height;
    frame->colorspace = AVCOL_SPC_BT709;
    frame->color_range = AVCOL_RANGE_MPEG;
    if (av_frame_get_buffer(frame, 32) < 0) return 1;
    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const uint64_t interval = 1000000000ull / static_cast<uint64_t>(fps);
    const int slots = static_cast<int>(seconds * fps);
    int grabbed = 0, late = 0;
    uint64_t next = os_gettime_ns();
    for (int i = 0; i < slots; ++i, next += interval) {
        os_sleepto_ns(next);
        if (os_gettime_ns() > next + interval) ++late;
        if (tap->grab(tap->opaque) && tap->convert(tap->opaque, frame)) ++grabbed;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = CpuSeconds() - cpu0;
    ombrilo::direct::CloseFrameTap(tap);
    av_frame_free(&frame);
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("seconds=%.3f\nwall_seconds=%.3f\ncpu_seconds=%.3f\npeak_rss_kb=%ld\n", seconds, wall, cpu,
                ru.ru_maxrss);
    std::printf("frames_written=%d\nframes_expected=%d\nframes_late=%d\n", grabbed, slots, late);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 8 ? argv[7] : "";
    if (argc != 7 && !(argc == 8 && (mode == "audio" || mode == "grab"))) {
        std::fprintf(stderr, "usage: %s SECONDS WIDTH HEIGHT FPS QUALITY OUTPUT [audio|grab]\n", argv[0]);
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]), fps = std::atoi(argv[4]);
    const int quality = std::atoi(argv[5]);
    const std::string path = argv[6];
    const bool audioOnly = mode == "audio";

    base_set_log_handler([](int, const char*, va_list, void*) {}, nullptr);
    CCaptureEngine engine;
    CCoreVideoConfig* cfg = engine.GetVideoConfig();
    cfg->baseWidth = width;
    cfg->baseHeight = height;
    cfg->fpsNum = fps;
    cfg->fpsDen = 1;
    engine.Init(0, true, true);
    std::string error = static_cast<CObsCore*>(engine.core)->GetLastError();
    if (!error.empty()) {
        std::fprintf(stderr, "engine start-up failed: %s\n", error.c_str());
        return 1;
    }
    // As the program runs it: libobs's video idles while nothing takes frames.
    ombrilo::engine::EnableIdleVideo(true);
    auto* task = static_cast<CObsRecTask*>(engine.CreateTask());
    IRecSrc* source = task ? task->CreateSource(audioOnly ? kRecSrcADevIn : kRecSrcMonitor) : nullptr;
    if (mode == "grab") {
        if (!source) return 1;
        dynamic_cast<IRecSrcMonitor*>(source)->SetCaptureCursor(true);
        const int rc = GrabOnly(source, seconds, width, height, fps);
        IRecTask* base = task;
        engine.FreeTask(&base);
        return rc;
    }
    IRecOutput* out = engine.CreateOutput(0);
    if (!source || !out) {
        std::fprintf(stderr, "no capture source or file output (modules missing?)\n");
        return 1;
    }
    if (!audioOnly) {
        dynamic_cast<IRecSrcMonitor*>(source)->SetCaptureCursor(true);
        task->SetSize(source->GetName(), width, height);
    }
    ombrilo::engine::SetRecordedSource(0, obs_scene_get_source(task->GetScene()));

    RecallRecorder waiter;
    out->SetRecall(&waiter);
    CRecOutputParams p = out->GetParams();
    p.needAudio = audioOnly;  // the screen comparison grabs video only
    p.needVideo = !audioOnly;
    if (audioOnly) {
        p.audioBitrate = 128;
        p.sampleRate = 44100;
        p.channels = 2;
    }
    p.hwEncode = false;
    p.quality = quality;
    p.path = path;
    if (!out->SetParams(p)) return 1;

    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const uint32_t lagged0 = obs_get_lagged_frames();
    const uint32_t skipped0 = video_output_get_skipped_frames(obs_get_video());
    if (!out->Start()) return 1;
    while (!waiter.WaitFor("start")) {}
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    auto* holder = static_cast<IRecOutput*>(out);
    obs_output_t* raw = obs_get_output_by_name(holder->GetName().c_str());
    const int total = raw ? obs_output_get_total_frames(raw) : -1;
    const int dropped = raw ? obs_output_get_frames_dropped(raw) : -1;
    long long directFrames = 0, canvasFrames = 0, missedFrames = 0;
    out->Stop(false);
    while (!waiter.WaitFor("deactivate")) {}
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = CpuSeconds() - cpu0;
    const uint64_t bytes = out->GetTotalBytes();
    if (raw) {
        // Which road the frames took; read after the stop, once they are all in.
        calldata_t cd;
        calldata_init(&cd);
        if (proc_handler_call(obs_output_get_proc_handler(raw), ombrilo::direct::kProcGetDirectStats, &cd)) {
            directFrames = calldata_int(&cd, "direct_frames");
            canvasFrames = calldata_int(&cd, "canvas_frames");
            missedFrames = calldata_int(&cd, "missed_frames");
        }
        calldata_free(&cd);
        obs_output_release(raw);
    }

    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("seconds=%.3f\nwall_seconds=%.3f\ncpu_seconds=%.3f\npeak_rss_kb=%ld\n", seconds, wall, cpu,
                ru.ru_maxrss);
    std::printf("frames_written=%d\nframes_expected=%d\nframes_dropped=%d\n", total, static_cast<int>(seconds * fps),
                dropped);
    std::printf("frames_lagged=%u\nframes_skipped=%u\nbytes=%llu\n", obs_get_lagged_frames() - lagged0,
                video_output_get_skipped_frames(obs_get_video()) - skipped0, static_cast<unsigned long long>(bytes));
    std::printf("direct_frames=%lld\ncanvas_frames=%lld\nmissed_frames=%lld\n", directFrames, canvasFrames,
                missedFrames);
    engine.FreeOutput(&out);
    ombrilo::engine::SetRecordedSource(0, nullptr);
    IRecTask* base = task;
    engine.FreeTask(&base);
    return 0;
}
