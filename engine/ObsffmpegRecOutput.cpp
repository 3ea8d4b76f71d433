#include "engine/ObsffmpegRecOutput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "common/Log.h"
#include "engine/CanvasChannels.h"
#include "engine/EngineHelpers.h"
#include "engine/RecordingJournal.h"
#include "engine/VideoPace.h"
#include "platform/media/VaapiFrames.h"
#include "platform/modules/DirectFrames.h"
#include "platform/modules/ModuleKeys.h"

namespace keys = ombrilo::keys;

// ------------------------------------------------------------ rate control

namespace ombrilo::engine {

std::string ChooseRateControl(bool hardware, int codecId) {
    if (hardware) return codecId == AV_CODEC_ID_MPEG2VIDEO ? "abr" : "cqp";
    switch (codecId) {
        case AV_CODEC_ID_MPEG2VIDEO:
        case AV_CODEC_ID_MPEG4:
        case AV_CODEC_ID_MSMPEG4V1:
        case AV_CODEC_ID_MSMPEG4V2:
        case AV_CODEC_ID_MSMPEG4V3:
        case AV_CODEC_ID_FLV1: return "abr";
        default: return "vbr";
    }
}

int CqpQuality(int quality) {
    static const int table[] = {40, 32, 28, 23, 18};
    return table[std::clamp(quality, 1, 5) - 1];
}

void VbrRange(int quality, int& qmin, int& qmax) {
    static const int mins[] = {30, 30, 25, 20, 10};
    static const int maxs[] = {40, 35, 30, 25, 25};
    int i = std::clamp(quality, 1, 5) - 1;
    qmin = mins[i];
    qmax = maxs[i];
}

int32_t AbrBitrate(uint32_t fpsNum, uint32_t fpsDen, int quality, int width, int height) {
    if (fpsDen == 0) return 0;
    const int64_t fps = fpsNum / fpsDen;
    const int64_t kbps = fps * int64_t(quality) * int64_t(width) * int64_t(height) / 35000;
    return static_cast<int32_t>(std::clamp<int64_t>(kbps, INT32_MIN, INT32_MAX));
}

int32_t GopSize(uint32_t fpsNum, uint32_t fpsDen) {
    return fpsDen == 0 ? 0 : static_cast<int32_t>(fpsNum / fpsDen) * 10;
}

std::vector<std::string> HwEncoderCandidates(int codecId, bool amf, bool qsv) {
    // VA-API (Intel and AMD) first, then NVIDIA's; Quick Sync and AMF only
    // where their runtime loads.
    std::vector<std::string> names;
    const char* base = nullptr;
    switch (codecId) {
        case AV_CODEC_ID_H264: base = "h264"; break;
        case AV_CODEC_ID_HEVC: base = "hevc"; break;
        case AV_CODEC_ID_MPEG2VIDEO: base = "mpeg2"; break;
        case AV_CODEC_ID_MJPEG: base = "mjpeg"; break;
        case AV_CODEC_ID_VP9: base = "vp9"; break;
        default: return names;
    }
    const std::string b = base;
    names.push_back(b + "_vaapi");
    const bool nvidia = codecId == AV_CODEC_ID_H264 || codecId == AV_CODEC_ID_HEVC;
    if (nvidia) names.push_back(b + "_nvenc");
    if (qsv) names.push_back(b + "_qsv");
    if (amf && nvidia) names.push_back(b + "_amf");
    return names;
}

bool IsQsvRuntimeUsable() {
    for (const char* lib : {"libvpl.so.2", "libmfx.so.1"}) {
        if (void* h = dlopen(lib, RTLD_LAZY | RTLD_LOCAL)) {
            dlclose(h);
            return true;
        }
    }
    return false;
}

}  // namespace ombrilo::engine

