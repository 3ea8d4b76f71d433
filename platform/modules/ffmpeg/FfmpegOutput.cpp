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

FfmpegOutput::FfmpegOutput(obs_output_t* output) : output_(output) {
    signal_handler_t* sh = obs_output_get_signal_handler(output);
    signal_handler_add(sh, "void ffdeactive(ptr output, string filename)");
    signal_handler_add(sh, "void successSubsection(ptr output, string filename)");
}

FfmpegOutput::~FfmpegOutput() {
    {
        std::lock_guard<std::mutex> lock(m_);
        // libobs stops an active output before destroying it; this only guards
        // against a writer that is still running for any other reason.
        if (!writerDone_) {
            stopRequested_ = true;
            force_ = true;
        }
    }
    cv_.notify_all();
    if (writer_.joinable()) writer_.join();
    if (startingHooked_)
        signal_handler_disconnect(obs_output_get_signal_handler(output_), "starting", OnStarting, this);
    ClearQueues();
    if (fifo_) av_audio_fifo_free(fifo_);
    av_buffer_pool_uninit(&pool_);
}

void FfmpegOutput::ClearQueues() {
    for (VideoItem& v : video_) av_frame_free(&v.frame);
    video_.clear();
    audio_.clear();
}

uint64_t FfmpegOutput::CurrentBytes() const { return finishedBytes_ + static_cast<uint64_t>(file_.Bytes()); }

int64_t FfmpegOutput::PosOf(uint64_t ts) const {
    const auto diff = static_cast<int64_t>(ts - base_);
    return std::llround(static_cast<long double>(diff) * plan_.sampleRate / kNsPerSec);
}

