#include "platform/modules/ffmpeg/MediaFile.h"

#include "platform/media/AvRemux.h"
#include "platform/modules/ModuleKeys.h"

#include <obs-defs.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace ombrilo::capture_ffmpeg {
namespace {

// Containers whose header and index are written only at the end: a crash
// would leave nothing readable.
bool NeedsCrashSafeFile(const AVOutputFormat* f) { return f && std::strcmp(f->name, "wtv") == 0; }

int CodeForIoError(int averr) {
    if (averr == AVERROR(ENOSPC) || averr == AVERROR(EDQUOT)) return OBS_OUTPUT_NO_SPACE;
    return OBS_OUTPUT_ERROR;
}

}  // namespace

MediaFile::MediaFile()
    : m_writeVideo([this](AVPacket* pkt) { return WritePacket(pkt, m_video.Context(), m_vst); }),
      m_writeAudio([this](AVPacket* pkt) { return WritePacket(pkt, m_audio.Context(), m_ast); }) {}

MediaFile::~MediaFile() { Close(); }

bool MediaFile::CheckIo(int ret, const char* what) {
    if (ret >= 0 && m_oc->pb && m_oc->pb->error < 0) ret = m_oc->pb->error;
    if (ret >= 0) return true;
    if (ret == AVERROR(ENOSPC) || ret == AVERROR(EDQUOT))
        return m_error.Set(OBS_OUTPUT_NO_SPACE, "Disk full while writing " + m_path, ret);
    return m_error.Set(CodeForIoError(ret), std::string(what) + " " + m_path, ret);
}

AVStream* MediaFile::AddStream(AVCodecContext* ctx) {
    AVStream* st = avformat_new_stream(m_oc, nullptr);
    if (!st || avcodec_parameters_from_context(st->codecpar, ctx) < 0) return nullptr;
    st->time_base = ctx->time_base;
    return st;
}

std::string MediaFile::WrittenPath(const MediaPlan& plan, const std::string& path) {
    return NeedsCrashSafeFile(plan.format) ? path + keys::kCrashSafeSuffix : path;
}

bool MediaFile::Open(MediaPlan& plan, const std::string& path) {
    if (OpenFile(plan, path)) return true;
    Close();  // keeps the error; removes a file this call created
    return false;
}

bool MediaFile::OpenFile(MediaPlan& plan, const std::string& path) {
    Close();
    m_path = path;
    m_written = WrittenPath(plan, path);
    m_error.Clear();
    m_packets = 0;
    m_framesSent = 0;
    m_bytes = 0;
    m_muxedBytes = 0;
    m_headerBytes = 0;

    const AVOutputFormat* format = m_written == path ? plan.format : av_guess_format("matroska", nullptr, nullptr);
    int ret = avformat_alloc_output_context2(&m_oc, format, nullptr, m_written.c_str());
    if (ret < 0 || !m_oc)
        return m_error.Set(OBS_OUTPUT_ERROR, "Cannot set up the " + std::string(format ? format->name : "?") + " muxer",
                           ret);
    if (plan.video) {
        if (!m_video.Open(plan, m_error)) return false;
        m_vst = AddStream(m_video.Context());
        if (!m_vst) return m_error.Set(OBS_OUTPUT_ERROR, "Cannot add the video stream");
        m_vst->avg_frame_rate = m_video.Context()->framerate;
    }
    if (plan.audio) {
        if (!m_audio.Open(plan, m_error)) return false;
        m_ast = AddStream(m_audio.Context());
        if (!m_ast) return m_error.Set(OBS_OUTPUT_ERROR, "Cannot add the audio stream");
    }

    if (!(format->flags & AVFMT_NOFILE)) {
        std::error_code ec;
        m_createdFile = !std::filesystem::exists(m_written, ec);
        ret = m_sink.Open(m_written);
        m_oc->pb = m_sink.Context();
        m_oc->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (ret < 0) {
            m_createdFile = false;
            const int code =
                (ret == AVERROR(ENOSPC) || ret == AVERROR(EDQUOT)) ? OBS_OUTPUT_NO_SPACE : OBS_OUTPUT_BAD_PATH;
            return m_error.Set(code, "Cannot create " + m_written, ret);
        }
    }
    // Bytes reach the file as they are muxed: the size shown is real and a
    // crash keeps what was recorded.
    m_oc->flush_packets = 1;
    AVDictionary* opts = nullptr;
    if (IsMovFamily(format)) {
        // Fragments of about a second keep a killed recording playable.
        av_dict_set(&opts, "movflags", "+empty_moov+default_base_moof", 0);
        av_dict_set(&opts, "frag_duration", "1000000", 0);
    } else if (std::strcmp(format->name, "matroska") == 0) {
        av_dict_set(&opts, "cluster_time_limit", "1000", 0);  // the same for Matroska
    }
    ret = avformat_write_header(m_oc, &opts);
    av_dict_free(&opts);
    if (ret < 0) return CheckIo(ret, "Cannot write the header of");
    m_headerWritten = true;
    m_headerBytes = m_oc->pb ? avio_tell(m_oc->pb) : 0;
    if (!CheckSpace()) return false;
    UpdateBytes();
    return true;
}

