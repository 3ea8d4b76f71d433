#include "platform/modules/ffmpeg/tests/OutputHarness.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace ombrilo::capture_ffmpeg::test {
namespace {
const char* const kSignals[] = {"starting",    "start",      "pause",      "unpause",           "stop",
                                "stopping",    "deactivate", "ffdeactive", "successSubsection", "ffopen",
                                "limitReached"};
std::atomic<int> g_counter{0};
}  // namespace

OutputHarness::OutputHarness() {
    const std::string name = "ffmpeg_output" + std::to_string(g_counter++);
    m_output = obs_output_create("ffmpeg_output", name.c_str(), nullptr, nullptr);
    if (!m_output) return;
    obs_output_set_mixers(m_output, 1);
    Set("gop_size", 20LL);
    signal_handler_t* sh = obs_output_get_signal_handler(m_output);
    for (const char* s : kSignals) {
        auto* c = new Conn{this, s};
        m_conns.push_back(c);
        signal_handler_connect(sh, s, OnSignal, c);
    }
}

OutputHarness::~OutputHarness() {
    if (m_output) {
        if (obs_output_active(m_output)) {
            obs_output_force_stop(m_output);
            WaitFor("deactivate", 10000);
        }
        signal_handler_t* sh = obs_output_get_signal_handler(m_output);
        for (Conn* c : m_conns) signal_handler_disconnect(sh, c->name.c_str(), OnSignal, c);
        obs_output_release(m_output);
    }
    for (Conn* c : m_conns) delete c;
}

void OutputHarness::OnSignal(void* param, calldata_t* cd) {
    auto* c = static_cast<Conn*>(param);
    Event e;
    e.name = c->name;
    const char* s = nullptr;
    if (calldata_get_string(cd, "filename", &s) && s) e.filename = s;
    long long code = 0;
    if (calldata_get_int(cd, "code", &code)) e.code = code;
    s = nullptr;
    if (calldata_get_string(cd, "last_error", &s) && s) e.lastError = s;
    s = nullptr;
    if (calldata_get_string(cd, "limit", &s) && s) e.limit = s;
    {
        std::lock_guard<std::mutex> lock(c->self->m_m);
        c->self->m_events.push_back(e);
    }
    c->self->m_cv.notify_all();
}

void OutputHarness::Set(const char* key, long long v) {
    obs_data_t* d = obs_data_create();
    obs_data_set_int(d, key, v);
    obs_output_update(m_output, d);
    obs_data_release(d);
}
void OutputHarness::Set(const char* key, bool v) {
    obs_data_t* d = obs_data_create();
    obs_data_set_bool(d, key, v);
    obs_output_update(m_output, d);
    obs_data_release(d);
}
void OutputHarness::Set(const char* key, const std::string& v) {
    obs_data_t* d = obs_data_create();
    obs_data_set_string(d, key, v.c_str());
    obs_output_update(m_output, d);
    obs_data_release(d);
}