bool FfmpegOutput::Start() {
    if (writer_.joinable()) {
        if (!writerDone_) {
            obs_output_set_last_error(output_, "The previous recording is still being finished");
            return false;
        }
        writer_.join();
    }
    {
        std::lock_guard<std::mutex> lock(m_);
        ClearQueues();
        stopRequested_ = force_ = abort_ = false;
        stopTs_ = stopRequestedAt_ = 0;
        videoSeen_ = false;
        lastVideoRawTs_ = audioEndRawTs_ = audioEndTs_ = 0;
    }
    obs_output_set_last_error(output_, nullptr);
    totalBytes_ = 0;
    dropped_ = 0;
    finishedBytes_ = 0;
    part_ = 1;
    haveBase_ = false;
    videoProcessed_ = false;
    lastPts_ = -1;
    splitPending_ = false;
    end_ = End::None;
    cutPos_ = INT64_MAX;
    fifoStartPos_ = audioNextPos_ = partAudioStart_ = 0;
    if (fifo_) {
        av_audio_fifo_free(fifo_);
        fifo_ = nullptr;
    }
    av_buffer_pool_uninit(&pool_);

    obs_data_t* data = obs_output_get_settings(output_);
    plan_ = MediaPlan{};
    plan_.settings = ReadSettings(data);
    obs_data_release(data);

    obs_video_info ovi = {};
    video_t* video = obs_output_video(output_);
    const video_output_info* vi = video ? video_output_get_info(video) : nullptr;
    if (plan_.settings.needVideo && (!vi || !obs_get_video_info(&ovi))) {
        obs_output_set_last_error(output_, "No video to record");
        return false;
    }
    obs_audio_info oai = {};
    const bool haveAudio = obs_get_audio_info(&oai);
    if (vi) {
        const OutputSettings& s = plan_.settings;
        const bool scaled = s.scaleWidth > 0 && s.scaleHeight > 0;
        // Scaling is libobs's; an odd size is cropped by one line, not scaled.
        plan_.srcWidth = scaled ? EvenDown(s.scaleWidth) : static_cast<int>(vi->width);
        plan_.srcHeight = scaled ? EvenDown(s.scaleHeight) : static_cast<int>(vi->height);
        plan_.width = EvenDown(plan_.srcWidth);
        plan_.height = EvenDown(plan_.srcHeight);
        plan_.srcNv12Allowed = !scaled && vi->format == VIDEO_FORMAT_NV12;
        plan_.timeBase = AVRational{static_cast<int>(vi->fps_den), static_cast<int>(vi->fps_num)};
        frameNs_ = kNsPerSec * vi->fps_den / std::max<uint32_t>(1, vi->fps_num);
        plan_.colorSpace = ColorSpaceFor(ovi.colorspace);
        plan_.colorPrimaries = PrimariesFor(ovi.colorspace);
        plan_.colorTrc = TrcFor(ovi.colorspace);
        plan_.colorRange = ovi.range == VIDEO_RANGE_FULL ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    }
    std::string error;
    if (!PreparePlan(plan_, haveAudio ? static_cast<int>(oai.samples_per_sec) : 48000,
                     haveAudio ? static_cast<int>(get_audio_channels(oai.speakers)) : 2, error)) {
        obs_output_set_last_error(output_, error.c_str());
        return false;
    }
    if (plan_.audio && !haveAudio) {
        obs_output_set_last_error(output_, "No audio to record");
        return false;
    }
    // libobs delivers raw audio only once video has started, so an audio-only
    // recording still connects to video and ignores the frames.
    const uint32_t flags = plan_.audio ? OBS_OUTPUT_AV : OBS_OUTPUT_VIDEO;
    if (!obs_output_can_begin_data_capture(output_, flags)) {
        obs_output_set_last_error(output_, "The output cannot capture now");
        return false;
    }

    if (!file_.Open(plan_, plan_.settings.url)) {
        obs_output_set_last_error(output_, file_.ErrorText().c_str());
        return false;
    }
    totalBytes_ = file_.Bytes();

    if (plan_.video) {
        video_scale_info conv = {};
        conv.format = plan_.srcFormat == AV_PIX_FMT_NV12 ? VIDEO_FORMAT_NV12 : VIDEO_FORMAT_I420;
        conv.width = static_cast<uint32_t>(plan_.srcWidth);
        conv.height = static_cast<uint32_t>(plan_.srcHeight);
        // The encoder may have settled on another matrix than the canvas uses.
        conv.range = plan_.colorRange == AVCOL_RANGE_JPEG ? VIDEO_RANGE_FULL : VIDEO_RANGE_PARTIAL;
        conv.colorspace = plan_.colorSpace == AVCOL_SPC_SMPTE170M                                 ? VIDEO_CS_601
                          : plan_.colorSpace == AVCOL_SPC_BT709 && ovi.colorspace == VIDEO_CS_601 ? VIDEO_CS_709
                                                                                                  : ovi.colorspace;
        obs_output_set_video_conversion(output_, &conv);
        poolFrameSize_ = av_image_get_buffer_size(plan_.srcFormat, plan_.srcWidth, plan_.srcHeight, 32);
        pool_ = av_buffer_pool_init(static_cast<size_t>(poolFrameSize_), av_buffer_alloc);
        const uint32_t fps = std::max<uint32_t>(1, vi->fps_num / std::max<uint32_t>(1, vi->fps_den));
        const size_t byMemory = (256u << 20) / static_cast<size_t>(std::max(1, poolFrameSize_));
        maxQueuedFrames_ = std::clamp<size_t>(byMemory, fps / 2 + 1, 2 * fps);
    }
    if (plan_.audio) {
        audio_convert_info conv = {};
        conv.samples_per_sec = static_cast<uint32_t>(plan_.sampleRate);
        conv.format = ObsAudioFormat(plan_.sampleFormat);
        conv.speakers = SpeakersFor(plan_.channels);
        obs_output_set_audio_conversion(output_, &conv);
        const bool planar = av_sample_fmt_is_planar(plan_.sampleFormat);
        audioPlanes_ = planar ? plan_.channels : 1;
        audioBytesPerSample_ = av_get_bytes_per_sample(plan_.sampleFormat) * (planar ? 1 : plan_.channels);
        fifo_ = av_audio_fifo_alloc(plan_.sampleFormat, plan_.channels, 4096);
    }

    // Capture begins in our own "starting" handler: libobs emits "starting"
    // once start has returned, and receivers expect it before "start", which
    // begin_data_capture emits. It still runs inside obs_output_start, so a
    // stop that follows at once finds the output active. Connected at the
    // first start, it runs after the handlers the engine connected at creation.
    if (!startingHooked_) {
        signal_handler_connect(obs_output_get_signal_handler(output_), "starting", OnStarting, this);
        startingHooked_ = true;
    }
    {
        std::lock_guard<std::mutex> lock(m_);
        beginPending_ = true;
    }
    captureFlags_ = flags;
    // libobs's threads read these copies; the plan belongs to the writer.
    wantVideo_ = plan_.video;
    srcFormat_ = plan_.srcFormat;
    srcWidth_ = plan_.srcWidth;
    srcHeight_ = plan_.srcHeight;
    audioRate_ = plan_.sampleRate;
    writerDone_ = false;
    writer_ = std::thread(&FfmpegOutput::WriterMain, this);
    return true;
}

