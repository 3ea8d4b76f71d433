#include "platform/modules/ffmpeg/FfmpegOutput.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
}

#include <util/platform.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/modules/ModuleKeys.h"

namespace ombrilo::capture_ffmpeg {
namespace {

constexpr uint64_t kNsPerSec = 1000000000ULL;
// How long a stop waits for libobs to deliver the frames up to the stop time.
constexpr uint64_t kStopWaitNs = 3 * kNsPerSec;
// Audio kept while the writer is behind; beyond it the oldest block goes
// (the timeline fills the hole with silence, so sync survives).
constexpr size_t kMaxAudioBlocks = 1500;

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
}

FfmpegOutput::~FfmpegOutput() {
    {
        std::lock_guard<std::mutex> lock(m_m);
        // libobs stops an active output before destroying it; this only guards
        // against a writer that is still running for any other reason.
        if (!m_writerDone) {
            m_stopRequested = true;
            m_force = true;
        }
    }
    m_cv.notify_all();
    if (m_writer.joinable()) m_writer.join();
    if (m_startingHooked)
        signal_handler_disconnect(obs_output_get_signal_handler(m_output), "starting", OnStarting, this);
    ClearQueues();
    if (m_fifo) av_audio_fifo_free(m_fifo);
    av_buffer_pool_uninit(&m_pool);
}

void FfmpegOutput::ClearQueues() {
    for (VideoItem& v : m_video) av_frame_free(&v.frame);
    m_video.clear();
    m_audio.clear();
}

uint64_t FfmpegOutput::CurrentBytes() const { return m_finishedBytes + static_cast<uint64_t>(m_file.Bytes()); }

int64_t FfmpegOutput::PosOf(uint64_t ts) const {
    const auto diff = static_cast<int64_t>(ts - m_base);
    return std::llround(static_cast<long double>(diff) * m_plan.sampleRate / kNsPerSec);
}

bool FfmpegOutput::Start() {
    if (m_writer.joinable()) {
        if (!m_writerDone) {
            obs_output_set_last_error(m_output, "The previous recording is still being finished");
            return false;
        }
        m_writer.join();
    }
    {
        std::lock_guard<std::mutex> lock(m_m);
        ClearQueues();
        m_stopRequested = m_force = m_abort = false;
        m_stopTs = m_stopRequestedAt = 0;
        m_videoSeen = false;
        m_lastVideoRawTs = m_audioEndRawTs = m_audioEndTs = 0;
    }
    obs_output_set_last_error(m_output, nullptr);
    m_totalBytes = 0;
    m_dropped = 0;
    m_finishedBytes = 0;
    m_part = 1;
    m_haveBase = false;
    m_videoProcessed = false;
    m_lastPts = -1;
    m_splitPending = false;
    m_end = End::None;
    m_cutPos = INT64_MAX;
    m_fifoStartPos = m_audioNextPos = m_partAudioStart = 0;
    if (m_fifo) {
        av_audio_fifo_free(m_fifo);
        m_fifo = nullptr;
    }
    av_buffer_pool_uninit(&m_pool);

    obs_data_t* data = obs_output_get_settings(m_output);
    m_plan = MediaPlan{};
    m_plan.settings = ReadSettings(data);
    obs_data_release(data);

    obs_video_info ovi = {};
    video_t* video = obs_output_video(m_output);
    const video_output_info* vi = video ? video_output_get_info(video) : nullptr;
    if (m_plan.settings.needVideo && (!vi || !obs_get_video_info(&ovi))) {
        obs_output_set_last_error(m_output, "No video to record");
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
        obs_output_set_last_error(m_output, error.c_str());
        return false;
    }
    if (m_plan.audio && !haveAudio) {
        obs_output_set_last_error(m_output, "No audio to record");
        return false;
    }
    // libobs delivers raw audio only once video has started, so an audio-only
    // recording still connects to video and ignores the frames.
    const uint32_t flags = m_plan.audio ? OBS_OUTPUT_AV : OBS_OUTPUT_VIDEO;
    if (!obs_output_can_begin_data_capture(m_output, flags)) {
        obs_output_set_last_error(m_output, "The output cannot capture now");
        return false;
    }

    if (!m_file.Open(m_plan, m_plan.settings.url)) {
        obs_output_set_last_error(m_output, m_file.ErrorText().c_str());
        return false;
    }
    m_totalBytes = m_file.Bytes();

    if (m_plan.video) {
        video_scale_info conv = {};
        conv.format = m_plan.srcFormat == AV_PIX_FMT_NV12 ? VIDEO_FORMAT_NV12 : VIDEO_FORMAT_I420;
        conv.width = static_cast<uint32_t>(m_plan.srcWidth);
        conv.height = static_cast<uint32_t>(m_plan.srcHeight);
        // The encoder may have settled on another matrix than the canvas uses.
        conv.range = m_plan.colorRange == AVCOL_RANGE_JPEG ? VIDEO_RANGE_FULL : VIDEO_RANGE_PARTIAL;
        conv.colorspace = m_plan.colorSpace == AVCOL_SPC_SMPTE170M                                 ? VIDEO_CS_601
                          : m_plan.colorSpace == AVCOL_SPC_BT709 && ovi.colorspace == VIDEO_CS_601 ? VIDEO_CS_709
                                                                                                   : ovi.colorspace;
        obs_output_set_video_conversion(m_output, &conv);
        m_poolFrameSize = av_image_get_buffer_size(m_plan.srcFormat, m_plan.srcWidth, m_plan.srcHeight, 32);
        m_pool = av_buffer_pool_init(static_cast<size_t>(m_poolFrameSize), av_buffer_alloc);
        const uint32_t fps = std::max<uint32_t>(1, vi->fps_num / std::max<uint32_t>(1, vi->fps_den));
        const size_t byMemory = (256u << 20) / static_cast<size_t>(std::max(1, m_poolFrameSize));
        m_maxQueuedFrames = std::clamp<size_t>(byMemory, fps / 2 + 1, 2 * fps);
    }
    if (m_plan.audio) {
        audio_convert_info conv = {};
        conv.samples_per_sec = static_cast<uint32_t>(m_plan.sampleRate);
        conv.format = ObsAudioFormat(m_plan.sampleFormat);
        conv.speakers = SpeakersFor(m_plan.channels);
        obs_output_set_audio_conversion(m_output, &conv);
        const bool planar = av_sample_fmt_is_planar(m_plan.sampleFormat);
        m_audioPlanes = planar ? m_plan.channels : 1;
        m_audioBytesPerSample = av_get_bytes_per_sample(m_plan.sampleFormat) * (planar ? 1 : m_plan.channels);
        m_fifo = av_audio_fifo_alloc(m_plan.sampleFormat, m_plan.channels, 4096);
    }

    // Capture begins in our own "starting" handler: libobs emits "starting"
    // once start has returned, and receivers expect it before "start", which
    // begin_data_capture emits. It still runs inside obs_output_start, so a
    // stop that follows at once finds the output active. Connected at the
    // first start, it runs after the handlers the engine connected at creation.
    if (!m_startingHooked) {
        signal_handler_connect(obs_output_get_signal_handler(m_output), "starting", OnStarting, this);
        m_startingHooked = true;
    }
    {
        std::lock_guard<std::mutex> lock(m_m);
        m_beginPending = true;
    }
    m_captureFlags = flags;
    // libobs's threads read these copies; the plan belongs to the writer.
    m_wantVideo = m_plan.video;
    m_srcFormat = m_plan.srcFormat;
    m_srcWidth = m_plan.srcWidth;
    m_srcHeight = m_plan.srcHeight;
    m_audioRate = m_plan.sampleRate;
    m_writerDone = false;
    m_writer = std::thread(&FfmpegOutput::WriterMain, this);
    return true;
}

void FfmpegOutput::OnStarting(void* data, calldata_t*) { static_cast<FfmpegOutput*>(data)->BeginCapture(); }

void FfmpegOutput::BeginCapture() {
    {
        std::lock_guard<std::mutex> lock(m_m);
        if (!m_beginPending) return;
        m_beginPending = false;
        // The recording starts now: libobs also hands over a few frames rendered
        // earlier and, when its audio buffering has grown, up to about a second
        // of older audio.
        m_beginTs = os_gettime_ns();
    }
    m_cv.notify_all();
    if (obs_output_begin_data_capture(m_output, m_captureFlags)) return;
    // Not expected once can_begin_data_capture agreed; reported as a stop.
    {
        std::lock_guard<std::mutex> lock(m_m);
        m_abort = true;
    }
    m_cv.notify_all();
    if (m_writer.joinable() && m_writer.get_id() != std::this_thread::get_id()) m_writer.join();
    m_file.Discard();
    m_totalBytes = 0;
    obs_output_set_last_error(m_output, "libobs refused to start capturing");
    m_writerDone = true;
    obs_output_signal_stop(m_output, OBS_OUTPUT_ERROR);
}

void FfmpegOutput::Stop(uint64_t ts) {
    {
        std::lock_guard<std::mutex> lock(m_m);
        if (m_writerDone) return;
        m_stopRequested = true;
        m_stopRequestedAt = os_gettime_ns();
        if (ts == 0)
            m_force = true;
        else
            m_stopTs = ts;
    }
    m_cv.notify_all();
}

void FfmpegOutput::RawVideo(video_data* frame) {
    if (!m_wantVideo) return;
    const uint64_t offset = obs_output_get_pause_offset(m_output);
    AVFrame* f = av_frame_alloc();
    if (!f) return;
    f->format = m_srcFormat;
    f->width = m_srcWidth;
    f->height = m_srcHeight;
    f->buf[0] = av_buffer_pool_get(m_pool);
    if (!f->buf[0]) {
        av_frame_free(&f);
        ++m_dropped;
        return;
    }
    av_image_fill_arrays(f->data, f->linesize, f->buf[0]->data, m_srcFormat, m_srcWidth, m_srcHeight, 32);
    const uint8_t* src[4] = {frame->data[0], frame->data[1], frame->data[2], frame->data[3]};
    const int srcLines[4] = {static_cast<int>(frame->linesize[0]), static_cast<int>(frame->linesize[1]),
                             static_cast<int>(frame->linesize[2]), static_cast<int>(frame->linesize[3])};
    av_image_copy(f->data, f->linesize, src, srcLines, m_srcFormat, m_srcWidth, m_srcHeight);

    {
        std::lock_guard<std::mutex> lock(m_m);
        m_lastVideoRawTs = frame->timestamp;
        m_videoSeen = true;
        if ((m_stopRequested && frame->timestamp >= m_stopTs) || m_writerDone) {
            av_frame_free(&f);
        } else if (m_video.size() >= m_maxQueuedFrames) {
            // The writer is behind: drop rather than grow without bound.
            av_frame_free(&f);
            ++m_dropped;
        } else {
            m_video.push_back(VideoItem{f, frame->timestamp, frame->timestamp - offset});
        }
    }
    m_cv.notify_one();
}

void FfmpegOutput::RawAudio(audio_data* frames) {
    const uint64_t offset = obs_output_get_pause_offset(m_output);
    AudioItem item;
    item.frames = frames->frames;
    item.rawTs = frames->timestamp;
    item.ts = frames->timestamp - offset;
    const size_t planeBytes = static_cast<size_t>(frames->frames) * m_audioBytesPerSample;
    item.data.resize(planeBytes * m_audioPlanes);
    for (int p = 0; p < m_audioPlanes; ++p) {
        if (frames->data[p]) std::memcpy(item.data.data() + p * planeBytes, frames->data[p], planeBytes);
    }
    const uint64_t dur = static_cast<uint64_t>(frames->frames) * kNsPerSec / static_cast<uint64_t>(m_audioRate);
    {
        std::lock_guard<std::mutex> lock(m_m);
        m_audioEndRawTs = item.rawTs + dur;
        m_audioEndTs = item.ts + dur;
        if (m_writerDone) return;
        if (m_audio.size() >= kMaxAudioBlocks) m_audio.pop_front();
        m_audio.push_back(std::move(item));
    }
    m_cv.notify_one();
}

bool FfmpegOutput::StopReached() const {
    const bool videoDone = !m_plan.video || (m_videoSeen && m_lastVideoRawTs >= m_stopTs && m_video.empty());
    const bool audioDone = !m_plan.audio || (m_audioEndRawTs >= m_stopTs && m_audio.empty());
    return videoDone && audioDone;
}

bool FfmpegOutput::NextItem(std::unique_lock<std::mutex>&, VideoItem& v, AudioItem& a, bool& isVideo) {
    bool draining = false;
    if (m_stopRequested) {
        while (!m_video.empty() && m_video.front().rawTs >= m_stopTs) {
            av_frame_free(&m_video.front().frame);
            m_video.pop_front();
        }
        while (!m_audio.empty() && m_audio.front().rawTs >= m_stopTs) m_audio.pop_front();
        draining = StopReached() || os_gettime_ns() - m_stopRequestedAt > kStopWaitNs;
    }
    if (!m_haveBase) {
        // The recording starts when capture began. libobs also hands over a few
        // frames rendered before that, and, once its audio buffering has grown,
        // older audio: both are left out. Audio that starts late is placed by its
        // timestamps (silence before it), so it stays in sync.
        if (m_plan.video) {
            while (!m_video.empty() && m_video.front().ts < m_beginTs) {
                av_frame_free(&m_video.front().frame);
                m_video.pop_front();
            }
            if (!m_video.empty()) {
                m_base = m_partStartTs = m_video.front().ts;
                m_haveBase = true;
            } else if (draining) {
                m_base = m_partStartTs = m_beginTs;
                m_haveBase = true;
            } else {
                return false;
            }
        } else {
            m_base = m_partStartTs = m_beginTs;
            m_haveBase = true;
        }
    }
    const bool hv = !m_video.empty();
    const bool ha = !m_audio.empty();
    if (!hv && !ha) return false;

    bool takeVideo;
    if (m_plan.video && m_plan.audio) {
        if (hv && ha) {
            takeVideo = m_video.front().ts <= m_audio.front().ts;
        } else if (hv) {
            // A frame waits until the audio before it is in, so a split lands
            // between the right samples; unless audio has stalled.
            takeVideo = draining || m_audioEndTs >= m_video.front().ts || m_video.size() >= m_maxQueuedFrames / 2;
            if (!takeVideo) return false;
        } else {
            takeVideo = false;
        }
    } else {
        takeVideo = hv;
    }

    if (takeVideo) {
        v = m_video.front();
        m_video.pop_front();
        isVideo = true;
    } else {
        a = std::move(m_audio.front());
        m_audio.pop_front();
        isVideo = false;
        if (m_stopRequested && !m_force) {
            // The block that spans the stop time keeps only what came before it.
            const uint64_t end = a.rawTs + static_cast<uint64_t>(a.frames) * kNsPerSec / m_plan.sampleRate;
            if (end > m_stopTs) a.frames = static_cast<uint32_t>((m_stopTs - a.rawTs) * m_plan.sampleRate / kNsPerSec);
        }
    }
    return true;
}

void FfmpegOutput::WriterMain() {
    std::unique_lock<std::mutex> lock(m_m);
    // Should libobs ever not emit "starting", capture begins from here.
    if (!m_cv.wait_for(lock, std::chrono::seconds(1), [&] { return !m_beginPending || m_abort; })) {
        lock.unlock();
        BeginCapture();
        lock.lock();
    }
    for (;;) {
        if (m_abort) {
            ClearQueues();
            return;
        }
        if (m_force) {
            m_end = End::Force;
            break;
        }
        VideoItem v;
        AudioItem a;
        bool isVideo = false;
        if (!NextItem(lock, v, a, isVideo)) {
            if (m_stopRequested && (StopReached() || os_gettime_ns() - m_stopRequestedAt > kStopWaitNs)) {
                m_end = End::Stop;
                break;
            }
            m_cv.wait_for(lock, std::chrono::milliseconds(50));
            continue;
        }
        lock.unlock();
        const bool ok = isVideo ? ProcessVideo(v) : ProcessAudio(a);
        if (v.frame) av_frame_free(&v.frame);
        lock.lock();
        if (!ok) {
            m_end = End::Error;
            break;
        }
        if (m_end == End::Limit) break;
    }
    ClearQueues();
    lock.unlock();

    // Finish the last file as on any stop; a forced stop still writes the
    // trailer so what was recorded plays.
    bool ok = m_end != End::Error;
    bool empty = false;
    if (m_file.Opened()) {
        if (m_plan.audio && ok) ok = EncodeAudio(std::min(m_cutPos, m_audioNextPos), true);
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
        m_writerDone = true;
        obs_output_end_data_capture(m_output);
    } else if (ok && m_file.ErrorCode() == 0) {
        Emit(keys::kSignalFfDeactive, path);
        m_writerDone = true;
        obs_output_end_data_capture(m_output);
    } else {
        const int code = m_file.ErrorCode() ? m_file.ErrorCode() : OBS_OUTPUT_ERROR;
        const std::string text = m_file.ErrorText().empty() ? "Recording failed" : m_file.ErrorText();
        // What was written before the failure is kept and listed.
        if (m_file.WrotePackets()) Emit(keys::kSignalFfDeactive, path);
        obs_output_set_last_error(m_output, text.c_str());
        m_writerDone = true;
        obs_output_signal_stop(m_output, code);
    }
}

bool FfmpegOutput::ProcessVideo(VideoItem& item) {
    const OutputSettings& s = m_plan.settings;
    if (!m_haveBase) {
        m_haveBase = true;
        m_base = m_partStartTs = std::max(item.ts, m_beginTs);
    }
    if (item.ts < m_partStartTs) return true;
    if (s.limitDurationMs > 0 && item.ts - m_base >= static_cast<uint64_t>(s.limitDurationMs) * 1000000ULL) {
        m_end = End::Limit;
        m_cutPos = PosOf(item.ts);
        return true;
    }
    if (m_splitPending || (s.subsectionDurationMs > 0 &&
                           item.ts - m_partStartTs >= static_cast<uint64_t>(s.subsectionDurationMs) * 1000000ULL)) {
        if (!SplitAt(item.ts)) return false;
    }
    const long double sec = static_cast<long double>(item.ts - m_partStartTs) / kNsPerSec;
    const int64_t pts = std::llround(sec * m_plan.timeBase.den / m_plan.timeBase.num);
    if (pts <= m_lastPts) return true;  // a second frame for the same slot
    item.frame->pts = pts;
    if (!m_file.WriteVideo(item.frame)) return false;
    m_lastPts = pts;
    m_lastVideoTs = item.ts;
    m_videoProcessed = true;
    // Audio up to the middle of this frame can no longer move to a later part.
    if (m_plan.audio && !EncodeAudio(PosOf(item.ts + m_frameNs / 2), false)) return false;
    m_totalBytes = CurrentBytes();

    if (s.subsectionFileSizeMiB > 0 && m_file.Bytes() >= s.subsectionFileSizeMiB * 1048576) m_splitPending = true;
    if (s.limitFileSizeMiB > 0 && CurrentBytes() >= static_cast<uint64_t>(s.limitFileSizeMiB) * 1048576ULL) {
        m_end = End::Limit;
        m_cutPos = PosOf(item.ts + m_frameNs);
    }
    return true;
}

bool FfmpegOutput::ProcessAudio(AudioItem& item) {
    const OutputSettings& s = m_plan.settings;
    if (!m_haveBase) {
        if (m_plan.video) return true;  // before the first frame there is nothing to sync to
        m_haveBase = true;
        m_base = m_partStartTs = std::max(item.ts, m_beginTs);
    }
    const int rate = m_plan.sampleRate;
    if (!m_plan.video) {
        // Audio-only recordings split and stop at block boundaries.
        if (s.limitDurationMs > 0) {
            const int64_t limitPos = s.limitDurationMs * rate / 1000;
            if (m_audioNextPos >= limitPos) {
                m_end = End::Limit;
                m_cutPos = limitPos;
                return true;
            }
        }
        if (m_splitPending ||
            (s.subsectionDurationMs > 0 && m_audioNextPos - m_partAudioStart >= s.subsectionDurationMs * rate / 1000)) {
            if (!SplitAt(item.ts)) return false;
        }
    }

    const int64_t pos = PosOf(item.ts);
    int64_t skip = 0;
    const int64_t tolerance = rate / 1000;  // libobs's own rounding stays inside this
    const int64_t delta = pos - m_audioNextPos;
    if (delta > tolerance) {
        // A hole in the audio: fill it so that later samples keep their time.
        std::vector<uint8_t> silence(static_cast<size_t>(std::min<int64_t>(delta, rate)) * m_audioBytesPerSample *
                                     m_audioPlanes);
        int64_t left = delta;
        while (left > 0) {
            const int n = static_cast<int>(std::min<int64_t>(left, rate));
            std::vector<void*> planes(m_audioPlanes);
            for (int p = 0; p < m_audioPlanes; ++p)
                planes[p] = silence.data() + static_cast<size_t>(p) * n * m_audioBytesPerSample;
            av_samples_set_silence(reinterpret_cast<uint8_t**>(planes.data()), 0, n, m_plan.channels,
                                   m_plan.sampleFormat);
            if (av_audio_fifo_write(m_fifo, planes.data(), n) < n) return false;
            m_audioNextPos += n;
            left -= n;
        }
    } else if (delta < -tolerance) {
        skip = -delta;  // overlap with what is already there
    }
    if (skip < item.frames) {
        const int n = static_cast<int>(item.frames - skip);
        const size_t planeBytes = static_cast<size_t>(item.frames) * m_audioBytesPerSample;
        std::vector<void*> planes(m_audioPlanes);
        for (int p = 0; p < m_audioPlanes; ++p)
            planes[p] = item.data.data() + p * planeBytes + static_cast<size_t>(skip) * m_audioBytesPerSample;
        if (av_audio_fifo_write(m_fifo, planes.data(), n) < n) return false;
        m_audioNextPos += n;
    }

    int64_t horizon = INT64_MAX;
    if (m_plan.video) horizon = m_videoProcessed ? PosOf(m_lastVideoTs + m_frameNs / 2) : m_partAudioStart;
    if (!EncodeAudio(horizon, false)) return false;
    m_totalBytes = CurrentBytes();

    if (!m_plan.video) {
        if (s.subsectionFileSizeMiB > 0 && m_file.Bytes() >= s.subsectionFileSizeMiB * 1048576) m_splitPending = true;
        if (s.limitFileSizeMiB > 0 && CurrentBytes() >= static_cast<uint64_t>(s.limitFileSizeMiB) * 1048576ULL) {
            m_end = End::Limit;
            m_cutPos = m_audioNextPos;
        }
    }
    return true;
}

bool FfmpegOutput::EncodeAudio(int64_t untilPos, bool final) {
    const int frameSize = m_file.AudioFrameSize();
    const bool smallLast =
        m_plan.audioCodec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    for (;;) {
        const int64_t end = std::min<int64_t>(m_fifoStartPos + av_audio_fifo_size(m_fifo), untilPos);
        const int64_t avail = end - m_fifoStartPos;
        int n;
        if (avail >= frameSize)
            n = frameSize;
        else if (final && avail > 0)
            n = static_cast<int>(avail);
        else
            break;
        AVFrame* f = av_frame_alloc();
        if (!f) return false;
        f->format = m_plan.sampleFormat;
        f->sample_rate = m_plan.sampleRate;
        av_channel_layout_default(&f->ch_layout, m_plan.channels);
        f->nb_samples = (n < frameSize && !smallLast) ? frameSize : n;
        if (av_frame_get_buffer(f, 0) < 0) {
            av_frame_free(&f);
            return false;
        }
        if (f->nb_samples > n) av_samples_set_silence(f->data, 0, f->nb_samples, m_plan.channels, m_plan.sampleFormat);
        av_audio_fifo_read(m_fifo, reinterpret_cast<void**>(f->data), n);
        f->pts = m_fifoStartPos - m_partAudioStart;
        m_fifoStartPos += n;
        const bool ok = m_file.WriteAudio(f);
        av_frame_free(&f);
        if (!ok) return false;
    }
    return true;
}

bool FfmpegOutput::SplitAt(uint64_t ts) {
    const int64_t cut = m_plan.video ? PosOf(ts) : m_audioNextPos;
    if (m_plan.audio && !EncodeAudio(cut, true)) return false;
    if (!FinishPart()) return false;
    ++m_part;
    if (!m_file.Open(m_plan, PartPath(m_plan.settings, m_part))) return false;
    m_partStartTs = ts;
    m_lastPts = -1;
    m_splitPending = false;
    m_partAudioStart = std::max(cut, m_fifoStartPos);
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

void FfmpegOutput::Emit(const char* signal, const std::string& file) {
    calldata_t cd;
    calldata_init(&cd);
    calldata_set_ptr(&cd, "output", m_output);
    calldata_set_string(&cd, "filename", file.c_str());
    signal_handler_signal(obs_output_get_signal_handler(m_output), signal, &cd);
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