void MediaFile::UpdateBytes() {
    // Muxers hold back a fragment or cluster in memory; counting what was
    // handed to the muxer keeps the size (and the split and limit checks)
    // close to what the file will hold.
    if (m_oc && m_oc->pb) m_bytes = std::max<int64_t>({m_bytes, avio_tell(m_oc->pb), m_headerBytes + m_muxedBytes});
}

bool MediaFile::WritePacket(AVPacket* pkt, AVCodecContext* ctx, AVStream* st) {
    av_packet_rescale_ts(pkt, ctx->time_base, st->time_base);
    pkt->stream_index = st->index;
    m_muxedBytes += pkt->size;
    const int ret = av_interleaved_write_frame(m_oc, pkt);
    if (!CheckIo(ret, "Cannot write to")) return false;
    ++m_packets;
    UpdateBytes();
    return CheckSpace();
}

bool MediaFile::CheckSpace() {
    if (!m_oc->pb || (m_oc->oformat->flags & AVFMT_NOFILE)) return true;
    m_sink.MarkWhole();
    // Stop while the trailer still fits into the space kept for it.
    if (m_sink.LowOnSpace() && !m_finishing)
        return m_error.Set(OBS_OUTPUT_NO_SPACE, "Disk full while writing " + m_path);
    return true;
}

bool MediaFile::WriteVideo(AVFrame* frame) {
    if (!m_video.Opened() || m_error.code) return false;
    if (!m_video.Send(frame, m_writeVideo)) return false;
    ++m_framesSent;
    return true;
}

bool MediaFile::WriteAudio(AVFrame* frame) {
    if (!m_audio.Opened() || m_error.code) return false;
    if (!m_audio.Send(frame, m_writeAudio)) return false;
    ++m_framesSent;
    return true;
}

bool MediaFile::Finish() {
    if (!m_oc) return false;
    bool ok = m_error.code == 0;
    // A disk nearly full still has the space kept for the end: the frames
    // the encoders hold go in too.
    const bool lowSpace = m_sink.LowOnSpace() && m_oc->pb && m_oc->pb->error >= 0;
    m_finishing = true;
    if (m_headerWritten && (ok || lowSpace)) {
        const bool flushed = m_video.Flush(m_writeVideo) && m_audio.Flush(m_writeAudio);
        ok = ok && flushed;
    }
    bool finished = false;
    if (m_headerWritten) {
        // Even after a failed write the trailer is tried: it may still fit.
        const int ret = av_write_trailer(m_oc);
        if (!CheckIo(ret, "Cannot finish")) ok = false;
        finished = ret >= 0;
    }
    Close();
    if (finished && m_written != m_path && !ConvertWritten()) ok = false;
    return ok;
}

bool MediaFile::ConvertWritten() {
    const AvRemuxResult r = AvRemux(m_written, m_path);
    if (r.ok) {
        std::remove(m_written.c_str());
        m_written = m_path;
        std::error_code ec;
        const auto size = std::filesystem::file_size(m_path, ec);
        if (!ec) m_bytes = static_cast<int64_t>(size);
        return true;
    }
    // The crash-safe file plays: it is the one kept and listed.
    const int code = r.error.find("No space") != std::string::npos ? OBS_OUTPUT_NO_SPACE : OBS_OUTPUT_ERROR;
    m_error.Set(code, "Cannot convert " + m_written + " into " + m_path + ": " + r.error);
    m_path = m_written;
    return false;
}

void MediaFile::Discard() {
    m_headerWritten = false;  // nothing of it is worth keeping: Close removes it
    Close();
}

void MediaFile::Close() {
    if (m_oc && m_oc->pb) {
        UpdateBytes();
        m_oc->pb = nullptr;
        const int64_t size = m_sink.Close();
        if (size >= 0) m_bytes = size;  // the real size replaces the estimate
    }
    if (m_oc && !m_headerWritten && m_createdFile) {
        std::error_code ec;
        std::filesystem::remove(m_written, ec);  // our own broken file, never a user's
    }
    avformat_free_context(m_oc);
    m_oc = nullptr;
    m_video.Close();
    m_audio.Close();
    m_vst = m_ast = nullptr;
    m_headerWritten = false;
    m_createdFile = false;
    m_finishing = false;
}

}  // namespace ombrilo::capture_ffmpeg