void FfmpegOutput::OnStarting(void* data, calldata_t*) { static_cast<FfmpegOutput*>(data)->BeginCapture(); }

void FfmpegOutput::BeginCapture() {
    {
        std::lock_guard<std::mutex> lock(m_);
        if (!beginPending_) return;
        beginPending_ = false;
        // The recording starts now: libobs also hands over a few frames rendered
        // earlier and, when its audio buffering has grown, up to about a second
        // of older audio.
        beginTs_ = os_gettime_ns();
    }
    cv_.notify_all();
    if (obs_output_begin_data_capture(output_, captureFlags_)) return;
    // Not expected once can_begin_data_capture agreed; reported as a stop.
    {
        std::lock_guard<std::mutex> lock(m_);
        abort_ = true;
    }
    cv_.notify_all();
    if (writer_.joinable() && writer_.get_id() != std::this_thread::get_id()) writer_.join();
    file_.Discard();
    totalBytes_ = 0;
    obs_output_set_last_error(output_, "libobs refused to start capturing");
    writerDone_ = true;
    obs_output_signal_stop(output_, OBS_OUTPUT_ERROR);
}

void FfmpegOutput::Stop(uint64_t ts) {
    {
        std::lock_guard<std::mutex> lock(m_);
        if (writerDone_) return;
        stopRequested_ = true;
        stopRequestedAt_ = os_gettime_ns();
        if (ts == 0)
            force_ = true;
        else
            stopTs_ = ts;
    }
    cv_.notify_all();
}

void FfmpegOutput::RawVideo(video_data* frame) {
    if (!wantVideo_) return;
    const uint64_t offset = obs_output_get_pause_offset(output_);
    AVFrame* f = av_frame_alloc();
    if (!f) return;
    f->format = srcFormat_;
    f->width = srcWidth_;
    f->height = srcHeight_;
    f->buf[0] = av_buffer_pool_get(pool_);
    if (!f->buf[0]) {
        av_frame_free(&f);
        ++dropped_;
        return;
    }
    av_image_fill_arrays(f->data, f->linesize, f->buf[0]->data, srcFormat_, srcWidth_, srcHeight_, 32);
    const uint8_t* src[4] = {frame->data[0], frame->data[1], frame->data[2], frame->data[3]};
    const int srcLines[4] = {static_cast<int>(frame->linesize[0]), static_cast<int>(frame->linesize[1]),
                             static_cast<int>(frame->linesize[2]), static_cast<int>(frame->linesize[3])};
    av_image_copy(f->data, f->linesize, src, srcLines, srcFormat_, srcWidth_, srcHeight_);

    {
        std::lock_guard<std::mutex> lock(m_);
        lastVideoRawTs_ = frame->timestamp;
        videoSeen_ = true;
        if ((stopRequested_ && frame->timestamp >= stopTs_) || writerDone_) {
            av_frame_free(&f);
        } else if (video_.size() >= maxQueuedFrames_) {
            // The writer is behind: drop rather than grow without bound.
            av_frame_free(&f);
            ++dropped_;
        } else {
            video_.push_back(VideoItem{f, frame->timestamp, frame->timestamp - offset});
        }
    }
    cv_.notify_one();
}