namespace {

struct VideoRate {
    uint32_t num = 0;
    uint32_t den = 0;
    uint32_t outWidth = 0;
    uint32_t outHeight = 0;
};

VideoRate CurrentVideo() {
    VideoRate r;
    obs_video_info ovi{};
    if (obs_get_video_info(&ovi)) {
        r.num = ovi.fps_num;
        r.den = ovi.fps_den;
        r.outWidth = ovi.output_width;
        r.outHeight = ovi.output_height;
    }
    return r;
}

// The container FFmpeg guesses from a file name; null when none fits.
AVFormatContext* GuessContainer(const std::string& url) {
    AVFormatContext* ctx = nullptr;
    if (avformat_alloc_output_context2(&ctx, nullptr, nullptr, url.c_str()) < 0) return nullptr;
    return ctx;
}

std::string LowerExt(const std::string& path) {
    std::string ext = WideToUtf8(GetFileExt(Utf8ToWide(path)));
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

CObsffmpegRecOutput* Self(void* data) { return static_cast<CObsffmpegRecOutput*>(data); }

// A canvas that shows one screen, region or window capture as it is records
// straight from that capture: no compositing, no read-back, and the scene
// stays off its channel unless the output asks for the canvas. Anything
// else (and OMBRILO_DIRECT_CAPTURE=0, to compare the two) records the canvas.
void ChooseRoad(obs_output_t* output) {
    const char* env = std::getenv("OMBRILO_DIRECT_CAPTURE");
    const bool allowed = !(env && std::string(env) == "0");
    ombrilo::direct::Crop crop;
    // The scene kept for the channels, or (without one) what is on them.
    obs_source_t* scene = allowed ? ombrilo::engine::RecordedScene() : nullptr;
    obs_source_t* source = nullptr;
    if (scene)
        source = ombrilo::direct::ChannelsShowOnly(scene) ? ombrilo::direct::DirectSourceOfScene(scene, crop) : nullptr;
    else if (allowed)
        source = ombrilo::direct::FindDirectSource(crop, &scene);
    calldata_t cd;
    calldata_init(&cd);
    calldata_set_ptr(&cd, "source", source);
    calldata_set_ptr(&cd, "scene", source ? scene : nullptr);
    proc_handler_call(obs_output_get_proc_handler(output), ombrilo::direct::kProcSetDirectSource, &cd);
    calldata_free(&cd);
    if (source) obs_source_release(source);
    if (scene) obs_source_release(scene);
}

std::string FileNameOf(calldata_t* cd) {
    const char* name = cd ? calldata_string(cd, "filename") : nullptr;
    return name ? name : "";
}

}  // namespace

// --------------------------------------------------------------- lifecycle

CObsffmpegRecOutput::CObsffmpegRecOutput() {
    output = new QvObsOutput(keys::kOutputId);
    SetResult(0, "");
    ApplyGopAndMixers();
    output->Connect("starting", OnStartingSignal, this);
    output->Connect("start", OnStartSignal, this);
    output->Connect("pause", OnPauseSignal, this);
    output->Connect("unpause", OnUnpauseSignal, this);
    output->Connect("stop", OnStopSignal, this);
    output->Connect("stopping", OnStoppingSignal, this);
    output->Connect("deactivate", OnDeactivateSignal, this);
    output->Connect(keys::kSignalFfDeactive, OnFfDeactiveSignal, this);
    output->Connect(keys::kSignalSuccessSubsection, OnSuccessSubsectionSignal, this);
    output->Connect(keys::kSignalFfOpen, OnFfOpenSignal, this);
    output->Connect(keys::kSignalLimitReached, OnLimitReachedSignal, this);
    output->Connect(ombrilo::direct::kSignalNeedCanvas, OnNeedCanvasSignal, this);
}

CObsffmpegRecOutput::~CObsffmpegRecOutput() {
    delete output;
    ReleaseCanvasOnce();
    ReleaseFullRateOnce();
}

void CObsffmpegRecOutput::HoldCanvasOnce() {
    if (!canvasHeld.exchange(true)) ombrilo::engine::HoldCanvas();
}

void CObsffmpegRecOutput::ReleaseCanvasOnce() {
    if (canvasHeld.exchange(false)) ombrilo::engine::ReleaseCanvas();
}

void CObsffmpegRecOutput::HoldFullRateOnce() {
    if (!fullRateHeld.exchange(true)) ombrilo::engine::NeedFullVideo();
}

void CObsffmpegRecOutput::ReleaseFullRateOnce() {
    if (fullRateHeld.exchange(false)) ombrilo::engine::ReleaseFullVideo();
}

void CObsffmpegRecOutput::ApplyGopAndMixers() {
    output->SetInt(keys::kGopSize, 20);
    output->SetMixers();
}

void CObsffmpegRecOutput::Set(uint32_t mask) {
    std::lock_guard<std::mutex> guard(flagLock);
    CStateUtil::Set(mask);
}

void CObsffmpegRecOutput::Add(uint32_t bits) {
    std::lock_guard<std::mutex> guard(flagLock);
    CStateUtil::Add(bits);
}

void CObsffmpegRecOutput::Remove(uint32_t bits) {
    std::lock_guard<std::mutex> guard(flagLock);
    CStateUtil::Remove(bits);
}

bool CObsffmpegRecOutput::Has(uint32_t bits) const {
    // The active state is always libobs's own.
    if (bits & kRecActive) return output && output->IsActive();
    std::lock_guard<std::mutex> guard(flagLock);
    return CStateUtil::Has(bits);
}

void CObsffmpegRecOutput::SetResult(int64_t code, const std::string& text) {
    std::lock_guard<std::mutex> guard(resultLock);
    resultCode = code;
    resultError = text;
}

bool CObsffmpegRecOutput::HasError() {
    std::lock_guard<std::mutex> guard(resultLock);
    return static_cast<int32_t>(resultCode) != 0;
}

std::string CObsffmpegRecOutput::GetLastError() {
    std::lock_guard<std::mutex> guard(resultLock);
    if (resultCode == OBS_OUTPUT_NO_SPACE) return "磁盘空间不足!";
    return resultError;
}

CRecOutputParams CObsffmpegRecOutput::GetParams() { return params; }

uint64_t CObsffmpegRecOutput::GetTotalBytes() { return output ? output->GetTotalBytes() : 0; }

std::string CObsffmpegRecOutput::GetName() { return output ? output->GetName() : std::string(); }

bool CObsffmpegRecOutput::Start() {
    Add(kRecStarting);
    SetResult(0, "");
    SetStopReason("");
    // Every refusal clears the starting bit again, or no later start would be let through.
    if (!output || !output->Get()) {
        Remove(kRecStarting);
        ShowEngineMessage("输出创建失败", "错误");
        return false;
    }
    if (params.path.empty()) {
        Remove(kRecStarting);
        ShowEngineMessage("未设置输出路径", "错误");
        return false;
    }
    if (Has(kRecActive)) {
        ShowEngineMessage("程序正在录制中。。。", "提示");
        return true;
    }
    // The output asks for the canvas (the scene on its channel) before it
    // takes a frame from it; a recording straight from the capture, or of
    // sound alone, does not.
    // A recording of sound takes no frames: libobs's video may idle under it.
    // It starts at the full rate all the same, so that the output paces its
    // sound at the rate its pauses are reckoned in (see Pause).
    ombrilo::engine::CFullVideoHold starting;
    if (params.needVideo) HoldFullRateOnce();
    ChooseRoad(output->Get());
    if (obs_output_start(output->Get())) return true;
    ReleaseCanvasOnce();
    ReleaseFullRateOnce();
    Remove(kRecStarting);
    std::string text = output->GetLastError();
    if (text.empty()) text = "打开开始录制输出的时候，发生了未知的错误！";
    ShowEngineMessage(text, "错误");
    return false;
}

bool CObsffmpegRecOutput::StartTo(std::string path) {
    if (!ConfigureForUrl(path)) {
        ShowEngineMessage("输出文件名错误！", "错误");
        return false;
    }
    return Start();
}

bool CObsffmpegRecOutput::Stop(bool force) {
    Remove(kRecPaused);
    if (!Has(kRecActive)) {
        ShowEngineMessage("还没有开始录制输出，无法执行停止！", "提示");
        return false;
    }
    if (!output || !output->Get()) return true;
    if (force)
        obs_output_force_stop(output->Get());
    else
        obs_output_stop(output->Get());
    return true;
}

bool CObsffmpegRecOutput::Pause() {
    if (!output || !output->Get()) return false;
    // libobs places a pause's start and end on its own frame interval from the
    // output's last frame; a recording of sound, whose frames come at the full
    // rate while the video may idle, gets that rate back for the moment.
    ombrilo::engine::CFullVideoHold reckoning;
    // The paused bit follows what libobs accepted.
    if (obs_output_pause(output->Get(), true)) Add(kRecPaused);
    return obs_output_paused(output->Get());
}

bool CObsffmpegRecOutput::Resume() {
    Remove(kRecPaused);
    if (!output || !output->Get() || !obs_output_paused(output->Get())) return false;
    ombrilo::engine::CFullVideoHold reckoning;  // as in Pause
    obs_output_pause(output->Get(), false);
    return true;
}

// ----------------------------------------------------------------- signals

void CObsffmpegRecOutput::OnStartingSignal(void* data, calldata_t*) {
    auto* self = Self(data);
    if (auto* r = self->GetRecall()) r->OnStarting(self);
}

void CObsffmpegRecOutput::OnStartSignal(void* data, calldata_t*) {
    auto* self = Self(data);
    self->Remove(kRecStarting | kRecStopping);
    if (auto* r = self->GetRecall()) r->OnStart(self);
}

void CObsffmpegRecOutput::OnPauseSignal(void* data, calldata_t*) {
    auto* self = Self(data);
    if (auto* r = self->GetRecall()) r->OnPause(self);
}

void CObsffmpegRecOutput::OnUnpauseSignal(void* data, calldata_t*) {
    auto* self = Self(data);
    if (auto* r = self->GetRecall()) r->OnUnpause(self);
}

void CObsffmpegRecOutput::OnStopSignal(void* data, calldata_t* cd) {
    auto* self = Self(data);
    // The output has let go of all its files, finished or not.
    self->UnjournalFiles(nullptr);
    self->ReleaseCanvasOnce();
    self->ReleaseFullRateOnce();
    self->Remove(kRecStarting | kRecStopping);
    if (cd) {
        long long code = 0;
        std::lock_guard<std::mutex> guard(self->resultLock);
        if (calldata_get_int(cd, "code", &code)) self->resultCode = code;
        const char* text = calldata_string(cd, "last_error");
        self->resultError = text ? text : "";
    }
    if (auto* r = self->GetRecall()) r->OnStop(self);
}

void CObsffmpegRecOutput::OnNeedCanvasSignal(void* data, calldata_t*) { Self(data)->HoldCanvasOnce(); }

void CObsffmpegRecOutput::OnLimitReachedSignal(void* data, calldata_t* cd) {
    const char* limit = cd ? calldata_string(cd, "limit") : nullptr;
    Self(data)->SetStopReason(std::string("limit reached (") + (limit && *limit ? limit : "unknown") + ")");
}

void CObsffmpegRecOutput::OnStoppingSignal(void* data, calldata_t*) {
    auto* self = Self(data);
    self->Add(kRecStopping);
    // Receivers learn of "stopping" through their unpause operation.
    if (auto* r = self->GetRecall()) r->OnUnpause(self);
}

void CObsffmpegRecOutput::OnDeactivateSignal(void* data, calldata_t*) {
    auto* self = Self(data);
    if (auto* r = self->GetRecall()) r->OnDeactivate(self);
}

void CObsffmpegRecOutput::OnFfOpenSignal(void* data, calldata_t* cd) {
    auto* self = Self(data);
    const std::string file = FileNameOf(cd);
    if (file.empty()) return;
    std::lock_guard<std::mutex> guard(self->journalLock);
    self->journaled.push_back(file);
    ombrilo::engine::ProgramRecordingJournal().Add(file);
}

void CObsffmpegRecOutput::UnjournalFiles(const std::string* only) {
    std::lock_guard<std::mutex> guard(journalLock);
    for (auto it = journaled.begin(); it != journaled.end();) {
        if (only && *it != *only) {
            ++it;
            continue;
        }
        ombrilo::engine::ProgramRecordingJournal().Remove(*it);
        it = journaled.erase(it);
    }
}

void CObsffmpegRecOutput::OnFfDeactiveSignal(void* data, calldata_t* cd) {
    auto* self = Self(data);
    // Finished: nothing is left to recover should the program die now.
    const std::string file = FileNameOf(cd);
    self->UnjournalFiles(&file);
    if (auto* r = self->GetRecall()) r->OnFfDeactive(FileNameOf(cd), self);
}

void CObsffmpegRecOutput::OnSuccessSubsectionSignal(void* data, calldata_t* cd) {
    auto* self = Self(data);
    if (auto* r = self->GetRecall()) r->OnSuccessSubsection(FileNameOf(cd), self);
}

// -------------------------------------------------------------- parameters

bool CObsffmpegRecOutput::SetVideoWatermark(bool add, const std::string& path) {
    if (!output) return false;
    output->SetString(keys::kVideoWtmarkPath, path);
    output->SetBool(keys::kVideoIsAddwtmark, add);
    return true;
}

bool CObsffmpegRecOutput::SetAudioWatermark(bool add, const std::string& path) {
    if (!output) return false;
    output->SetString(keys::kAudioWtmarkPath, path);
    output->SetBool(keys::kAudioIsAddwtmark, add);
    return true;
}

bool CObsffmpegRecOutput::SetParams(CRecOutputParams p) {
    params = p;
    if (!output) return false;
    output->SetString(keys::kAudioWtmarkPath, p.audioWtmarkPath);
    output->SetBool(keys::kAudioIsAddwtmark, p.audioAddWtmark);
    output->SetString(keys::kVideoWtmarkPath, p.videoWtmarkPath);
    output->SetBool(keys::kVideoIsAddwtmark, p.videoAddWtmark);
    if (p.subsectionDuration >= 1 && (p.subsectionDir.empty() || p.subsectionName.empty() || p.subsectionExt.empty()))
        return false;
    if (p.path.empty()) return false;

    VideoRate video = CurrentVideo();
    output->SetInt(keys::kScaleWidth, p.scaleWidth & ~1);
    output->SetInt(keys::kScaleHeight, p.scaleHeight & ~1);
    output->SetInt(keys::kAudioChannel, p.channels);
    output->SetInt(keys::kAudioSamplerate, p.sampleRate);
    output->SetInt(keys::kGopSize, ombrilo::engine::GopSize(video.num, video.den));
    ConfigureForUrl(p.path);
    const int w = p.scaleWidth >= 1 ? p.scaleWidth : static_cast<int>(video.outWidth);
    const int h = p.scaleHeight >= 1 ? p.scaleHeight : static_cast<int>(video.outHeight);
    ApplyRateControl(p.quality, w, h);
    return true;
}

bool CObsffmpegRecOutput::ConfigureForUrl(const std::string& url) {
    const std::string ext = WideToUtf8(GetFileExt(Utf8ToWide(url)));
    if (!output) return false;
    AVFormatContext* ctx = GuessContainer(url);
    if (!ctx) return false;

    const bool hasMime = ctx->oformat->mime_type != nullptr && *ctx->oformat->mime_type;
    output->SetBool(keys::kFormatMimeType, hasMime);
    output->SetBool(keys::kFormatMimeType, hasMime);
    const AVCodec* videoEnc = avcodec_find_encoder(ctx->oformat->video_codec);
    const AVCodec* audioEnc = avcodec_find_encoder(ctx->oformat->audio_codec);
    output->SetBool(keys::kVideoEncoder, true);
    output->SetBool(keys::kAudioEncoder, true);
    output->SetInt(keys::kAudioEncoderId, 0);
    output->SetInt(keys::kVideoEncoderId, 0);

    output->SetString(keys::kUrl, url);
    output->SetString(keys::kFormatName, ext);
    output->SetString(keys::kSubsectionDir, params.subsectionDir);
    output->SetString(keys::kSubsectionFileName, params.subsectionName);
    output->SetInt(keys::kSubsectionDuration, params.subsectionDuration);
    output->SetInt(keys::kSubsectionFileSize, params.subsectionFileSize);
    output->SetInt(keys::kLimitDuration, params.limitDuration);
    output->SetInt(keys::kLimitFileSize, params.limitFileSize);
    output->SetBool(keys::kNeedVideo, params.needVideo);
    output->SetBool(keys::kNeedAudio, params.needAudio);

    if (videoEnc && params.needVideo) {
        std::string hw;
        if (params.hwEncode) {
            QvObsSize size = output->GetSize();
            hw = PickHwEncoder(url, size.width, size.height, 30, params.quality);
        }
        output->SetString(keys::kVideoEncoder, hw.empty() ? std::string(videoEnc->name) : hw);
        output->SetInt(keys::kVideoEncoderId, static_cast<int32_t>(videoEnc->id));
        hwEncoderUsed = !hw.empty();
        const QvObsSize size = output->GetSize();
        ombrilo::LogFormat(
            ombrilo::LogLevel::Info, "engine", "output %s: container %s, video encoder %s (%s%s), %dx%d", url.c_str(),
            ctx->oformat->name, hwEncoderUsed ? hw.c_str() : videoEnc->name, hwEncoderUsed ? "hardware" : "software",
            params.hwEncode && !hwEncoderUsed ? "; no hardware encoder opens" : "", size.width, size.height);
        rateControl = ombrilo::engine::ChooseRateControl(hwEncoderUsed, videoEnc->id);
    }
    if (audioEnc && params.needAudio) {
        output->SetBool(keys::kAudioEncoder, true);
        output->SetInt(keys::kAudioEncoderId, static_cast<int32_t>(audioEnc->id));
    }
    avformat_free_context(ctx);
    return true;
}

void CObsffmpegRecOutput::ApplyRateControl(int quality, int width, int height) {
    if (!output) return;
    int bframe = hwEncoderUsed ? 0 : -1;
    int videoBitrate = 0, videoQuality = 0, qmin = 0, qmax = 0;
    int audioBitrate = 0, compressLevel = 0, globalQuality = 0;
    if (rateControl == "cqp") {
        videoQuality = ombrilo::engine::CqpQuality(quality);
    } else if (rateControl == "abr") {
        VideoRate video = CurrentVideo();
        videoBitrate = ombrilo::engine::AbrBitrate(video.num, video.den, quality, width, height);
    } else if (rateControl == "vbr") {
        ombrilo::engine::VbrRange(quality, qmin, qmax);
    }
    const std::string ext = LowerExt(params.path);
    if (ext == "flac")
        compressLevel = params.flacLevel;
    else if (ext == "ogg")
        globalQuality = params.oggQuality * FF_QP2LAMBDA;
    else
        audioBitrate = params.audioBitrate;

    output->SetString(keys::kVideoEncodeMode, rateControl);
    output->SetInt(keys::kAudioBitrate, audioBitrate);
    output->SetInt(keys::kAudioCompresslevel, compressLevel);
    output->SetInt(keys::kAudioGrobalQuality, globalQuality);
    output->SetInt(keys::kVideoBitrate, videoBitrate);
    output->SetInt(keys::kVideoQuality, videoQuality);
    output->SetInt(keys::kVideoQmax, qmax);
    output->SetInt(keys::kVideoQmin, qmin);
    output->SetInt(keys::kVideoBframe, bframe);
}

bool CObsffmpegRecOutput::IsAmfRuntimeUsable() {
    // The AMD runtime is a Windows library; it never exists here.
    return false;
}

std::string CObsffmpegRecOutput::PickHwEncoder(const std::string& url, int width, int height, int fps, int quality) {
    return ombrilo::engine::PickHwEncoder(url, width, height, fps, quality);
}

bool CObsffmpegRecOutput::TestEncoder(const std::string& url, const std::string& name, int fps, int quality, int width,
                                      int height) {
    return ombrilo::engine::TestEncoder(url, name, fps, quality, width, height);
}

namespace ombrilo::engine {

bool TestEncoder(const std::string& url, const std::string& name, int fps, int quality, int width, int height) {
    if (fps <= 0 || width <= 0 || height <= 0) return false;
    AVFormatContext* ctx = GuessContainer(url);
    if (!ctx) return false;
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    AVStream* stream = codec ? avformat_new_stream(ctx, codec) : nullptr;
    AVCodecContext* cc = stream ? avcodec_alloc_context3(codec) : nullptr;
    bool ok = false;
    if (cc) {
        const std::string rc = ombrilo::engine::ChooseRateControl(true, codec->id);
        cc->codec_id = codec->id;
        cc->width = width;
        cc->height = height;
        cc->framerate = AVRational{fps, 1};
        cc->time_base = AVRational{1, fps};
        cc->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : static_cast<AVPixelFormat>(0);
        if (rc == "cqp") cc->global_quality = quality;
        cc->bit_rate = static_cast<int64_t>(quality) * 1000;
        // A VA-API encoder opens only with a device and its surfaces.
        ok = (!ombrilo::IsVaapiEncoder(codec) || ombrilo::AttachVaapiFrames(cc, nullptr)) &&
             avcodec_open2(cc, codec, nullptr) == 0;
        avcodec_free_context(&cc);
    }
    avformat_free_context(ctx);
    return ok;
}

// The AMD runtime is a Windows library: its encoders are never tried here.
std::string PickHwEncoder(const std::string& url, int width, int height, int fps, int quality) {
    AVFormatContext* ctx = GuessContainer(url);
    if (!ctx) return {};
    const int codecId = ctx->oformat->video_codec;
    avformat_free_context(ctx);
    // Probing opens encoders only; it never touches a file at the URL.
    for (const std::string& name :
         ombrilo::engine::HwEncoderCandidates(codecId, false, ombrilo::engine::IsQsvRuntimeUsable())) {
        if (TestEncoder(url, name, fps, quality, width, height)) return name;
    }
    return {};
}

bool HasUsableHwEncoder() {
    static const bool usable = [] {
        const std::string name = PickHwEncoder("probe.mp4", 640, 360, 30, 3);
        ombrilo::LogFormat(ombrilo::LogLevel::Info, "engine", "hardware video encoder on this machine: %s",
                           name.empty() ? "none opens" : name.c_str());
        return !name.empty();
    }();
    return usable;
}

}  // namespace ombrilo::engine
