#include "platform/modules/ffmpeg/FfmpegOutput.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <util/platform.h>
#include <util/threading.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/modules/ModuleKeys.h"

namespace ombrilo::capture_ffmpeg {
namespace {

constexpr uint64_t kNsPerSec = 1000000000ULL;

speaker_layout SpeakersFor(int channels) {
    switch (channels) {
        case 1: return SPEAKERS_MONO;
        case 3: return SPEAKERS_2POINT1;
        case 4: return SPEAKERS_4POINT0;
        case 5: return SPEAKERS_4POINT1;
        case 6: return SPEAKERS_5POINT1;
        case 8: return SPEAKERS_7POINT1;
        default: return SPEAKERS_STEREO;
    }
}

AVColorSpace ColorSpaceFor(video_colorspace cs) {
    switch (cs) {
        case VIDEO_CS_601: return AVCOL_SPC_SMPTE170M;
        case VIDEO_CS_2100_PQ:
        case VIDEO_CS_2100_HLG: return AVCOL_SPC_BT2020_NCL;
        default: return AVCOL_SPC_BT709;
    }
}

AVColorPrimaries PrimariesFor(video_colorspace cs) {
    switch (cs) {
        case VIDEO_CS_601: return AVCOL_PRI_SMPTE170M;
        case VIDEO_CS_2100_PQ:
        case VIDEO_CS_2100_HLG: return AVCOL_PRI_BT2020;
        default: return AVCOL_PRI_BT709;
    }
}

AVColorTransferCharacteristic TrcFor(video_colorspace cs) {
    switch (cs) {
        case VIDEO_CS_601: return AVCOL_TRC_SMPTE170M;
        case VIDEO_CS_SRGB: return AVCOL_TRC_IEC61966_2_1;
        case VIDEO_CS_2100_PQ: return AVCOL_TRC_SMPTE2084;
        case VIDEO_CS_2100_HLG: return AVCOL_TRC_ARIB_STD_B67;
        default: return AVCOL_TRC_BT709;
    }
}

}  // namespace

FfmpegOutput::FfmpegOutput(obs_output_t* output) : m_output(output) {
    signal_handler_t* sh = obs_output_get_signal_handler(output);
    signal_handler_add(sh, "void ffdeactive(ptr output, string filename)");
    signal_handler_add(sh, "void successSubsection(ptr output, string filename)");
    signal_handler_add(sh, "void ffopen(ptr output, string filename)");
    signal_handler_add(sh, "void limitReached(ptr output, string limit)");
    proc_handler_t* ph = obs_output_get_proc_handler(output);
    signal_handler_add(sh, "void need_canvas(ptr output)");
    proc_handler_add(ph, "void set_direct_source(in ptr source, in ptr scene)", SetDirectSourceProc, this);
    proc_handler_add(ph, "void get_direct_stats(out int direct_frames, out int canvas_frames, out int missed_frames)",
                     GetDirectStatsProc, this);
}

void FfmpegOutput::SetDirectSourceProc(void* data, calldata_t* cd) {
    auto* self = static_cast<FfmpegOutput*>(data);
    auto* source = static_cast<obs_source_t*>(calldata_ptr(cd, "source"));
    auto* scene = static_cast<obs_source_t*>(calldata_ptr(cd, "scene"));
    std::lock_guard<std::mutex> lock(self->m_directLock);
    if (self->m_directSource) obs_source_release(self->m_directSource);
    if (self->m_directScene) obs_source_release(self->m_directScene);
    self->m_directSource = source ? obs_source_get_ref(source) : nullptr;
    self->m_directScene = source && scene ? obs_source_get_ref(scene) : nullptr;
}

void FfmpegOutput::EmitNeedCanvas(void* data) {
    auto* self = static_cast<FfmpegOutput*>(data);
    calldata_t cd;
    calldata_init(&cd);
    calldata_set_ptr(&cd, "output", self->m_output);
    signal_handler_signal(obs_output_get_signal_handler(self->m_output), direct::kSignalNeedCanvas, &cd);
    calldata_free(&cd);
}

void FfmpegOutput::GetDirectStatsProc(void* data, calldata_t* cd) {
    const DirectVideo::Stats st = static_cast<FfmpegOutput*>(data)->m_direct.GetStats();
    calldata_set_int(cd, "direct_frames", st.directFrames);
    calldata_set_int(cd, "canvas_frames", st.canvasFrames);
    calldata_set_int(cd, "missed_frames", st.missedFrames);
}

bool FfmpegOutput::OpenDirect(obs_source_t* wanted, obs_source_t* wantedScene) {
    if (!wanted) return false;
    // The scene may have changed since the engine looked.
    direct::Crop crop;
    obs_source_t* scene = nullptr;
    obs_source_t* shown = nullptr;
    if (wantedScene) {
        // Kept off the channels until the canvas is needed; nothing else may draw there.
        shown = direct::ChannelsShowOnly(wantedScene) ? direct::DirectSourceOfScene(wantedScene, crop) : nullptr;
        if (shown) scene = obs_source_get_ref(wantedScene);
    } else {
        shown = direct::FindDirectSource(crop, &scene);
    }
    const bool ok = shown == wanted && m_direct.Open(scene, wanted, crop);
    blog(LOG_INFO, "ffmpeg_output: %s road for \"%s\"", ok ? "direct" : "canvas", obs_source_get_name(wanted));
    if (shown) obs_source_release(shown);
    if (scene) obs_source_release(scene);
    return ok;
}

bool FfmpegOutput::OpenDirectVideo(const video_scale_info& conv) {
    DirectVideo::Format f;
    f.width = static_cast<int>(conv.width);
    f.height = static_cast<int>(conv.height);
    f.pixelFormat = conv.format == VIDEO_FORMAT_NV12 ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUV420P;
    f.colorspace = conv.colorspace;
    f.range = conv.range;
    f.fpsNum = static_cast<uint32_t>(m_plan.timeBase.den);
    f.fpsDen = static_cast<uint32_t>(m_plan.timeBase.num);
    if (!m_direct.OpenVideo(f)) return false;
    obs_output_set_media(m_output, m_direct.Video(), obs_get_audio());
    return true;
}

void FfmpegOutput::StopVideoFeeds() {
    m_pacing.Stop();
    if (!m_onDirect) return;
    m_direct.Stop();
    const DirectVideo::Stats st = m_direct.GetStats();
    blog(LOG_INFO, "ffmpeg_output: direct road ended: %d frames grabbed, %d from the canvas, %d missed",
         st.directFrames, st.canvasFrames, st.missedFrames);
}

FfmpegOutput::~FfmpegOutput() {
    // libobs stops an active output before destroying it; this only guards
    // against a writer that is still running for any other reason.
    m_intake.RequestStop(0, os_gettime_ns());
    if (m_writer.joinable()) m_writer.join();
    if (m_startingHooked)
        signal_handler_disconnect(obs_output_get_signal_handler(m_output), "starting", OnStarting, this);
    m_direct.Stop();
    if (m_directSource) obs_source_release(m_directSource);
    if (m_directScene) obs_source_release(m_directScene);
}

uint64_t FfmpegOutput::CurrentBytes() const { return m_finishedBytes + static_cast<uint64_t>(m_file.Bytes()); }

int64_t FfmpegOutput::PosOf(uint64_t ts) const {
    const auto diff = static_cast<int64_t>(ts - m_intake.Base());
    return std::llround(static_cast<long double>(diff) * m_plan.sampleRate / kNsPerSec);
}

bool FfmpegOutput::Start() {
    if (m_writer.joinable()) {
        if (!m_intake.Closed()) {
            Fail("The previous recording is still being finished");
            return false;
        }
        m_writer.join();
    }
    m_intake.Reset();
    obs_output_set_last_error(m_output, nullptr);
    m_totalBytes = 0;
    m_finishedBytes = 0;
    m_begun = false;
    m_videoProcessed = false;
    m_lastPts = -1;
    m_end = End::None;
    m_limit = "";
    m_cutPos = INT64_MAX;
    m_timeline.Close();

    obs_data_t* data = obs_output_get_settings(m_output);
    m_plan = MediaPlan{};
    m_plan.settings = ReadSettings(data);
    obs_data_release(data);

    obs_video_info ovi = {};
    video_t* video = obs_get_video();
    const video_output_info* vi = video ? video_output_get_info(video) : nullptr;
    if (m_plan.settings.needVideo && (!vi || !obs_get_video_info(&ovi))) {
        Fail("No video to record");
        return false;
    }
    obs_audio_info oai = {};
    const bool haveAudio = obs_get_audio_info(&oai);
    if (vi) {
        const OutputSettings& s = m_plan.settings;
        const bool scaled = s.scaleWidth > 0 && s.scaleHeight > 0;
        // Scaling is libobs's; an odd size is cropped by one line, not scaled.
        m_plan.srcWidth = scaled ? EvenDown(s.scaleWidth) : static_cast<int>(vi->width);
        m_plan.srcHeight = scaled ? EvenDown(s.scaleHeight) : static_cast<int>(vi->height);
        m_plan.width = EvenDown(m_plan.srcWidth);
        m_plan.height = EvenDown(m_plan.srcHeight);
        m_plan.srcNv12Allowed = !scaled && vi->format == VIDEO_FORMAT_NV12;
        m_plan.timeBase = AVRational{static_cast<int>(vi->fps_den), static_cast<int>(vi->fps_num)};
        m_frameNs = kNsPerSec * vi->fps_den / std::max<uint32_t>(1, vi->fps_num);
        m_plan.colorSpace = ColorSpaceFor(ovi.colorspace);
        m_plan.colorPrimaries = PrimariesFor(ovi.colorspace);
        m_plan.colorTrc = TrcFor(ovi.colorspace);
        m_plan.colorRange = ovi.range == VIDEO_RANGE_FULL ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    }
    std::string error;
    if (!PreparePlan(m_plan, haveAudio ? static_cast<int>(oai.samples_per_sec) : 48000,
                     haveAudio ? static_cast<int>(get_audio_channels(oai.speakers)) : 2, error)) {
        Fail(error.c_str());
        return false;
    }
    if (m_plan.audio && !haveAudio) {
        Fail("No audio to record");
        return false;
    }
    // A canvas showing one capture as it is records straight from the
    // capture; a scaled recording keeps the canvas, whose scaler does it.
    const bool scaledRecording =
        vi && (m_plan.srcWidth != static_cast<int>(vi->width) || m_plan.srcHeight != static_cast<int>(vi->height));
    // The engine's choice is for this start only: the source is not held beyond it.
    obs_source_t* wanted;
    obs_source_t* wantedScene;
    {
        std::lock_guard<std::mutex> lock(m_directLock);
        wanted = std::exchange(m_directSource, nullptr);
        wantedScene = std::exchange(m_directScene, nullptr);
    }
    m_direct.ResetStats();
    m_onDirect = m_plan.video && !scaledRecording && OpenDirect(wanted, wantedScene);
    if (wanted) obs_source_release(wanted);
    if (wantedScene) obs_source_release(wantedScene);
    // libobs delivers raw audio only once video has started, so an audio-only
    // recording connects to the pacing video (and ignores its frames).
    if (m_plan.video) {
        obs_output_set_media(m_output, video, obs_get_audio());
    } else {
        const uint32_t fpsNum = vi ? vi->fps_num : 30, fpsDen = vi ? vi->fps_den : 1;
        if (!m_pacing.Open(fpsNum, fpsDen)) {
            Fail("Cannot pace the audio recording");
            return false;
        }
        obs_output_set_media(m_output, m_pacing.Video(), obs_get_audio());
        const video_scale_info conv = m_pacing.Conversion();
        obs_output_set_video_conversion(m_output, &conv);
    }
    const uint32_t flags = m_plan.audio ? OBS_OUTPUT_AV : OBS_OUTPUT_VIDEO;
    if (!obs_output_can_begin_data_capture(m_output, flags)) {
        Fail("The output cannot capture now");
        m_direct.Stop();
        return false;
    }

    Emit(keys::kSignalFfOpen, MediaFile::WrittenPath(m_plan, m_plan.settings.url));
    if (!m_file.Open(m_plan, m_plan.settings.url)) {
        Fail(m_file.ErrorText().c_str());
        m_direct.Stop();
        return false;
    }
    m_totalBytes = m_file.Bytes();

    FrameIntake::Format intake;
    intake.sampleRate = m_plan.sampleRate;
    if (m_plan.video) {
        // The pixel format is settled once the encoder has opened.
        video_scale_info conv = {};
        conv.format = m_plan.srcFormat == AV_PIX_FMT_NV12 ? VIDEO_FORMAT_NV12 : VIDEO_FORMAT_I420;
        conv.width = static_cast<uint32_t>(m_plan.srcWidth);
        conv.height = static_cast<uint32_t>(m_plan.srcHeight);
        // The encoder may have settled on another matrix than the canvas uses.
        conv.range = m_plan.colorRange == AVCOL_RANGE_JPEG ? VIDEO_RANGE_FULL : VIDEO_RANGE_PARTIAL;
        conv.colorspace = m_plan.colorSpace == AVCOL_SPC_SMPTE170M                                 ? VIDEO_CS_601
                          : m_plan.colorSpace == AVCOL_SPC_BT709 && ovi.colorspace == VIDEO_CS_601 ? VIDEO_CS_709
                                                                                                   : ovi.colorspace;
        if (m_onDirect && !OpenDirectVideo(conv)) {
            // Not expected once the tap opened; the canvas still records.
            m_direct.Stop();
            m_onDirect = false;
            obs_output_set_media(m_output, video, obs_get_audio());
        }
        // The canvas road needs the scene drawn before the first frame is taken;
        // the direct road asks for it only should it switch.
        if (!m_onDirect) EmitNeedCanvas(this);
        obs_output_set_video_conversion(m_output, &conv);
        intake.video = true;
        intake.pixelFormat = m_plan.srcFormat;
        intake.width = m_plan.srcWidth;
        intake.height = m_plan.srcHeight;
        const int frameSize = av_image_get_buffer_size(m_plan.srcFormat, m_plan.srcWidth, m_plan.srcHeight, 32);
        const uint32_t fps = std::max<uint32_t>(1, vi->fps_num / std::max<uint32_t>(1, vi->fps_den));
        const size_t byMemory = (256u << 20) / static_cast<size_t>(std::max(1, frameSize));
        intake.maxQueuedFrames = std::clamp<size_t>(byMemory, fps / 2 + 1, 2 * fps);
    }
    if (m_plan.audio) {
        audio_convert_info conv = {};
        conv.samples_per_sec = static_cast<uint32_t>(m_plan.sampleRate);
        conv.format = ObsAudioFormat(m_plan.sampleFormat);
        conv.speakers = SpeakersFor(m_plan.channels);
        obs_output_set_audio_conversion(m_output, &conv);
        m_timeline.Open(m_plan);
        intake.audio = true;
        intake.audioBytesPerSample = m_timeline.BytesPerSample();
        intake.audioPlanes = m_timeline.Planes();
    }
    m_intake.Configure(intake);

    // Capture begins in our own "starting" handler: libobs emits "starting"
    // once start has returned, and receivers expect it before "start", which
    // begin_data_capture emits. It still runs inside obs_output_start, so a
    // stop that follows at once finds the output active. Connected at the
    // first start, it runs after the handlers the engine connected at creation.
    if (!m_startingHooked) {
        signal_handler_connect(obs_output_get_signal_handler(m_output), "starting", OnStarting, this);
        m_startingHooked = true;
    }
    m_captureFlags = flags;
    if (!m_plan.video) m_pacing.Start();
    if (m_onDirect) m_direct.Start(&FfmpegOutput::EmitNeedCanvas, this);
    m_intake.Open();
    m_writer = std::thread(&FfmpegOutput::WriterMain, this);
    return true;
}

void FfmpegOutput::OnStarting(void* data, calldata_t*) { static_cast<FfmpegOutput*>(data)->BeginCapture(); }

void FfmpegOutput::BeginCapture() {
    if (!m_intake.Begin()) return;
    if (obs_output_begin_data_capture(m_output, m_captureFlags)) return;
    // Not expected once can_begin_data_capture agreed; reported as a stop.
    m_intake.Abort();
    if (m_writer.joinable() && m_writer.get_id() != std::this_thread::get_id()) m_writer.join();
    m_file.Discard();
    m_totalBytes = 0;
    Fail("libobs refused to start capturing");
    m_intake.Close();
    obs_output_signal_stop(m_output, OBS_OUTPUT_ERROR);
}

void FfmpegOutput::Stop(uint64_t ts) { m_intake.RequestStop(ts, os_gettime_ns()); }

void FfmpegOutput::RawVideo(video_data* frame) { m_intake.PushVideo(frame, obs_output_get_pause_offset(m_output)); }

void FfmpegOutput::RawAudio(audio_data* frames) { m_intake.PushAudio(frames, obs_output_get_pause_offset(m_output)); }

void FfmpegOutput::WriterMain() {
    os_set_thread_name("ffmpeg-writer");
    // Should libobs ever not emit "starting", capture begins from here.
    if (!m_intake.WaitBegin()) BeginCapture();
    for (;;) {
        VideoItem v;
        AudioItem a;
        const FrameIntake::Take take = m_intake.Next(v, a);
        if (take == FrameIntake::Take::Abort) {
            StopVideoFeeds();
            return;
        }
        if (take == FrameIntake::Take::Force) {
            m_end = End::Force;
            break;
        }
        if (take == FrameIntake::Take::Stop) {
            m_end = End::Stop;
            break;
        }
        if (take == FrameIntake::Take::Idle) continue;
        if (!m_begun) {
            m_splitter.Begin(m_intake.Base());
            m_begun = true;
        }
        const bool ok = take == FrameIntake::Take::Video ? ProcessVideo(v) : ProcessAudio(a);
        if (v.frame) av_frame_free(&v.frame);
        if (!ok) {
            m_end = End::Error;
            break;
        }
        if (m_end == End::Limit) break;
    }
    StopVideoFeeds();
    m_intake.Clear();

    // Finish the last file as on any stop; a forced stop still writes the
    // trailer so what was recorded plays.
    bool ok = m_end != End::Error;
    bool empty = false;
    if (m_file.Opened()) {
        if (m_plan.audio && ok) ok = m_timeline.EncodeUntil(m_file, std::min(m_cutPos, m_timeline.NextPos()), true);
        if (ok && m_file.FramesSent() == 0) {
            // Stopped before anything was recorded: some containers cannot even be
            // read without a packet, so no empty file is left or announced.
            m_file.Discard();
            empty = true;
        } else {
            ok = m_file.Finish() && ok;
            m_finishedBytes += static_cast<uint64_t>(m_file.Bytes());
        }
    }
    m_totalBytes = m_finishedBytes;

    const std::string path = m_file.Path();
    if (empty) {
        if (m_end == End::Limit) EmitLimitReached();
        m_intake.Close();
        obs_output_end_data_capture(m_output);
    } else if (ok && m_file.ErrorCode() == 0) {
        Emit(keys::kSignalFfDeactive, path);
        if (m_end == End::Limit) EmitLimitReached();
        m_intake.Close();
        obs_output_end_data_capture(m_output);
    } else {
        const int code = m_file.ErrorCode() ? m_file.ErrorCode() : OBS_OUTPUT_ERROR;
        const std::string text = m_file.ErrorText().empty() ? "Recording failed" : m_file.ErrorText();
        // What was written before the failure is kept and listed.
        if (m_file.WrotePackets()) Emit(keys::kSignalFfDeactive, path);
        Fail(text.c_str());
        m_intake.Close();
        obs_output_signal_stop(m_output, code);
    }
}

bool FfmpegOutput::ProcessVideo(VideoItem& item) {
    switch (m_splitter.BeforeFrame(item.ts)) {
        case PartSplitter::Step::Skip: return true;
        case PartSplitter::Step::Limit:
            m_end = End::Limit;
            m_limit = "time";
            m_cutPos = PosOf(item.ts);
            return true;
        case PartSplitter::Step::Split:
            if (!SplitAt(item.ts)) return false;
            break;
        case PartSplitter::Step::Write: break;
    }
    const long double sec = static_cast<long double>(item.ts - m_splitter.PartStartTs()) / kNsPerSec;
    const int64_t pts = std::llround(sec * m_plan.timeBase.den / m_plan.timeBase.num);
    if (pts <= m_lastPts) return true;  // a second frame for the same slot
    item.frame->pts = pts;
    if (!m_file.WriteVideo(item.frame)) return false;
    m_lastPts = pts;
    m_lastVideoTs = item.ts;
    m_videoProcessed = true;
    // Audio up to the middle of this frame can no longer move to a later part.
    if (m_plan.audio && !m_timeline.EncodeUntil(m_file, PosOf(item.ts + m_frameNs / 2), false)) return false;
    m_totalBytes = CurrentBytes();
    if (m_splitter.AfterWrite(m_file.Bytes(), CurrentBytes())) {
        m_end = End::Limit;
        m_limit = "size";
        m_cutPos = PosOf(item.ts + m_frameNs);
    }
    return true;
}

bool FfmpegOutput::ProcessAudio(AudioItem& item) {
    const int rate = m_plan.sampleRate;
    if (!m_plan.video) {
        switch (m_splitter.BeforeAudio(m_timeline.NextPos(), m_timeline.PartStart(), rate)) {
            case PartSplitter::Step::Limit:
                m_end = End::Limit;
                m_limit = "time";
                m_cutPos = m_splitter.LimitPos(rate);
                return true;
            case PartSplitter::Step::Split:
                if (!SplitAt(item.ts)) return false;
                break;
            default: break;
        }
    }
    if (!m_timeline.Append(item, PosOf(item.ts))) return false;

    int64_t horizon = INT64_MAX;
    if (m_plan.video) horizon = m_videoProcessed ? PosOf(m_lastVideoTs + m_frameNs / 2) : m_timeline.PartStart();
    if (!m_timeline.EncodeUntil(m_file, horizon, false)) return false;
    m_totalBytes = CurrentBytes();
    if (!m_plan.video && m_splitter.AfterWrite(m_file.Bytes(), CurrentBytes())) {
        m_end = End::Limit;
        m_limit = "size";
        m_cutPos = m_timeline.NextPos();
    }
    return true;
}

bool FfmpegOutput::SplitAt(uint64_t ts) {
    const int64_t cut = m_plan.video ? PosOf(ts) : m_timeline.NextPos();
    if (m_plan.audio && !m_timeline.EncodeUntil(m_file, cut, true)) return false;
    if (!FinishPart()) return false;
    const std::string next = PartPath(m_plan.settings, m_splitter.Part() + 1);
    Emit(keys::kSignalFfOpen, MediaFile::WrittenPath(m_plan, next));
    if (!m_file.Open(m_plan, next)) return false;
    m_splitter.NextPart(ts);
    m_lastPts = -1;
    m_timeline.StartPart(cut);
    m_totalBytes = CurrentBytes();
    return true;
}

bool FfmpegOutput::FinishPart() {
    const bool ok = m_file.Finish();
    m_finishedBytes += static_cast<uint64_t>(m_file.Bytes());
    m_totalBytes = m_finishedBytes;
    if (!ok) return false;
    Emit(keys::kSignalSuccessSubsection, m_file.Path());
    Emit(keys::kSignalFfDeactive, m_file.Path());
    return true;
}

void FfmpegOutput::Fail(const char* text) {
    blog(LOG_WARNING, "[ffmpeg output: '%s'] %s", obs_output_get_name(m_output), text);
    obs_output_set_last_error(m_output, text);
}

void FfmpegOutput::Emit(const char* signal, const std::string& file) {
    calldata_t cd;
    calldata_init(&cd);
    calldata_set_ptr(&cd, "output", m_output);
    calldata_set_string(&cd, "filename", file.c_str());
    signal_handler_signal(obs_output_get_signal_handler(m_output), signal, &cd);
    calldata_free(&cd);
}

void FfmpegOutput::EmitLimitReached() {
    calldata_t cd;
    calldata_init(&cd);
    calldata_set_ptr(&cd, "output", m_output);
    calldata_set_string(&cd, "limit", m_limit);
    signal_handler_signal(obs_output_get_signal_handler(m_output), keys::kSignalLimitReached, &cd);
    calldata_free(&cd);
}

// libobs callbacks.
namespace {

const char* GetName(void*) { return "FFmpeg file output"; }
void* Create(obs_data_t*, obs_output_t* output) { return new FfmpegOutput(output); }
void Destroy(void* data) { delete static_cast<FfmpegOutput*>(data); }
bool StartCb(void* data) { return static_cast<FfmpegOutput*>(data)->Start(); }
void StopCb(void* data, uint64_t ts) { static_cast<FfmpegOutput*>(data)->Stop(ts); }
void RawVideoCb(void* data, video_data* frame) { static_cast<FfmpegOutput*>(data)->RawVideo(frame); }
void RawAudioCb(void* data, audio_data* frames) { static_cast<FfmpegOutput*>(data)->RawAudio(frames); }
uint64_t TotalBytesCb(void* data) { return static_cast<FfmpegOutput*>(data)->TotalBytes(); }
int DroppedCb(void* data) { return static_cast<FfmpegOutput*>(data)->DroppedFrames(); }
void DefaultsCb(obs_data_t* settings) { SetDefaults(settings); }

}  // namespace

void RegisterFfmpegOutput() {
    obs_output_info info = {};
    info.id = kOutputId;
    info.flags = OBS_OUTPUT_AV | OBS_OUTPUT_CAN_PAUSE;
    info.get_name = GetName;
    info.create = Create;
    info.destroy = Destroy;
    info.start = StartCb;
    info.stop = StopCb;
    info.raw_video = RawVideoCb;
    info.raw_audio = RawAudioCb;
    info.get_total_bytes = TotalBytesCb;
    info.get_dropped_frames = DroppedCb;
    info.get_defaults = DefaultsCb;
    obs_register_output(&info);
}

}  // namespace ombrilo::capture_ffmpeg