bool OutputHarness::Configure(const std::string& url, const RecordOptions& o) {
    obs_video_info ovi = {};
    obs_get_video_info(&ovi);
    const int fps = static_cast<int>(ovi.fps_num / ovi.fps_den);
    const size_t dot = url.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : url.substr(dot + 1);
    std::string lower = ext;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);

    Set("audio_wtmark_path", std::string());
    Set("audio_isAddwtmark", false);
    Set("video_wtmark_path", std::string());
    Set("video_isAddwtmark", false);
    Set("scale_width", static_cast<long long>(o.scaleWidth & ~1));
    Set("scale_height", static_cast<long long>(o.scaleHeight & ~1));
    Set("audio_channel", static_cast<long long>(o.channels));
    Set("audio_samplerate", static_cast<long long>(o.sampleRate));
    Set("gop_size", static_cast<long long>(fps * 10));

    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, nullptr, url.c_str()) < 0 || !oc) return false;
    const AVCodec* venc = avcodec_find_encoder(oc->oformat->video_codec);
    const AVCodec* aenc = avcodec_find_encoder(oc->oformat->audio_codec);
    Set("format_mime_type", oc->oformat->mime_type != nullptr);
    Set("video_encoder", true);
    Set("audio_encoder", true);
    Set("audio_encoder_id", 0LL);
    Set("video_encoder_id", 0LL);
    Set("url", url);
    Set("format_name", ext);
    Set("subsection_dir", o.subsectionDir);
    Set("subsection_fileName", o.subsectionName);
    Set("subsection_duration", static_cast<long long>(o.subsectionDurationMs));
    Set("subsection_file_size", static_cast<long long>(o.subsectionFileSizeMiB));
    Set("limit_duration", static_cast<long long>(o.limitDurationMs));
    Set("limit_file_size", static_cast<long long>(o.limitFileSizeMiB));
    Set("needVideo", o.needVideo);
    Set("needAudio", o.needAudio);
    std::string rate = "vbr";
    if (venc && o.needVideo) {
        Set("video_encoder", std::string(venc->name));
        Set("video_encoder_id", static_cast<long long>(venc->id));
        switch (venc->id) {
            case AV_CODEC_ID_MPEG2VIDEO:
            case AV_CODEC_ID_MPEG4:
            case AV_CODEC_ID_MSMPEG4V1:
            case AV_CODEC_ID_MSMPEG4V2:
            case AV_CODEC_ID_MSMPEG4V3:
            case AV_CODEC_ID_FLV1: rate = "abr"; break;
            default: break;
        }
    }
    if (aenc && o.needAudio) {
        Set("audio_encoder", true);
        Set("audio_encoder_id", static_cast<long long>(aenc->id));
    }
    avformat_free_context(oc);

    static const int qmin[] = {30, 30, 25, 20, 10}, qmax[] = {40, 35, 30, 25, 25};
    const int q = std::clamp(o.quality, 1, 5);
    const int w = o.scaleWidth >= 1 ? o.scaleWidth : static_cast<int>(ovi.output_width);
    const int h = o.scaleHeight >= 1 ? o.scaleHeight : static_cast<int>(ovi.output_height);
    Set("video_encode_mode", rate);
    Set("audio_bitrate", static_cast<long long>(lower == "flac" || lower == "ogg" ? 0 : 128));
    Set("audio_compresslevel", static_cast<long long>(lower == "flac" ? 5 : 0));
    Set("audio_grobalQuality", static_cast<long long>(lower == "ogg" ? 3 * 118 : 0));
    Set("video_bitrate", static_cast<long long>(rate == "abr" ? static_cast<long long>(fps) * q * w * h / 35000 : 0));
    Set("video_quality", 0LL);
    Set("video_qmax", static_cast<long long>(rate == "vbr" ? qmax[q - 1] : 0));
    Set("video_qmin", static_cast<long long>(rate == "vbr" ? qmin[q - 1] : 0));
    Set("video_bframe", -1LL);
    return true;
}

std::vector<Event> OutputHarness::Events() {
    std::lock_guard<std::mutex> lock(m_m);
    return m_events;
}

std::vector<std::string> OutputHarness::Names() {
    std::vector<std::string> names;
    for (const Event& e : Events()) names.push_back(e.name);
    return names;
}

bool OutputHarness::RecordAroundPause() {
    auto sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    if (!obs_output_start(m_output)) return false;
    sleep(1000);
    if (!obs_output_pause(m_output, true) || !obs_output_paused(m_output)) return false;
    sleep(1500);
    if (!obs_output_pause(m_output, false)) return false;
    sleep(1000);
    obs_output_stop(m_output);
    return WaitFor("deactivate") && WaitFor("stop");
}

bool OutputHarness::WaitForCount(const std::string& name, int count, int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_m);
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return std::count_if(m_events.begin(), m_events.end(), [&](const Event& e) { return e.name == name; }) >= count;
    });
}

}  // namespace ombrilo::capture_ffmpeg::test