void FfmpegOutput::RawAudio(audio_data* frames) {
    const uint64_t offset = obs_output_get_pause_offset(output_);
    AudioItem item;
    item.frames = frames->frames;
    item.rawTs = frames->timestamp;
    item.ts = frames->timestamp - offset;
    const size_t planeBytes = static_cast<size_t>(frames->frames) * audioBytesPerSample_;
    item.data.resize(planeBytes * audioPlanes_);
    for (int p = 0; p < audioPlanes_; ++p) {
        if (frames->data[p]) std::memcpy(item.data.data() + p * planeBytes, frames->data[p], planeBytes);
    }
    const uint64_t dur = static_cast<uint64_t>(frames->frames) * kNsPerSec / static_cast<uint64_t>(audioRate_);
    {
        std::lock_guard<std::mutex> lock(m_);
        audioEndRawTs_ = item.rawTs + dur;
        audioEndTs_ = item.ts + dur;
        if (writerDone_) return;
        if (audio_.size() >= kMaxAudioBlocks) audio_.pop_front();
        audio_.push_back(std::move(item));
    }
    cv_.notify_one();
}

bool FfmpegOutput::StopReached() const {
    const bool videoDone = !plan_.video || (videoSeen_ && lastVideoRawTs_ >= stopTs_ && video_.empty());
    const bool audioDone = !plan_.audio || (audioEndRawTs_ >= stopTs_ && audio_.empty());
    return videoDone && audioDone;
}

bool FfmpegOutput::NextItem(std::unique_lock<std::mutex>&, VideoItem& v, AudioItem& a, bool& isVideo) {
    bool draining = false;
    if (stopRequested_) {
        while (!video_.empty() && video_.front().rawTs >= stopTs_) {
            av_frame_free(&video_.front().frame);
            video_.pop_front();
        }
        while (!audio_.empty() && audio_.front().rawTs >= stopTs_) audio_.pop_front();
        draining = StopReached() || os_gettime_ns() - stopRequestedAt_ > kStopWaitNs;
    }
    if (!haveBase_) {
        // The recording starts when capture began. libobs also hands over a few
        // frames rendered before that, and, once its audio buffering has grown,
        // older audio: both are left out. Audio that starts late is placed by its
        // timestamps (silence before it), so it stays in sync.
        if (plan_.video) {
            while (!video_.empty() && video_.front().ts < beginTs_) {
                av_frame_free(&video_.front().frame);
                video_.pop_front();
            }
            if (!video_.empty()) {
                base_ = partStartTs_ = video_.front().ts;
                haveBase_ = true;
            } else if (draining) {
                base_ = partStartTs_ = beginTs_;
                haveBase_ = true;
            } else {
                return false;
            }
        } else {
            base_ = partStartTs_ = beginTs_;
            haveBase_ = true;
        }
    }
    const bool hv = !video_.empty();
    const bool ha = !audio_.empty();
    if (!hv && !ha) return false;

    bool takeVideo;
    if (plan_.video && plan_.audio) {
        if (hv && ha) {
            takeVideo = video_.front().ts <= audio_.front().ts;
        } else if (hv) {
            // A frame waits until the audio before it is in, so a split lands
            // between the right samples; unless audio has stalled.
            takeVideo = draining || audioEndTs_ >= video_.front().ts || video_.size() >= maxQueuedFrames_ / 2;
            if (!takeVideo) return false;
        } else {
            takeVideo = false;
        }
    } else {
        takeVideo = hv;
    }

    if (takeVideo) {
        v = video_.front();
        video_.pop_front();
        isVideo = true;
    } else {
        a = std::move(audio_.front());
        audio_.pop_front();
        isVideo = false;
        if (stopRequested_ && !force_) {
            // The block that spans the stop time keeps only what came before it.
            const uint64_t end = a.rawTs + static_cast<uint64_t>(a.frames) * kNsPerSec / plan_.sampleRate;
            if (end > stopTs_) a.frames = static_cast<uint32_t>((stopTs_ - a.rawTs) * plan_.sampleRate / kNsPerSec);
        }
    }
    return true;
}

void FfmpegOutput::WriterMain() {
    std::unique_lock<std::mutex> lock(m_);
    // Should libobs ever not emit "starting", capture begins from here.
    if (!cv_.wait_for(lock, std::chrono::seconds(1), [&] { return !beginPending_ || abort_; })) {
        lock.unlock();
        BeginCapture();
        lock.lock();
    }
    for (;;) {
        if (abort_) {
            ClearQueues();
            return;
        }
        if (force_) {
            end_ = End::Force;
            break;
        }
        VideoItem v;
        AudioItem a;
        bool isVideo = false;
        if (!NextItem(lock, v, a, isVideo)) {
            if (stopRequested_ && (StopReached() || os_gettime_ns() - stopRequestedAt_ > kStopWaitNs)) {
                end_ = End::Stop;
                break;
            }
            cv_.wait_for(lock, std::chrono::milliseconds(50));
            continue;
        }
        lock.unlock();
        const bool ok = isVideo ? ProcessVideo(v) : ProcessAudio(a);
        if (v.frame) av_frame_free(&v.frame);
        lock.lock();
        if (!ok) {
            end_ = End::Error;
            break;
        }
        if (end_ == End::Limit) break;
    }
    ClearQueues();
    lock.unlock();

    // Finish the last file as on any stop; a forced stop still writes the
    // trailer so what was recorded plays.
    bool ok = end_ != End::Error;
    bool empty = false;
    if (file_.Opened()) {
        if (plan_.audio && ok) ok = EncodeAudio(std::min(cutPos_, audioNextPos_), true);
        if (ok && file_.FramesSent() == 0) {
            // Stopped before anything was recorded: some containers cannot even be
            // read without a packet, so no empty file is left or announced.
            file_.Discard();
            empty = true;
        } else {
            ok = file_.Finish() && ok;
            finishedBytes_ += static_cast<uint64_t>(file_.Bytes());
        }
    }
    totalBytes_ = finishedBytes_;

    const std::string path = file_.Path();
    if (empty) {
        writerDone_ = true;
        obs_output_end_data_capture(output_);
    } else if (ok && file_.ErrorCode() == 0) {
        Emit(keys::kSignalFfDeactive, path);
        writerDone_ = true;
        obs_output_end_data_capture(output_);
    } else {
        const int code = file_.ErrorCode() ? file_.ErrorCode() : OBS_OUTPUT_ERROR;
        const std::string text = file_.ErrorText().empty() ? "Recording failed" : file_.ErrorText();
        // What was written before the failure is kept and listed.
        if (file_.WrotePackets()) Emit(keys::kSignalFfDeactive, path);
        obs_output_set_last_error(output_, text.c_str());
        writerDone_ = true;
        obs_output_signal_stop(output_, code);
    }
}

bool FfmpegOutput::ProcessVideo(VideoItem& item) {
    const OutputSettings& s = plan_.settings;
    if (!haveBase_) {
        haveBase_ = true;
        base_ = partStartTs_ = std::max(item.ts, beginTs_);
    }
    if (item.ts < partStartTs_) return true;
    if (s.limitDurationMs > 0 && item.ts - base_ >= static_cast<uint64_t>(s.limitDurationMs) * 1000000ULL) {
        end_ = End::Limit;
        cutPos_ = PosOf(item.ts);
        return true;
    }
    if (splitPending_ || (s.subsectionDurationMs > 0 &&
                          item.ts - partStartTs_ >= static_cast<uint64_t>(s.subsectionDurationMs) * 1000000ULL)) {
        if (!SplitAt(item.ts)) return false;
    }
    const long double sec = static_cast<long double>(item.ts - partStartTs_) / kNsPerSec;
    const int64_t pts = std::llround(sec * plan_.timeBase.den / plan_.timeBase.num);
    if (pts <= lastPts_) return true;  // a second frame for the same slot
    item.frame->pts = pts;
    if (!file_.WriteVideo(item.frame)) return false;
    lastPts_ = pts;
    lastVideoTs_ = item.ts;
    videoProcessed_ = true;
    // Audio up to the middle of this frame can no longer move to a later part.
    if (plan_.audio && !EncodeAudio(PosOf(item.ts + frameNs_ / 2), false)) return false;
    totalBytes_ = CurrentBytes();

    if (s.subsectionFileSizeMiB > 0 && file_.Bytes() >= s.subsectionFileSizeMiB * 1048576) splitPending_ = true;
    if (s.limitFileSizeMiB > 0 && CurrentBytes() >= static_cast<uint64_t>(s.limitFileSizeMiB) * 1048576ULL) {
        end_ = End::Limit;
        cutPos_ = PosOf(item.ts + frameNs_);
    }
    return true;
}

bool FfmpegOutput::ProcessAudio(AudioItem& item) {
    const OutputSettings& s = plan_.settings;
    if (!haveBase_) {
        if (plan_.video) return true;  // before the first frame there is nothing to sync to
        haveBase_ = true;
        base_ = partStartTs_ = std::max(item.ts, beginTs_);
    }
    const int rate = plan_.sampleRate;
    if (!plan_.video) {
        // Audio-only recordings split and stop at block boundaries.
        if (s.limitDurationMs > 0) {
            const int64_t limitPos = s.limitDurationMs * rate / 1000;
            if (audioNextPos_ >= limitPos) {
                end_ = End::Limit;
                cutPos_ = limitPos;
                return true;
            }
        }
        if (splitPending_ ||
            (s.subsectionDurationMs > 0 && audioNextPos_ - partAudioStart_ >= s.subsectionDurationMs * rate / 1000)) {
            if (!SplitAt(item.ts)) return false;
        }
    }

    const int64_t pos = PosOf(item.ts);
    int64_t skip = 0;
    const int64_t tolerance = rate / 1000;  // libobs's own rounding stays inside this
    const int64_t delta = pos - audioNextPos_;
    if (delta > tolerance) {
        // A hole in the audio: fill it so that later samples keep their time.
        std::vector<uint8_t> silence(static_cast<size_t>(std::min<int64_t>(delta, rate)) * audioBytesPerSample_ *
                                     audioPlanes_);
        int64_t left = delta;
        while (left > 0) {
            const int n = static_cast<int>(std::min<int64_t>(left, rate));
            std::vector<void*> planes(audioPlanes_);
            for (int p = 0; p < audioPlanes_; ++p)
                planes[p] = silence.data() + static_cast<size_t>(p) * n * audioBytesPerSample_;
            av_samples_set_silence(reinterpret_cast<uint8_t**>(planes.data()), 0, n, plan_.channels,
                                   plan_.sampleFormat);
            if (av_audio_fifo_write(fifo_, planes.data(), n) < n) return false;
            audioNextPos_ += n;
            left -= n;
        }
    } else if (delta < -tolerance) {
        skip = -delta;  // overlap with what is already there
    }
    if (skip < item.frames) {
        const int n = static_cast<int>(item.frames - skip);
        const size_t planeBytes = static_cast<size_t>(item.frames) * audioBytesPerSample_;
        std::vector<void*> planes(audioPlanes_);
        for (int p = 0; p < audioPlanes_; ++p)
            planes[p] = item.data.data() + p * planeBytes + static_cast<size_t>(skip) * audioBytesPerSample_;
        if (av_audio_fifo_write(fifo_, planes.data(), n) < n) return false;
        audioNextPos_ += n;
    }

    int64_t horizon = INT64_MAX;
    if (plan_.video) horizon = videoProcessed_ ? PosOf(lastVideoTs_ + frameNs_ / 2) : partAudioStart_;
    if (!EncodeAudio(horizon, false)) return false;
    totalBytes_ = CurrentBytes();

    if (!plan_.video) {
        if (s.subsectionFileSizeMiB > 0 && file_.Bytes() >= s.subsectionFileSizeMiB * 1048576) splitPending_ = true;
        if (s.limitFileSizeMiB > 0 && CurrentBytes() >= static_cast<uint64_t>(s.limitFileSizeMiB) * 1048576ULL) {
            end_ = End::Limit;
            cutPos_ = audioNextPos_;
        }
    }
    return true;
}

bool FfmpegOutput::EncodeAudio(int64_t untilPos, bool final) {
    const int frameSize = file_.AudioFrameSize();
    const bool smallLast =
        plan_.audioCodec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    for (;;) {
        const int64_t end = std::min<int64_t>(fifoStartPos_ + av_audio_fifo_size(fifo_), untilPos);
        const int64_t avail = end - fifoStartPos_;
        int n;
        if (avail >= frameSize)
            n = frameSize;
        else if (final && avail > 0)
            n = static_cast<int>(avail);
        else
            break;
        AVFrame* f = av_frame_alloc();
        if (!f) return false;
        f->format = plan_.sampleFormat;
        f->sample_rate = plan_.sampleRate;
        av_channel_layout_default(&f->ch_layout, plan_.channels);
        f->nb_samples = (n < frameSize && !smallLast) ? frameSize : n;
        if (av_frame_get_buffer(f, 0) < 0) {
            av_frame_free(&f);
            return false;
        }
        if (f->nb_samples > n) av_samples_set_silence(f->data, 0, f->nb_samples, plan_.channels, plan_.sampleFormat);
        av_audio_fifo_read(fifo_, reinterpret_cast<void**>(f->data), n);
        f->pts = fifoStartPos_ - partAudioStart_;
        fifoStartPos_ += n;
        const bool ok = file_.WriteAudio(f);
        av_frame_free(&f);
        if (!ok) return false;
    }
    return true;
}

bool FfmpegOutput::SplitAt(uint64_t ts) {
    const int64_t cut = plan_.video ? PosOf(ts) : audioNextPos_;
    if (plan_.audio && !EncodeAudio(cut, true)) return false;
    if (!FinishPart()) return false;
    ++part_;
    if (!file_.Open(plan_, PartPath(plan_.settings, part_))) return false;
    partStartTs_ = ts;
    lastPts_ = -1;
    splitPending_ = false;
    partAudioStart_ = std::max(cut, fifoStartPos_);
    totalBytes_ = CurrentBytes();
    return true;
}

bool FfmpegOutput::FinishPart() {
    const bool ok = file_.Finish();
    finishedBytes_ += static_cast<uint64_t>(file_.Bytes());
    totalBytes_ = finishedBytes_;
    if (!ok) return false;
    Emit(keys::kSignalSuccessSubsection, file_.Path());
    Emit(keys::kSignalFfDeactive, file_.Path());
    return true;
}

void FfmpegOutput::Emit(const char* signal, const std::string& file) {
    calldata_t cd;
    calldata_init(&cd);
    calldata_set_ptr(&cd, "output", output_);
    calldata_set_string(&cd, "filename", file.c_str());
    signal_handler_signal(obs_output_get_signal_handler(output_), signal, &cd);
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
